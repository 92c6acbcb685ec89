/*
 * Provides the motion that controllers of a line mosaic build on: a touch area, content tweens,
 * page tweens and a per-frame position. A content move animates `toPos_` through a proxy target,
 * not the content itself; `followOrCoast` then turns `toPos_`, or the speed left over from it,
 * into the position for a frame. Page moves tween each page to the place the model gives for its
 * builder. `attach` has to come first, because the listeners need its area and the moves its model
 * and target. Callbacks hold the controller weakly, so a tween or listener can outlive it.
 */
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "engine/input/WheelInput.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

std::shared_ptr<LineMosaic> LineMosaicController::lineMosaicOf(const ScrollPagesPtr& pages, const char* name) {
    // Null pages and a model of another type both end in the same error, which carries the
    // caller's name.
    auto model = pages ? std::dynamic_pointer_cast<LineMosaic>(pages->model()) : nullptr;
    if (!model) throw Error(std::string("ERROR : ") + name + " : new - a line mosaic model is needed");
    return model;
}

void LineMosaicController::attach(std::shared_ptr<LineMosaic> model, double scrollSize) {
    model_ = std::move(model);
    const double limited = model_->config().maxLimitedSize;
    const bool across = horizontal();
    const double w = across ? scrollSize : limited, h = across ? limited : scrollSize;
    area_ = engine::Rect::create(w, h);
    // A rectangle is placed by its centre, so half its size puts its corner at the origin.
    // Horizontal with a scroll size of 800 and a limited size of 300, it is 800 x 300 at (400,
    // 150).
    area_->setPosition(w / 2, h / 2);
    area_->setVisible(false);
    // The area is never drawn but must still receive touches, hence hit-testable while invisible.
    area_->setHitTestable(true);
    // The controller owns the target, so strong references in its two functions would form a cycle
    // and keep both alive.
    const std::weak_ptr<LineMosaicController> weak = controllerPtr();
    target_ = std::make_shared<engine::ProxyTarget>(
        [weak](std::string_view name) -> std::optional<double> {
            auto self = weak.lock();
            if (!self || name != "toPos") return std::nullopt;
            // Before any position is set, a tween reads the content's present offset and so starts
            // without a jump.
            return self->toPos_.value_or(self->contentOffset());
        },
        [weak](std::string_view name, double value) {
            auto self = weak.lock();
            if (!self || name != "toPos") return false;
            self->toPos_ = value;
            return true;
        });
}

void LineMosaicController::gameObject_onPause(const Args& args) {
    ScrollPagesController::gameObject_onPause(args);
    ImprovedTransitionControls::pauseAllTransitions();
}

void LineMosaicController::gameObject_onResume(const Args& args) {
    // The reverse of the pause order: tweens run again before the base resumes.
    ImprovedTransitionControls::resumeAllTransitions();
    ScrollPagesController::gameObject_onResume(args);
}

double LineMosaicController::contentOffset() const {
    auto pages = pages_.lock();
    // Without pages or a model the offset reads as 0.
    if (!pages || !model_) return 0;
    return horizontal() ? pages->content()->x() : pages->content()->y();
}

void LineMosaicController::setContentOffset(double offset) {
    auto pages = pages_.lock();
    if (!pages) return;
    if (horizontal()) pages->content()->setX(offset);
    else pages->content()->setY(offset);
}

void LineMosaicController::animateContent(ContentMove move,
                                          std::function<void(LineMosaicController& self, bool completed)> ended) {
    const double offset = contentOffset();
    // A given time is used as it is; otherwise it grows with the distance within the limits. With
    // speed 0.5 and limits 200 and 800, a distance of 1000 takes 500, 100 takes 200 and 3000 takes
    // 800. `minTime` must not exceed `maxTime`, as `std::clamp` requires.
    const double time = move.time.value_or(std::clamp(std::fabs(offset - move.pos) * move.speed, move.minTime, move.maxTime));
    cancelContentAnimation();  // its cancel callback runs before this move starts
    // Set after the cancel above, whose callback clears the flag; the other way round the new move
    // would count as not animating.
    animating_ = true;
    // The tween starts from `toPos_`, so a value left from an earlier drag or move is replaced by
    // the real offset.
    toPos_ = offset;
    const std::weak_ptr<LineMosaicController> weak = controllerPtr();
    auto end = [weak, ended](bool completed, std::function<void()> then) {
        return [weak, ended, completed, then = std::move(then)](const Value&) {
            if (auto self = weak.lock()) {
                // Cleared before the callbacks, so that one of them may start the next move
                // without having its flag wiped.
                self->animating_ = false;
                if (ended) ended(*self, completed);
            }
            // The caller's callback runs even when the controller is gone; `ended` needs it alive
            // and comes first.
            if (then) then();
        };
    };
    TweenParams p;
    p.fields = {{"toPos", move.pos}};
    p.time = time;
    p.transition = move.transition;
    p.onComplete = end(true, std::move(move.onComplete));
    p.onCancel = end(false, std::move(move.onCancel));
    startTransition(kContentAnimation, VLTransitionImproved::to(app_, target_, std::move(p)));
}

