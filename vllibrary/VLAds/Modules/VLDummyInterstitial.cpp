/*
 * Simulates an interstitial network that keeps one ready ad object per placement in stored_.
 * Preparing waits a random time, then builds a view that sits hidden on the stage; displaying
 * takes the object out of stored_ and starts that view. Closing it by button, back key or touch
 * stops the view, which removes itself and then tells the network through closed(). The network's
 * owner hears of it through the close callback taken in init.
 */
#include "vllibrary/VLAds/Modules/VLDummyInterstitial.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAds/Modules/VLDummyAdLook.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---- the interstitial on screen ----

std::shared_ptr<DummyInterstitialView> DummyInterstitialView::create(engine::App& app, const std::string& placement,
                                                                     std::function<void()> onClose) {
    auto view = addFeaturesTo(std::make_shared<DummyInterstitialView>(app));
    view->onClose_ = std::move(onClose);
    const ScreenGeometry screen = screenGeometry(app);
    const std::weak_ptr<DummyInterstitialView> weak = view;
    engine::App* a = &app;
    // Each phase answers true, so touches never reach what lies beneath. Outside the simulator the
    // end of a touch opens the web site and also closes the ad.
    view->addBackdrop([a, weak](const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::Ended || dummy_ads::inSimulator(*a)) return true;
        dummy_ads::openMakerWebsite(*a);
        if (auto self = weak.lock()) self->close();
        return true;
    });
    // The label runs along the screen's diagonal. For a screen of 300 by 400 the diagonal is 500,
    // the text width 400 and the tilt about 53 degrees, negated.
    const double diagonal = std::hypot(screen.screenWidth, screen.screenHeight);
    view->label_ = dummy_ads::text(app, "DummyInterstitial", "Dummy Interstitial Ad\n" + placement, screen.centerX,
                                   (screen.screenTop + screen.screenBottom) / 2, 0.8 * diagonal);
    view->label_->setRotation(-std::atan2(screen.screenHeight, screen.screenWidth) * 180 / kPi);
    view->insert(view->label_);
    view->addCloseButtonAndPlace();
    return view;
}

void DummyInterstitialView::gameObject_onStart(const Args&) { show(); }

void DummyInterstitialView::gameObject_onStop(const Args&) {
    // The view leaves the stage and the back-key stack before the callback, so code that reacts to
    // the close no longer finds it there.
    dismiss();
    if (auto onClose = std::move(onClose_)) onClose();
}

void DummyInterstitialView::bind(Binder<DummyInterstitialView>& b) {
    b.name("VLDummyInterstitialView")
        .include<engine::Group>()
        .include<GameObject>()
        .method("close", [](DummyInterstitialView& v) { v.close(); });
}

// ---- the network ----

bool DummyInterstitial::init(const Value& params, const NetworkCallbacks& callbacks) {
    (void)readParams<NoNetworkParams>(params);
    // Of the interstitial callbacks only `close` is kept; without the group it stays empty and
    // closed() does nothing.
    if (callbacks.interstitial) close_ = callbacks.interstitial->close;
    return true;
}

void DummyInterstitial::prepareInterstitial(const std::string& placement, const AdPrepared& prepared) {
    // A ready ad is answered within the call, so callers must expect `prepared` both before and
    // after this method returns.
    if (auto it = stored_.find(placement); it != stored_.end()) {
        if (prepared) prepared(true, it->second);
        return;
    }
    const double delay = static_cast<double>(
        app().random().integer(static_cast<std::int64_t>(kMinDelay), static_cast<std::int64_t>(kMaxDelay)));
    const std::weak_ptr<DummyInterstitial> weak = std::static_pointer_cast<DummyInterstitial>(shared_from_this());
    // Each call gets its own timer, even for the same placement. If two overlap, the first to fire
    // builds the ad and the second finds it stored, so both callbacks get the same object unless
    // it was displayed in between.
    afterDelay(app(), delay, [weak, placement, prepared] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->stored_.count(placement)) self->build(placement);
        // The line above guarantees an entry, so at() finds one.
        if (prepared) prepared(true, self->stored_.at(placement));
    });
}

void DummyInterstitial::build(const std::string& placement) {
    // Held weakly because the network owns the stored ad, the ad its view and the view this
    // handler; a strong pointer would close the circle.
    const std::weak_ptr<DummyInterstitial> weak = std::static_pointer_cast<DummyInterstitial>(shared_from_this());
    auto ad = AdObject::create();
    ad->screen = placement;
    ad->view = DummyInterstitialView::create(app(), placement, [weak] {
        if (auto self = weak.lock()) self->closed();
    });
    stored_[placement] = ad;
}

void DummyInterstitial::closed() {
    if (close_) close_();
}

// Looks for the object itself and ignores the placement argument. An object that is not stored,
// such as one already displayed, shows nothing.
void DummyInterstitial::displayInterstitial(const AdObjectPtr& adObject, const std::string&) {
    for (auto it = stored_.begin(); it != stored_.end(); ++it) {
        if (it->second != adObject) continue;
        // Erased before the start, so the placement can be prepared anew while this ad is showing.
        // The erase invalidates the iterator, hence the return straight after.
        stored_.erase(it);
        if (auto view = std::dynamic_pointer_cast<DummyInterstitialView>(adObject->view)) view->gameObject_start();
        return;
    }
}

// A pure lookup: it starts no preparation and gives nullptr for a placement with no ready ad.
AdObjectPtr DummyInterstitial::getPreparedInterstitial(const std::string& placement) {
    auto it = stored_.find(placement);
    return it == stored_.end() ? nullptr : it->second;
}

// Answers false for every object and discards it. The view has to be removed here because it has
// been on the stage, hidden, since it was built; dropping the entry makes the next prepare build a
// new ad.
bool DummyInterstitial::validateCache(const AdObjectPtr& adObject) {
    if (!adObject) return false;
    if (adObject->view) adObject->view->removeSelf();
    for (auto it = stored_.begin(); it != stored_.end(); ++it)
        if (it->second == adObject) {
            stored_.erase(it);
            break;
        }
    return false;
}

void DummyInterstitial::bind(Binder<DummyInterstitial>& b) { b.name("VLDummyInterstitial").include<AdNetwork>(); }

VL_REGISTER_MODULE(modules::VLAdsFolder::Modules::VLDummyInterstitial, moduleValue<DummyInterstitial>);

}  // namespace vl
