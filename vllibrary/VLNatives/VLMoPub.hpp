#pragma once
// VLMoPub (registry names "mopub" and "mopub-<digits>", one state): banners, interstitials and
// rewarded videos over VLNMoPub; no Windows Phone path. Parameters: "phoneBannerId",
// "tabletBannerId", "phoneInterstitialId", "tabletInterstitialId" (at least one of the four,
// checked also without a native: "VLAds :: Error :: VLMoPub requires at least one bannerId or
// one interstitialId"), "phoneIncentivizedInterstitialId", "tabletIncentivizedInterstitialId"
// (taken only with that class's interstitial id), "autorefresh" (false).
//
// The ids of the device class are taken; the native's init(interstitialId, appstoreID,
// rewardedId) is called only when the class has an interstitial id; then always the video
// notifications, setAutorefresh, the banner, interstitial and rewarded loaded registrations and
// the rewarded closed one. Each type asks the native only with its id, else answers false at
// once. The banner: 320 x 50 on phones, 728 x 90 on tablets, showBanner(x, y, bannerId,
// isPhone); answers carry "mopub". No auto-cache.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLMoPub : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNMoPub";
    explicit VLMoPub(engine::App& app) : AdapterFrame(app, "VLMoPub", bindNative(app, kNative), "mopub") {}
    VL_BOUND(VLMoPub);

protected:
    bool setUp(const Value& params) override;
    bool canShowBanner() const override { return native_.present() && bannerId_.has_value(); }
    bool canLoadInterstitial() const override { return native_.present() && interstitialId_.has_value(); }
    bool canLoadVideo() const override { return native_.present() && videoId_.has_value(); }
    void nativeShowBanner(double x, double y) override;

private:
    std::optional<std::string> bannerId_, interstitialId_, videoId_;
};

}  // namespace vl