void LineMosaicController::transitionPages(PagesTransition params, bool counting) {
    std::vector<PageBuilderPtr> order = model_->builders();
    if (params.invertedOrder) std::reverse(order.begin(), order.end());
    // The model speaks of limited and scroll coordinates; this decides which of them is x when the
    // targets are read below.
    const bool limitedIsX = model_->config().limitedCoord == "x";
    // The counts of the page tweens (started and not completed, cancelled), for `counting`.
    struct Counts {
        int running = 0, cancelled = 0;
    };
    auto counts = std::make_shared<Counts>();
    double delay = 0;
    for (const auto& builder : order) {
        if (std::find(params.ignoreBuilders.begin(), params.ignoreBuilders.end(), builder) != params.ignoreBuilders.end())
            continue;
        auto page = model_->pageOf(*builder);
        if (!page) continue;
        const auto target = model_->getTargetPositionForBuilder(*builder);
        const double tx = limitedIsX ? target.limitedCoord : target.scrollCoord;
        const double ty = limitedIsX ? target.scrollCoord : target.limitedCoord;
        // A page already in place gets no tween and uses up no delay step, so the stagger has no
        // gaps.
        if (page->x() == tx && page->y() == ty) continue;
        // Pages later in the order end up above earlier ones, so `invertedOrder` also inverts the
        // stacking.
        page->toFront();
        TweenParams p;
        p.x = tx;
        p.y = ty;
        p.transition = params.transition;
        p.delay = delay;
        p.time = params.transitionTime;
        // The page is held weakly by its own tween's callbacks; they receive null once it is gone.
        const std::weak_ptr<engine::DisplayObject> weakPage = page;
        auto call = [weakPage](const std::function<void(const engine::DisplayObjectPtr&)>& f) {
            if (f) f(weakPage.lock());
        };
        p.onStart = [counts, counting, call, f = params.onStartPageTransition](const Value&) {
            if (counting) ++counts->running;
            call(f);
        };
        p.onComplete = [counts, counting, call, f = params.onCompletePageTransition](const Value&) {
            if (counting) --counts->running;
            call(f);
        };
        // Without `counting` no cancel callback is set, so neither `onCancelPageTransition` nor
        // `onCancel` is called.
        if (counting)
            p.onCancel = [counts, call, f = params.onCancelPageTransition, all = params.onCancel](const Value&) {
                ++counts->cancelled;
                call(f);
                // Completed tweens have left `running`, so of three started pages with one
                // completed, the second cancel makes 2 == 2 and calls `onCancel`.
                if (all && counts->cancelled == counts->running) all();
            };
        startTransition(VLTransitionImproved::to(app_, page, std::move(p)));
        // With a step of 50 and three moving pages the delays are 0, 50 and 100, and `delay` ends
        // at 150. The timer below then fires at 150 plus the transition time, one step after the
        // last page arrives; with no moving page it fires after the transition time alone.
        delay += params.delayStep;
    }
    if (params.onComplete)
        startTimer(delay + params.transitionTime, [done = params.onComplete](const TimerEvent&) { done(); });
}

