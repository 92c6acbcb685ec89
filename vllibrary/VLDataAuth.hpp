#pragma once
// VLDataAuth: the signed envelope that the maker's apps hand one another in inter-app links
// (VLInterAppCommunication, VLURLSchemeHandler).
//
//   envelope = {contents = {data, options = the caller's authentication types},
//               __hmac = HMAC-SHA256(key, digest input) as lower-case hex,
//               __hash = SHA-1(key .. digest input) as lower-case hex}
//   digest input = JSON text of contents, then the engine's device id when types.deviceID is
//                  true (the only authentication type)
//
// The key is a setting shared by the apps that exchange envelopes (DataAuthSettings, an App
// slot the program fills); it is never built in and never printed. Without a key nothing is
// signed and nothing is verified (one warning).
//
// Checking: only `__hmac` verifies, compared with the recomputed one in constant time. The
// older SHA-1 digest `__hash` (key prefix, open to length extension) is still written so that
// older peers can read new envelopes, but an envelope that carries only it is never reported
// as verified: `legacyDigestMatches` tells a caller that must still talk to such a peer that
// the older digest matched, and the data stays unverified. The signed data is returned beside
// the answer either way, as before. (The dynamic face's `authenticateData` answers the pair
// as the list [verified, data], a function value giving one result.)
#include <string>

#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

struct DataAuthSettings {
    explicit DataAuthSettings(engine::App&) {}
    std::string key{};  // the shared data authentication key
};

class DataAuth : public ModuleObject {
public:
    struct Check {
        bool verified = false;             // the HMAC matched
        bool legacyDigestMatches = false;  // only the older digest was given, and it matched
        Value data;                        // contents.data, nil without contents
    };

    using ModuleObject::ModuleObject;
    VL_BOUND(DataAuth);

    // The signed envelope of `data`; options may hold `types` (the authentication types).
    Value secureData(const Value& data, const Value& options = {});
    Check authenticateData(const Value& envelope);

private:
    bool hasKey();
    std::string digestInput(const Value& contents) const;
    bool warnedNoKey_ = false;
};

}  // namespace vl
