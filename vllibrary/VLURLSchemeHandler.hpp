#pragma once
// VLURLSchemeHandler: the links by which the maker's apps open one another.
//
//   link = <scheme> "://vellorgames/data;" <JSON text of the payload, escaped>
//
// where every byte other than an ASCII letter, a digit or "_" is written "%XX" (the format the
// other apps share). The payload is a VLDataAuth envelope when VLInterAppCommunication sends it.
//
// Receiving: the module (made when it loads) listens to the engine's system events; an
// "applicationOpen" with a `url` is parsed, the part after ";" unescaped and decoded as JSON.
// The result (an empty record when there is none or it is no JSON) becomes `params` and is
// posted as "kApplicationOpenedFromURL" on the default notification centre. What is posted is
// the envelope as received, unverified: a listener that acts on it checks it with
// VLDataAuth::authenticateData first. A URL that does not parse is ignored.
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"

namespace engine {
class App;
}

namespace vl {

class URLSchemeHandler : public ModuleObject {
public:
    static constexpr const char* kAuthorityAndPath = "://vellorgames/data";
    static constexpr const char* kOpenedFromURL = "kApplicationOpenedFromURL";

    explicit URLSchemeHandler(engine::App& app);
    VL_BOUND(URLSchemeHandler);

    // The link for `scheme` carrying `params` (nil: an empty record); no part after the path
    // when the payload cannot be encoded.
    std::string buildURL(const std::string& scheme, const Value& params) const;
    // Listens to the system events (done at loading; a second call changes nothing).
    void init();
    // The payload of a link: its decoded part after ";", or an empty record.
    static Value decodeLink(const std::string& url);
    // The payload of the last link that opened the app (an empty record before any).
    const Value& params() const { return params_; }

private:
    bool onSystemEvent(const Value& event);
    Value params_ = Value::table();
    engine::ScopedConnection listener_;
};

// The link escape of the shared format: bytes other than A-Z a-z 0-9 _ as "%XX".
std::string linkEscape(std::string_view text);

}  // namespace vl
