/*
 * Turns remote notifications into two actions: a device token is registered with the push service,
 * and an alert text is searched for a link that the player may open. Construction loads the
 * configuration and then subscribes, so the handler already finds its settings when an event
 * arrives. Registration needs both credentials. A remote alert goes through link extraction, where
 * a written web address wins over a phrase, and then to a native alert whose second button opens
 * the link.
 */
#include "vllibrary/VLPush.hpp"

#include <cctype>
#include <regex>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace vl {

namespace {

// The cast matters because std::isspace is undefined for negative values, which a plain char
// holding a UTF-8 byte can be.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first "http://" or "https://" followed by at least one non-space character.
std::optional<std::string> webLinkIn(const std::string& text) {
    for (std::size_t at = text.find("http"); at != std::string::npos; at = text.find("http", at + 1)) {
        std::size_t rest = at + 4;
        if (text.compare(rest, 3, "://") == 0) {
            rest += 3;
        } else if (text.compare(rest, 4, "s://") == 0) {
            rest += 4;
        } else {
            continue;
        }
        std::size_t end = rest;
        while (end < text.size() && !isSpace(text[end])) ++end;
        if (end > rest) return text.substr(at, end - at);
    }
    return std::nullopt;
}

// The default phrase: from the word "try" (any case) followed by a space, up to the first
// punctuation character or the end of the text.
const std::regex& defaultPhrase() {
    // The group before the capture demands the text start or a non-letter, so "Retry now" does not
    // match. The excluded ranges are the ASCII punctuation characters; digits and white space stay
    // in the phrase.
    static const std::regex re("(?:^|[^A-Za-z])([Tt][Rr][Yy] [^!-/:-@\\[-`{-~]*)");
    return re;
}

}  // namespace

void PushConfig::schema(Schema<PushConfig>& s) {
    s.field("appKey", &PushConfig::appKey)
        .field("appSecret", &PushConfig::appSecret)
        .field("linkBaseURL", &PushConfig::linkBaseURL)
        .field("linkRegex", &PushConfig::linkRegex);
}

Push::Push(engine::App& app) : ModuleObject(app) {
    // The configuration is optional: when the module yields no table, config_ keeps its empty
    // fields, registration stops at its warning and links use the defaults.
    const Value config = require(app, configModule(app, modules::VLConfig::VLPushConfig));
    if (config.isTable()) config_ = fromValue<PushConfig>(config, {&app.console(), "VLPush", "VLPushConfig"});
    init();
}

void Push::init() {
    // init is also callable from scripts; without this guard a second call would replace the live
    // subscription.
    if (listener_.connected()) return;
    listener_ = app().runtime().addEventListener("notification", [this](const Value& event) {
        const std::string type = event.get("type").stringOr("");
        if (type == "remoteRegistration") {
            const Value token = event.get("token");
            if (token.isString() && !token.asString().empty()) registerToken(token.asString());
        } else if (type == "remote") {
            receivedNotification(event);
        }
        return false;
    });
}

void Push::registerToken(const std::string& token) {
    if (!config_.appKey || !config_.appSecret) {
        if (!warnedNoKey_)
            app().console().print("WARNING : VLPush : registration - no appKey and appSecret in VLPushConfig; "
                                  "the device token is not registered");
        warnedNoKey_ = true;
        return;
    }
    engine::HttpRequest request;
    request.method = "PUT";
    // The token becomes a part of the URL path, so it is escaped before it is appended.
    request.url = app().get<ServiceAddresses>().pushService + kDeviceTokensPath + engine::url::escape(token);
    request.headers.push_back(
        {"Authorization", "Basic " + engine::crypto::base64Encode(*config_.appKey + ":" + *config_.appSecret)});
    (void)app().get<engine::Http>().request(std::move(request), {weak_from_this(), [](const engine::HttpResponse&) {}});
}

std::optional<std::string> Push::linkOf(const std::string& alert) const {
    if (auto link = webLinkIn(alert)) return link;
    std::smatch m;
    std::string phrase;
    if (config_.linkRegex) {
        try {
            // The pattern is compiled here, inside the try, because an invalid one throws from the
            // constructor. A pattern without a capture group, or whose first group took no part in
            // the match, counts as no link.
            if (!std::regex_search(alert, m, std::regex(*config_.linkRegex)) || m.size() < 2 || !m[1].matched)
                return std::nullopt;
        } catch (const std::regex_error&) {
            app().console().print("WARNING : VLPush : linkOf - VLPushConfig.linkRegex is no valid pattern");
            return std::nullopt;
        }
    } else if (!std::regex_search(alert, m, defaultPhrase())) {
        return std::nullopt;
    }
    phrase = m[1].str();
    // Each white space character becomes its own hyphen: "Come and Try Level 5!" captures "Try
    // Level 5" and ends as "try-level-5".
    for (char& c : phrase) c = isSpace(c) ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A configured pattern may capture an empty string; the default one cannot, since it captures
    // at least "try ".
    if (phrase.empty()) return std::nullopt;
    // Base and phrase are joined without a separator, so linkBaseURL must bring its own trailing
    // slash if one is wanted.
    const std::string base = config_.linkBaseURL.value_or(app().get<ServiceAddresses>().makerShortLinks);
    return base + engine::url::escape(phrase);
}

bool Push::receivedNotification(const Value& notification) {
    const std::string alert = notification.get("alert").stringOr("");
    auto link = linkOf(alert);
    if (!link) return false;
    auto& ui = app().get<engine::NativeUi>();
    ui.showAlert(kAlertTitle, alert, {"Close", "View"},
                 {weak_from_this(), [this, url = *link](const engine::AlertAnswer& answer) {
                      // Button indices count from 1, so 2 is "View". The URL is captured by value
                      // because the answer arrives after the local link is gone.
                      if (answer.clicked && answer.index == 2) app().get<engine::NativeUi>().openUrl(url);
                  }});
    return true;
}

void Push::bind(Binder<Push>& b) {
    b.name("VLPush")
        .function("init", [](Push& p) { p.init(); })
        .function("receivedNotification", [](Push& p, const Value& n) { return p.receivedNotification(n); });
}

VL_REGISTER_MODULE(modules::VLPush, moduleValue<Push>);

}  // namespace vl
