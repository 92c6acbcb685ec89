#pragma once
// VLVmax (registry name "vmax"): banners and interstitials over VLNVmax, or on Windows Phone
// without it the host wrapper VmaxWrapper. Parameters "bannerId", "interstitialId" (handed on
// as they stand, unchecked) and "autorefresh" (false). The banner is 320 x 50 on every device,
// with no size name: the native's showBanner(x, y). The native's init(bannerId,
// interstitialId), setAutorefresh, the banner and interstitial loaded registrations; answers
// carry "vmax". The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLVmax : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNVmax";
    explicit VLVmax(engine::App& app);
    VL_BOUND(VLVmax);

protected:
    bool setUp(const Value& params) override;
};

}  // namespace vl
