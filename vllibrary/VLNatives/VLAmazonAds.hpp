#pragma once
// VLAmazonAds (registry name "amazon"): banners over the native module VLNAmazonAds; no Windows
// Phone path. Parameters: "appId" (required once the native is there: "VLAds :: Error ::
// VLAmazonAds requires appId"), "tabletBannerSize" ("smallBanner"), "autorefresh" (false).
// Without the native `init` answers false before any check.
//
// The banner is 320 x 50 on phones; on tablets "smallBanner" is 600 x 90 and any other name
// 728 x 90. It is anchored with that size but handed to the native's showBanner in content
// coordinates, with (x, y, isPhone, tabletBannerSize) — the size name on phones too. The
// native's init(appId), setAutorefresh, registerBannerLoadedCallback; answers carry "amazon".
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLAmazonAds : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNAmazonAds";
    explicit VLAmazonAds(engine::App& app) : AdapterFrame(app, "VLAmazonAds", bindNative(app, kNative), "amazon") {}
    VL_BOUND(VLAmazonAds);

protected:
    bool setUp(const Value& params) override;
    bool convertsBannerPoint() const override { return false; }
    void nativeShowBanner(double x, double y) override;

private:
    std::string tabletBannerSize_ = "smallBanner";
};

}  // namespace vl
