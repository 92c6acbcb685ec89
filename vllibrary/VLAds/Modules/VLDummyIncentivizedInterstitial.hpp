#pragma once
// VLDummyIncentivizedInterstitial (registry name "dummyIncentivizedInterstitial", and one instance
// per further name such as "dummyIncentivizedInterstitial-3": its module is an AdNetworkFactory):
// the rewarded-video network that needs no ad software and plays a five-second count-down of its
// own. Its "networkParams" key: "downloadDelay" (ms, 2000 when absent), the time a video takes to
// be ready.
//
// Preparing: a stored video is answered at once; while one is being made the callback joins the
// pending ones; otherwise a one-shot timer of `downloadDelay` starts, and when it fires the video
// is made and stored, `available` gets it, then every pending callback in order gets (true, it).
// Showing (only the stored video, else nothing and no callback): the store empties, `invalidate`
// gets the ad object, and the video starts; when it stops, a new video is prepared first when
// auto-cache is on (simulateAutoCache("incentivizedInterstitial")), then the finished callback
// gets the video's `watched`.
//
// The video on screen (its ad object's `view`): a grey backdrop, the close button (which stops
// it), the title "Dummy Interstitial Video" (30, smaller where the screen is too narrow for it on
// one line) 20 above the screen's centre and a count-down (20) 20 below it. Starting it shows it in front of
// everything, puts its close on the back-key stack, posts kVLWillBlockUI, slides it in from the right in 250 ms and
// counts 5 s down, one second at a time: "%d seconds left for reward", then "Thanks for \"watching\"."; `watched`
// becomes true when the count reaches 0. Stopping it (close button or back key) removes it and
// its back-key listener and reports `watched` on the next frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLAds/AdNetwork.hpp"
#include "vllibrary/VLAds/Modules/VLDummyAdLook.hpp"

namespace engine {
class App;
}

namespace vl {

class DummyVideoView : public DummyAdView {
public:
    static constexpr int kCountDown = 5;
    static constexpr double kSlideMs = 250;

    static std::shared_ptr<DummyVideoView> create(engine::App& app);
    using DummyAdView::DummyAdView;
    std::string typeName() const override { return "dummyVideo"; }
    VL_BOUND(DummyVideoView);

    bool watched() const { return watched_; }
    int countDown() const { return countDown_; }
    // Called once, with `watched`, on the frame after the video stops.
    void setOnEnd(std::function<void(bool watched)> onEnd) { onEnd_ = std::move(onEnd); }
    const engine::DisplayObjectPtr& countDownText() const { return countDownText_; }

    void gameObject_onStart(const Args& args) override;
    void gameObject_onStop(const Args& args) override;

private:
    void tick();

    engine::DisplayObjectPtr countDownText_;
    std::function<void(bool)> onEnd_;
    int countDown_ = kCountDown;
    bool watched_ = false;
};

struct DummyVideoParams {
    double downloadDelay = 2000;
    static void networkParams(NetworkParamsSchema<DummyVideoParams>& s);
};

class DummyIncentivizedInterstitial : public AdNetwork {
public:
    static constexpr double kDefaultDownloadDelay = 2000;

    explicit DummyIncentivizedInterstitial(engine::App& app) : AdNetwork(app, "VLDummyIncentivizedInterstitial") {}
    VL_BOUND(DummyIncentivizedInterstitial);

    bool init(const Value& params, const NetworkCallbacks& callbacks) override;
    bool isAvailable() const override { return true; }
    bool offersSimulateAutoCache() const override { return true; }
    void simulateAutoCache(AdType type) override;
    void prepareIncentivizedInterstitial(const AdPrepared& prepared) override;
    void showIncentivizedInterstitial(const AdObjectPtr& adObject, const VideoFinished& finished) override;

    const DummyVideoParams& config() const { return config_; }
    const AdObjectPtr& storedVideo() const { return stored_; }
    bool preparing() const { return pending_.has_value(); }
    bool autoCache() const { return autoCache_; }

private:
    void ready();

    DummyVideoParams config_;
    std::function<void(const AdObjectPtr&)> available_, invalidate_;
    AdObjectPtr stored_;
    std::optional<std::vector<AdPrepared>> pending_;
    bool autoCache_ = false;
};

// The module: one network per registry name.
class DummyIncentivizedInterstitialModule : public ModuleObject, public AdNetworkFactory {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(DummyIncentivizedInterstitialModule);
    AdNetworkPtr getInstance(const std::string& name) override;

private:
    std::map<std::string, std::shared_ptr<DummyIncentivizedInterstitial>> instances_;
};

}  // namespace vl