void LineMosaicController::removeAndRelayout(const std::vector<PageBuilderPtr>& builders, PagesTransition params,
                                             std::optional<double> newPagesX, std::optional<double> newPagesY,
                                             bool counting) {
    // Each index is looked up just before its removal, because removing a builder can shift those
    // behind it. Builders the model does not have are skipped.
    for (const auto& builder : builders)
        if (auto index = model_->getBuilderIndex(*builder)) model_->removeBuilder(*index);
    // The removal can bring further pages into view; they are made now so that `transitionPages`
    // finds and moves them too.
    for (const auto& made : model_->loadVisiblePages()) {
        auto page = model_->pageOf(*made);
        if (!page) continue;
        if (newPagesX) page->setX(*newPagesX);  // they fly in from there
        if (newPagesY) page->setY(*newPagesY);
    }
    const std::weak_ptr<LineMosaicController> weak = controllerPtr();
    // Pages that leave the view are unloaded only after the transition, so they stay on screen
    // while they move out. The caller's own `onComplete` follows, even if the controller is gone.
    params.onComplete = [weak, then = params.onComplete] {
        if (auto self = weak.lock()) self->model_->unloadInvisiblePages();
        if (then) then();
    };
    transitionPages(std::move(params), counting);
}

std::function<bool(const engine::TouchEvent&)> LineMosaicController::newTouchListenerForObjects(
    std::function<bool(const engine::TouchEvent&)> listener) {
    const std::weak_ptr<engine::Rect> area = area_;
    return [area, listener = std::move(listener)](const engine::TouchEvent& e) {
        // Movement along either axis is enough, measured from the touch's start and not from the
        // last event. Until then the object's own listener gets the events.
        if (e.phase == engine::TouchPhase::Moved &&
            (std::fabs(e.x - e.xStart) >= kHandOver || std::fabs(e.y - e.yStart) >= kHandOver)) {
            bool result = false;
            if (e.target) {
                // The object is cancelled first so that it gives up the touch before the area
                // receives the move. The move itself does not reach `listener`, and the cancel's
                // answer is returned.
                engine::TouchEvent cancelled = e;
                cancelled.phase = engine::TouchPhase::Cancelled;
                result = e.target->dispatchEvent(cancelled);
            }
            if (auto to = area.lock()) {
                engine::TouchEvent handedOver = e;
                to->dispatchEvent(handedOver);
            }
            return result;
        }
        return listener ? listener(e) : false;
    };
}

// ---- the faces ----

void SnapScrollPosition::schema(Schema<SnapScrollPosition>& s) {
    s.field("currentPosition", &SnapScrollPosition::currentPosition).field("totalPosition", &SnapScrollPosition::totalPosition);
}

PagesTransition pagesTransitionOf(const Value& r, bool pagesAsArguments) {
    PagesTransition p;
    if (!r.isTable()) return p;
    p.invertedOrder = r.get("invertedOrder").truthy();
    // Takes both a list of builders and a table keyed by builder: where the value is a bool, the
    // key is the builder. Entries that are not builders are dropped.
    if (const Value ignore = r.get("ignoreBuilders"); ignore.isTable())
        for (const auto& [key, value] : ignore.asTable()->entries())
            if (auto b = (value.isBool() ? key : value).asObjectOf<PageBuilder>()) p.ignoreBuilders.push_back(b);
    p.transition = r.get("transition").stringOr("outQuad");
    p.transitionTime = r.get("transitionTime").numberOr(500);
    p.delayStep = r.get("delayStep").numberOr(0);
    auto page = [pagesAsArguments](const Value& f) -> std::function<void(const engine::DisplayObjectPtr&)> {
        if (!f.isFunction()) return {};
        return [f, pagesAsArguments](const engine::DisplayObjectPtr& o) {
            if (pagesAsArguments) f.call({Value(std::static_pointer_cast<Object>(o))});
            else f.call({});
        };
    };
    p.onStartPageTransition = page(r.get("onStartPageTransition"));
    p.onCompletePageTransition = page(r.get("onCompletePageTransition"));
    p.onCancelPageTransition = page(r.get("onCancelPageTransition"));
    if (const Value f = r.get("onComplete"); f.isFunction()) p.onComplete = [f] { f.call({}); };
    if (const Value f = r.get("onCancel"); f.isFunction()) p.onCancel = [f] { f.call({}); };
    return p;
}

