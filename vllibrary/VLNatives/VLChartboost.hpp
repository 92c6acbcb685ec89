#pragma once
// VLChartboost (registry name "chartboost"): interstitials per screen, rewarded videos and the
// network's more-games page over VLNChartboost; no Windows Phone path. Parameters "appId" and
// "appSignature", both required, also without a native ("VLChartboost - missing app info").
// The first `init` with the native: init(appId, appSignature), the video notifications, the
// interstitial loaded registration (loaded, screen), the rewarded loaded and closed ones.
//
// Every `init` with the native hands wrappers of the type's callbacks to the native: the
// interstitial close and the more-games close first take the back-key listener off, the
// more-games fail acts only while the failure flag is set (set by showMoreGames, cleared by the
// first failure after it): it takes the listener off, clears the flag and calls `fail`.
//
// Interstitials are cached one per screen (the object carries its `screen`); the pending
// callback is one for all screens. The back-key listener goes on (once) when an interstitial,
// a rewarded video or the more-games page is shown, and forwards presses to the native's
// backKeyPressed when it offers it; the first close takes it off. enableMoreGamesCache calls the
// native's when offered. It offers simulateAutoCache. The rest is the adapter frame.
#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLChartboost : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNChartboost";
    explicit VLChartboost(engine::App& app);
    VL_BOUND(VLChartboost);
    bool offersSimulateAutoCache() const override { return true; }

    void showMoreGames() override;
    void enableMoreGamesCache() override;

    const BackKeyGuard& backKey() const { return backKey_; }
    bool moreGamesFailurePending() const { return moreGamesRequested_; }

protected:
    bool setUp(const Value& params) override;
    void registerCallbacks(const NetworkCallbacks& callbacks) override;
    std::string interstitialKey(const std::string& screen) const override { return screen; }
    void nativeCacheInterstitial(const std::string& screen) override;
    void nativeShowInterstitial(const std::string& screen) override;
    bool nativeHasInterstitialReady(const std::string& screen) override;
    void willShowFullScreen() override { backKey_.on(); }
    void videoClosing() override { backKey_.off(); }

private:
    BackKeyGuard backKey_;
    bool moreGamesRequested_ = false;
};

}  // namespace vl
