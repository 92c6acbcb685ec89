#pragma once
// vl::Secrets (App slot): the texts that must never reach the console or leave the app in a
// report. The modules that hold a key or an identifier name it here before they first use it
// (the engagement service its API key and the player's id, the install tracker its developer
// key, the crash reporter the user identifiers it is given); `hide` then writes each of them as
// "<hidden>", and also hides the value of every parameter whose name says it is a secret
// ("access_token=", "api_key=", "token=", "password=", ...: up to the next '&', '#', blank,
// quote or line end). The plug-in mocks print through it, and crash reports are cleaned by it.
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class App;
}

namespace vl {

class Secrets {
public:
    static constexpr std::string_view kHidden = "<hidden>";

    explicit Secrets(engine::App&) {}
    // Registers a secret text; texts shorter than four characters are too common to hide.
    void add(std::string_view secret);
    bool holds(std::string_view text) const;
    // `text` with every registered secret and every secret parameter's value hidden.
    std::string hide(std::string_view text) const;

private:
    std::vector<std::string> secrets_;
};

// The same through the App's slot.
std::string hideSecrets(engine::App& app, std::string_view text);

}  // namespace vl