ContentMove contentMoveOf(const Value& r) {
    auto callback = [](const Value& f) -> std::function<void()> {
        if (!f.isFunction()) return {};
        return [f] { f.call({}); };
    };
    ContentMove m;
    m.pos = r.get("pos").numberOr(0);
    // Left empty when absent, which makes `animateContent` derive the time from the distance.
    if (r.get("time").isNumber()) m.time = r.get("time").asNumber();
    m.minTime = r.get("minTime").numberOr(200);
    m.maxTime = r.get("maxTime").numberOr(800);
    m.speed = r.get("speed").numberOr(0.5);
    m.onComplete = callback(r.get("onComplete"));
    m.onCancel = callback(r.get("onCancel"));
    // Without a `transitionParams` table the transition stays the default of `ContentMove`.
    if (const Value t = r.get("transitionParams"); t.isTable()) m.transition = t.get("transition").stringOr("linear");
    return m;
}

std::vector<PageBuilderPtr> buildersOf(const LineMosaic& model, const Value& list) {
    std::vector<PageBuilderPtr> out;
    if (!list.isTable()) return out;
    // The result follows the order of `list`, not the model's. An entry may be a builder's record
    // or the builder itself; one that matches neither is left out, and one listed twice appears
    // twice.
    for (const Value& v : list.asTable()->array())
        for (const auto& listed : model.builders())
            if (listed->record == v || Value(std::static_pointer_cast<Object>(listed)) == v) out.push_back(listed);
    return out;
}

void LineMosaicController::bind(Binder<LineMosaicController>& b) {
    using C = LineMosaicController;
    b.include<GameObject>()
        .method("newTouchListenerForObjects",
                [](C& c, const Value& listener) {
                    return newTouchEventListenerForScrollListObjects(c.app_, Value(std::static_pointer_cast<Object>(c.touchArea())),
                                                                     listener);
                })
        .property("touchArea", [](const C& c) { return c.touchArea(); })
        .property("model", [](const C& c) { return c.model(); })
        .property("toPos", [](const C& c) { return c.toPos(); })
        .property("animatingContent", &C::animatingContent);
}

// ---- listening ----

void LineMosaicController::listenToArea() {
    // Weak, because the controller holds the area and the area holds these listeners. Once the
    // controller is gone they answer false, so the event counts as unhandled.
    const std::weak_ptr<LineMosaicController> weak = controllerPtr();
    touch_ = area_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touch(e);
    });
    wheel_ = area_->on<engine::WheelEvent>([weak](const engine::WheelEvent& e) {
        auto self = weak.lock();
        return self && self->wheel(e);
    });
}

void LineMosaicController::listenToFrames() {
    const std::weak_ptr<LineMosaicController> weak = controllerPtr();
    frames_ = app_.runtime().on<engine::EnterFrameEvent>([weak](const engine::EnterFrameEvent&) {
        if (auto self = weak.lock()) self->enterFrame();
    });
}

void LineMosaicController::stopListening() {
    frames_.disconnect();
    touch_.disconnect();
    wheel_.disconnect();
}

void LineMosaicController::gameObject_onStop(const Args& args) {
    // Input and frames are cut off first, so neither can start or move anything while the base
    // stops and the transitions are cancelled.
    stopListening();
    ScrollPagesController::gameObject_onStop(args);
    ImprovedTransitionControls::cancelAllTransitions();
}

void LineMosaicController::startFreeMotion(double startOffset) {
    firstUpdate_ = true;
    vel_ = 0;
    // The first speed is measured from here; a stale position would give a jump on the first drag.
    oldPos_ = startOffset;
    listenToArea();
    listenToFrames();
    // Runs one update at once instead of waiting for the next frame, and before the visible pages
    // are loaded.
    enterFrame();
    model_->loadVisiblePages();
}

std::optional<double> LineMosaicController::followOrCoast() {
    std::optional<double> t = toPos_;
    // While a touch or an animation leads, the speed is the change per call: from 100 to 112 it is
    // 12. Without a `toPos_` the speed stays and nothing is returned.
    if (startPos_ || animating_) {
        if (t) {
            vel_ = *t - oldPos_;
            oldPos_ = *t;
        }
    } else {
        const double size = std::fabs(vel_);
        // The size shrinks by `kDecay` on each call and drops to 0 once it is no more than
        // `kStopSpeed`; `copysign` keeps the direction. A speed of -12 thus becomes -12 *
        // `kDecay`.
        vel_ = std::copysign(size > kStopSpeed ? kDecay * size : 0, vel_);
        // A `toPos_` that is still set wins over coasting; only without one does the speed move
        // the content.
        if (!t) t = contentOffset() + vel_;
    }
    return t;
}

}  // namespace vl
