#include "vllibrary/VLAds/Modules/VLDummyIncentivizedInterstitial.hpp"

#include <cstdio>

#include "engine/App.hpp"
#include "engine/display/Text.hpp"
#include "vllibrary/VLAds/Modules/VLDummyAdLook.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {
constexpr double kTitleMargin = 10;

std::string countDownLabel(int left) {
    if (left <= 0) return "Thanks for \"watching\".";
    // The fixed words take 24 characters and a 32-bit int at most 11, so 36 bytes with the
    // terminator fit.
    char text[48];
    std::snprintf(text, sizeof text, "%d seconds left for reward", left);
    return text;
}
}  // namespace

// ---- the video on screen ----

std::shared_ptr<DummyVideoView> DummyVideoView::create(engine::App& app) {
    auto view = addFeaturesTo(std::make_shared<DummyVideoView>(app));
    const ScreenGeometry screen = screenGeometry(app);
    // Answers true to every touch, so none passes through to what lies under the video.
    view->addBackdrop([](const engine::TouchEvent&) { return true; });
    const double middle = (screen.screenTop + screen.screenBottom) / 2;
    auto title = dummy_ads::text(app, "DummyVideoTitle", "Dummy Interstitial Video", screen.centerX, middle - 20);
    // The title keeps to one line within the screen: on a narrow screen its size gives way.
    const double room = screen.screenWidth - 2 * kTitleMargin;
    // Scales the font in proportion to the width. On a screen 320 wide the room is 300; a title
    // 360 wide at size 30 gets size 25.
    if (auto line = std::dynamic_pointer_cast<engine::Text>(title); line && line->width() > room)
        line->setFontSize(line->fontSize() * room / line->width());
    view->insert(title);
    // Starts empty; gameObject_onStart writes the first label.
    view->countDownText_ = dummy_ads::text(app, "DummyVideoCountDown", "", screen.centerX, middle + 20);
    view->insert(view->countDownText_);
    view->addCloseButtonAndPlace();
    return view;
}

void DummyVideoView::gameObject_onStart(const Args&) {
    show();
    postAdNotification(app_, kVLWillBlockUI);
    // The resting place must be read before the next line moves the view one screen width to the
    // right, as it is the target of the slide.
    const double place = x();
    setX(screenGeometry(app_).screenWidth);
    (void)transitionTo(std::static_pointer_cast<engine::Group>(shared_from_this()),
                       {.time = kSlideMs, .values = {{"x", place}}});
    countDown_ = kCountDown;
    // Shows 5 at once, without waiting for the first tick. The timer then fires five times, a
    // second apart, for 4, 3, 2, 1 and 0.
    if (auto t = std::dynamic_pointer_cast<engine::Text>(countDownText_)) t->setText(countDownLabel(countDown_));
    const std::weak_ptr<DummyVideoView> weak = std::static_pointer_cast<DummyVideoView>(shared_from_this());
    startTimer(
        "countDown", 1000,
        [weak](const TimerEvent&) {
            if (auto self = weak.lock()) self->tick();
        },
        kCountDown);
}

// Runs once per timer firing. Closing after three ticks leaves the count at 2 and watched_ false;
// only the fifth tick, which reaches 0, earns the reward.
void DummyVideoView::tick() {
    --countDown_;
    if (auto t = std::dynamic_pointer_cast<engine::Text>(countDownText_)) t->setText(countDownLabel(countDown_));
    if (countDown_ == 0) watched_ = true;
}

void DummyVideoView::gameObject_onStop(const Args&) {
    // Taken out of the member and the member cleared, so a second stop reports nothing. A
    // moved-from std::function has no guaranteed state, hence the explicit nullptr.
    auto onEnd = std::move(onEnd_);
    onEnd_ = nullptr;
    dismiss();
    // The result is copied into the closure, so the report does not depend on the view still being
    // there when it runs.
    if (onEnd) afterDelay(app_, 0, [onEnd, watched = watched_] { onEnd(watched); });
}

void DummyVideoView::bind(Binder<DummyVideoView>& b) {
    b.name("VLDummyVideo")
        .include<engine::Group>()
        .include<GameObject>()
        .property("watched", [](const DummyVideoView& v) { return v.watched(); })
        .method("close", [](DummyVideoView& v) { v.close(); });
}

// ---- the network ----

void DummyVideoParams::networkParams(NetworkParamsSchema<DummyVideoParams>& s) {
    s.field("downloadDelay", &DummyVideoParams::downloadDelay);
}

