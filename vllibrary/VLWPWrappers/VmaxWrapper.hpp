#pragma once
// VmaxWrapper: the Windows Phone stand-in for the native module VLNVmax: the ad bridges'
// operation set (WPAdBridge.hpp) under the message names "WP8Vmax-<suffix>",
// `init(bannerId, interstitialId)`, banners shown without the size field `onPhone`, its closed
// news "didCloseEvent". It keeps no state.
#include "engine/Binding.hpp"
#include "vllibrary/VLWPWrappers/WPAdBridge.hpp"

namespace vl {

class VmaxWrapper : public ModuleObject {
public:
    explicit VmaxWrapper(engine::App& app);
    VL_BOUND(VmaxWrapper);
    WPAdBridge& bridge() { return bridge_; }

private:
    WPAdBridge bridge_;
};

}  // namespace vl
