#pragma once
// VLAdcolony (registry name "adcolony"): interstitial and rewarded videos over VLNAdcolony; no
// Windows Phone path. Parameters "appId", "interstitialZoneID", "rewardedZoneID" (unchecked).
// The first `init` with the native calls its init(clientOptions, appId, interstitialZoneID,
// rewardedZoneID) — clientOptions is "version:<version>,store:<store>" from the build settings
// and the store selector (a build without a version raises) — then the video notifications, the
// interstitial and rewarded loaded registrations and the rewarded closed one.
//
// It never asks the native to load. An interstitial request (nothing cached) is answered on the
// next pass with the native's hasInterstitialReady(); a rewarded request (nothing cached) with
// a fresh object on the next pass, whatever the network holds (the native may also report loads
// itself). It offers simulateAutoCache. The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLAdcolony : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNAdcolony";
    explicit VLAdcolony(engine::App& app) : AdapterFrame(app, "VLAdcolony", bindNative(app, kNative)) {}
    VL_BOUND(VLAdcolony);
    bool offersSimulateAutoCache() const override { return true; }

protected:
    bool setUp(const Value& params) override;
    void nativeCacheInterstitial(const std::string& screen) override;
    void nativeCacheVideo() override;
};

}  // namespace vl
