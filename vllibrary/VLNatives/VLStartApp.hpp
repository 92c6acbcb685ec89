#pragma once
// VLStartApp (registry name "startapp"): banners and interstitials over VLNStartApp; no Windows
// Phone path. Parameters: "devId" and "appId" (both required once the native is there:
// "VLAds :: Error :: VLStartApp requires devId and appId"), "phoneBannerSize" ("smallPortrait"),
// "tabletBannerSize" ("largePortrait"), "autorefresh" (false). The device class picks the size
// name; the one table of sizes for both: "smallLandscape" 480 x 50, "largePortrait" 768 x 90,
// "largeLandscape" 1024 x 90, any other name 320 x 50 (handed on unchanged). The native's
// init(devId, appId), setAutorefresh, the banner and interstitial loaded registrations;
// showBanner(x, y, size name); answers carry "startapp". The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLStartApp : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNStartApp";
    explicit VLStartApp(engine::App& app) : AdapterFrame(app, "VLStartApp", bindNative(app, kNative), "startapp") {}
    VL_BOUND(VLStartApp);

protected:
    bool setUp(const Value& params) override;
};

}  // namespace vl