bool DummyIncentivizedInterstitial::init(const Value& params, const NetworkCallbacks& callbacks) {
    config_ = readParams<DummyVideoParams>(params);
    // Without this group of callbacks both functions stay empty, which is why they are tested
    // before each call.
    if (callbacks.incentivizedInterstitial) {
        available_ = callbacks.incentivizedInterstitial->available;
        invalidate_ = callbacks.incentivizedInterstitial->invalidate;
    }
    return true;
}

// Other ad types are ignored. For its own type it prepares a video right away, and the flag makes
// each finished video prepare the next.
void DummyIncentivizedInterstitial::simulateAutoCache(AdType type) {
    if (type != AdType::IncentivizedInterstitial) return;
    autoCache_ = true;
    prepareIncentivizedInterstitial(nullptr);
}

void DummyIncentivizedInterstitial::prepareIncentivizedInterstitial(const AdPrepared& prepared) {
    if (stored_) {
        if (prepared) prepared(true, stored_);
        return;
    }
    // The presence of pending_, not its length, marks a video being made. Entries may be null
    // callbacks, as auto-cache passes, so ready tests each one.
    if (pending_) {
        pending_->push_back(prepared);
        return;
    }
    pending_.emplace(std::vector<AdPrepared>{prepared});
    const std::weak_ptr<DummyIncentivizedInterstitial> weak =
        std::static_pointer_cast<DummyIncentivizedInterstitial>(shared_from_this());
    afterDelay(app(), config_.downloadDelay, [weak] {
        if (auto self = weak.lock()) self->ready();
    });
}

void DummyIncentivizedInterstitial::ready() {
    // The list is taken out and pending_ reset before any callback runs. Otherwise a callback that
    // prepares again could join a list that has already been dealt with and never be answered.
    std::vector<AdPrepared> waiting = std::move(*pending_);
    pending_.reset();
    auto ad = AdObject::create();
    ad->view = DummyVideoView::create(app());
    // Stored before the callbacks, so one of them may show the video at once. The loop goes on
    // with the local pointer, even if the store has been emptied by then.
    stored_ = ad;
    if (available_) available_(ad);
    for (const auto& prepared : waiting)
        if (prepared) prepared(true, ad);
}

void DummyIncentivizedInterstitial::showIncentivizedInterstitial(const AdObjectPtr& adObject,
                                                                 const VideoFinished& finished) {
    // The first test also covers a null adObject, which would otherwise equal an empty store.
    if (!stored_ || stored_ != adObject) return;
    // Emptied before invalidate_ is called, so a prepare made from there starts a new video and is
    // not given this one.
    stored_.reset();
    if (invalidate_) invalidate_(adObject);
    auto video = std::dynamic_pointer_cast<DummyVideoView>(adObject->view);
    if (!video) return;
    const std::weak_ptr<DummyIncentivizedInterstitial> weak =
        std::static_pointer_cast<DummyIncentivizedInterstitial>(shared_from_this());
    // The network is held weakly but `finished` by value, so the caller hears the result even if
    // the network is gone.
    video->setOnEnd([weak, finished](bool watched) {
        if (auto self = weak.lock(); self && self->autoCache_) self->prepareIncentivizedInterstitial(nullptr);
        if (finished) finished(watched);
    });
    video->gameObject_start();
}

void DummyIncentivizedInterstitial::bind(Binder<DummyIncentivizedInterstitial>& b) {
    b.name("VLDummyIncentivizedInterstitial").include<AdNetwork>();
}

AdNetworkPtr DummyIncentivizedInterstitialModule::getInstance(const std::string& name) {
    // The lookup creates an empty entry for a new name, filled on the next line. Each name thus
    // has its own settings, stored video and auto-cache flag.
    auto& instance = instances_[name];
    if (!instance) instance = std::make_shared<DummyIncentivizedInterstitial>(app());
    return instance;
}

void DummyIncentivizedInterstitialModule::bind(Binder<DummyIncentivizedInterstitialModule>& b) {
    b.name("VLDummyIncentivizedInterstitial")
        .function("getInstance",
                  [](DummyIncentivizedInterstitialModule& m, const std::string& name) { return m.getInstance(name); });
}

VL_REGISTER_MODULE(modules::VLAdsFolder::Modules::VLDummyIncentivizedInterstitial,
                   moduleValue<DummyIncentivizedInterstitialModule>);

}  // namespace vl
