/*
 * Builds outgoing links and turns incoming ones into a payload record. A system event passes
 * through `onSystemEvent` to `decodeLink`, and its result is kept in `params_` before it is
 * posted. `buildURL` and `decodeLink` must stay in step: the semicolon that one writes is where
 * the other cuts.
 */
#include "vllibrary/VLURLSchemeHandler.hpp"

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"

namespace vl {

std::string linkEscape(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The byte is unsigned so that values from 128 up stay positive and both digit indexes fall
    // within 0 to 15. For example "{" is 0x7B: the high half 7 and the low half 11 give "%7B".
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

URLSchemeHandler::URLSchemeHandler(engine::App& app) : ModuleObject(app) { init(); }

void URLSchemeHandler::init() {
    // The constructor already calls this, so a later call from a script ends here while the
    // connection holds.
    if (listener_.connected()) return;
    listener_ = app().runtime().addEventListener("system", [this](const Value& event) { return onSystemEvent(event); });
}

std::string URLSchemeHandler::buildURL(const std::string& scheme, const Value& params) const {
    std::string link = scheme + kAuthorityAndPath;
    const std::string json = encodeJson(params.isNil() ? Value::table() : params);
    if (!json.empty()) link += ";" + linkEscape(json);
    return link;
}

Value URLSchemeHandler::decodeLink(const std::string& url) {
    auto parts = engine::url::parse(url);
    if (!parts) return Value();
    // The payload may hold "?" or "#" once unescaped, never before: take it from the whole text.
    const auto semicolon = url.find(';');
    // A link without a payload gives a table, not nil, because nil is how `onSystemEvent`
    // recognises text that is no URL.
    if (semicolon == std::string::npos) return Value::table();
    Value decoded = decodeJson(engine::url::unescape(url.substr(semicolon + 1)));
    // JSON that decodes to a bare number or string also becomes an empty record, so callers meet
    // either nil or a table.
    return decoded.isTable() ? decoded : Value::table();
}

bool URLSchemeHandler::onSystemEvent(const Value& event) {
    if (event.get("type").stringOr("") != "applicationOpen") return false;
    const Value url = event.get("url");
    if (!url.isString()) return false;
    Value payload = decodeLink(url.asString());
    if (payload.isNil()) return false;  // not a URL
    // Stored before the post, so a listener that reads `params()` during the notification finds
    // this link's payload.
    params_ = payload;
    defaultNotificationCentre(app())->notify(Signal(kOpenedFromURL), {payload});
    return false;
}

void URLSchemeHandler::bind(Binder<URLSchemeHandler>& b) {
    b.name("VLURLSchemeHandler")
        .function("buildURL", [](const URLSchemeHandler& h, const std::string& scheme, const Value& params) {
            return h.buildURL(scheme, params);
        })
        .function("init", [](URLSchemeHandler& h) { h.init(); })
        .property("params", [](const URLSchemeHandler& h) { return h.params(); })
        .constant("notifications",
                  Value::record({{URLSchemeHandler::kOpenedFromURL, URLSchemeHandler::kOpenedFromURL}}));
}

VL_REGISTER_MODULE(modules::VLURLSchemeHandler, moduleValue<URLSchemeHandler>);

}  // namespace vl
