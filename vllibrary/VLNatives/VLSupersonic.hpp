#pragma once
// VLSupersonic (registry name "supersonic"): interstitial and rewarded videos over the engine
// plug-in "plugin.supersonic", loaded by name through the library's loader with no message of
// its own when it is missing. Parameter "appKey". The first `init` with the plug-in asks
// VLNativeInfo for the advertising id; without one it prints "VLAds :: Warning :: Failed to get
// Advertising Id - Skipping Supersonic Init" and stays uninited (the next `init` tries again);
// else the plug-in's init(userId, appKey), the video notifications, the interstitial and
// rewarded loaded registrations, the rewarded closed one and, when offered, the rewarded
// availability registration.
//
// Interstitials load per screen (cacheInterstitial(screen)) and show without it. Rewarded
// videos keep one object for as long as the plug-in reports a video available: a request is
// answered on the next pass with hasIncentivizedInterstitialReady(); a show keeps the object
// cached and calls no `invalidate`; only the availability report hands objects to `available`
// (true, nothing cached) and `invalidate` (false, one cached). The closed report only calls
// the current video callback.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLSupersonic : public AdapterFrame {
public:
    static constexpr const char* kPlugin = "plugin.supersonic";
    explicit VLSupersonic(engine::App& app)
        : AdapterFrame(app, "VLSupersonic", Native::plugin(app, kPlugin, Native::Missing::Quiet)) {}
    VL_BOUND(VLSupersonic);

    void prepareIncentivizedInterstitial(const AdPrepared& prepared) override;
    void showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) override;

protected:
    bool setUp(const Value& params) override;
    void nativeCacheInterstitial(const std::string& screen) override;

private:
    void loaded(bool loaded);
    void availabilityChanged(bool available);
};

}  // namespace vl
