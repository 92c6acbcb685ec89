#pragma once
// InMobiWrapper: the Windows Phone stand-in for the native module VLNInMobi: the ad bridges'
// operation set (WPAdBridge.hpp) under the message names "WP8InMobi-<suffix>", `init(appId)`,
// its banner news judged by `type` (any value but false or nil means loaded), its closed news
// "didCloseEvent". It keeps no state.
#include "engine/Binding.hpp"
#include "vllibrary/VLWPWrappers/WPAdBridge.hpp"

namespace vl {

class InMobiWrapper : public ModuleObject {
public:
    explicit InMobiWrapper(engine::App& app);
    VL_BOUND(InMobiWrapper);
    WPAdBridge& bridge() { return bridge_; }

private:
    WPAdBridge bridge_;
};

}  // namespace vl
