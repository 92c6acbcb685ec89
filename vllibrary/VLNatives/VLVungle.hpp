#pragma once
// VLVungle (registry name "vungle"): the network's one playable video, offered to both the
// interstitial and the rewarded type, over VLNVungle; no Windows Phone path. Parameter "appId",
// required also without a native ("VLVungle - missing app info"). The first `init` with the
// native: init(appId), the video notifications, registerInterstitialInvalidatedCallback (when
// offered), the rewarded closed registration, registerIncentivizedInterstitialAvailability-
// ChangedCallback (when offered). The native is never asked to load.
//
// The video object: made when the native answers hasInterstitialReady() true at a request or
// reports a video available; both types get the same object. A prepare (of either type) takes
// it, then on the next pass hands it to the rewarded `available` and answers (true, it) — or
// (false) when there was none or it was consumed meanwhile. Showing it as one type withdraws it
// from the other (`invalidate`); the native's invalidated or unavailable report withdraws it
// from both; validateCache after the native lost it drops it silently. A rewarded video posts
// "kVLWillBlockUI" before the native plays it. A show of any other object never reaches the
// native: an interstitial closes at once through `close`, a rewarded video answers (false)
// after 10 ms.
#include <optional>
#include <string_view>

#include "engine/Binding.hpp"
#include "vllibrary/VLNatives/AdapterFrame.hpp"

namespace vl {

class VLVungle : public AdapterFrame {
public:
    static constexpr const char* kNative = "VLNVungle";
    static constexpr double kRefusalMs = 10;
    explicit VLVungle(engine::App& app) : AdapterFrame(app, "VLVungle", bindNative(app, kNative)) {}
    VL_BOUND(VLVungle);

    void prepareInterstitial(const std::string& screen, const AdPrepared& prepared) override;
    void displayInterstitial(const AdObjectPtr& adObject, const std::string& screen) override;
    AdObjectPtr getPreparedInterstitial(const std::string& screen) override;
    bool validateCache(const AdObjectPtr& adObject) override;
    void prepareIncentivizedInterstitial(const AdPrepared& prepared) override;
    void showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) override;

protected:
    bool setUp(const Value& params) override;
    void registerCallbacks(const NetworkCallbacks& callbacks) override;

private:
    AdObjectPtr preparedVideo();
    void prepare(const AdPrepared& prepared);
    // Withdraws the video; `source` is the type that showed it (it drops the video itself).
    void consume(std::optional<AdType> source);

    std::function<void(const AdObjectPtr&)> interstitialInvalidate_;
};

}  // namespace vl
