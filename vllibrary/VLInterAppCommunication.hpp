#pragma once
// VLInterAppCommunication: opens another of the maker's apps through its URL scheme and hands
// it a signed record.
//
// A target is a record {scheme, appleID, nookAppEAN, bundleID}, given directly or by its id in
// the optional configuration module VLInterAppCommunicationConfig (id -> record); an id that
// names no target makes both operations do nothing and answer nothing.
//
// redirectTo(target, data, secureOptions): the link data {bundleId, appName (from the build
// settings), data} is signed by VLDataAuth::secureData with `secureOptions` and sent by
// VLURLSchemeHandler::buildURL to the system's URL opener. The analytics event "vl_cross"
// {vl_cross_schema = scheme, vl_cross_has_app = opened} is logged; when nothing opened, the
// hit ("VL-Cross Promotion", "Will open app : <our app name>") is sent and the target's store
// page is shown (VLStoreRedirector).
// isInstalled(target): VLNativeInfo::hasAppInstalled for the target's scheme.
#include <optional>

#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

class InterAppCommunication : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(InterAppCommunication);

    // True when the link was handed to the system; nothing when no target was found.
    std::optional<bool> redirectTo(const Value& idOrConfig, const Value& data, const Value& secureOptions = {});
    std::optional<bool> isInstalled(const Value& idOrConfig);

private:
    Value target(const Value& idOrConfig) const;
};

}  // namespace vl
