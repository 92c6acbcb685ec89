#include "vllibrary/VLSecrets.hpp"

#include <algorithm>
#include <cctype>

#include "engine/App.hpp"

namespace vl {

namespace {
// The parameter names whose values are secrets, matched without regard to case and only where a
// name starts (at the text's start or after a character that cannot be part of a name).
constexpr std::string_view kSecretParameters[] = {"access_token=", "api_key=", "apikey=", "token=",
                                                  "password=",     "secret=",  "devkey="};

bool nameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool startsWithAt(std::string_view text, std::size_t at, std::string_view name) {
    if (text.size() - at < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != name[i]) return false;
    return true;
}

std::string hideParameters(std::string text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && nameCharacter(text[at - 1])) continue;
        for (std::string_view name : kSecretParameters) {
            if (!startsWithAt(text, at, name)) continue;
            const std::size_t from = at + name.size();
            std::size_t to = text.find_first_of("&# \t\r\n\"'", from);
            if (to == std::string::npos) to = text.size();
            std::size_t next = from;
            if (to > from) {
                text.replace(from, to - from, Secrets::kHidden);
                next += Secrets::kHidden.size();
            }
            at = next - 1;
            break;
        }
    }
    return text;
}
}  // namespace

void Secrets::add(std::string_view secret) {
    if (secret.size() < 4 || holds(secret)) return;
    secrets_.emplace_back(secret);
    // Longer secrets first, so that one that holds a shorter one is hidden whole.
    std::stable_sort(secrets_.begin(), secrets_.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
}

bool Secrets::holds(std::string_view text) const {
    return std::find(secrets_.begin(), secrets_.end(), text) != secrets_.end();
}

std::string Secrets::hide(std::string_view text) const {
    std::string out(text);
    for (const std::string& secret : secrets_)
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + kHidden.size()))
            out.replace(at, secret.size(), kHidden);
    return hideParameters(std::move(out));
}

std::string hideSecrets(engine::App& app, std::string_view text) { return app.get<Secrets>().hide(text); }

}  // namespace vl
