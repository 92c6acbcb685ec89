/*
 * Scrolls a line of pages with momentum, holds it inside bounds and brings a page to the focus
 * point once it rests. Touches and jumps write a target into toPos_; the frame step applies it,
 * refreshes the loaded pages and reports the position, and calls snap when target and offset agree
 * and the velocity is 0. A snap tweens the content through moveToPosition, with snapping_ blocking
 * touches and further snaps until the tween completes or is cancelled. Content offsets are the
 * negative of the scroll positions callers see, and builder indices count from 1.
 */
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicSnapScroll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

std::shared_ptr<LineMosaicSnapScroll> LineMosaicSnapScroll::create(const ScrollPagesPtr& pages, Config config) {
    if (config.leftFocusOffset != config.rightFocusOffset)
        throw Error("LineMosaicSnapScroll :: Error known issue when leftFocusOffset and rightFocusOffset are different");
    auto model = lineMosaicOf(pages, "LineMosaicSnapScroll");
    auto c = addFeaturesTo(std::shared_ptr<LineMosaicSnapScroll>(new LineMosaicSnapScroll(pages->app(), pages, std::move(config))));
    c->attach(std::move(model), c->config_.scrollSize);
    // Seeds the index that focusOnItem and the wheel start from; it does not scroll. The content
    // starts at startPosition, and a snap overwrites this value with the page it chose.
    c->focusedIndex_ = c->config_.focusedIndex;
    c->area_->translate(c->config_.touchAreaOffsetX, c->config_.touchAreaOffsetY);
    pages->insert(0, c->area_);
    return c;
}

// ---- life cycle ----

void LineMosaicSnapScroll::gameObject_onStart(const Args& args) {
    LineMosaicController::gameObject_onStart(args);
    startFreeMotion(-config_.startPosition.value_or(0));
}

// ---- the frame step ----

void LineMosaicSnapScroll::enterFrame() {
    std::optional<double> t = snapping_ ? toPos_ : followOrCoast();
    const double offset = contentOffset();
    // firstUpdate_ lets the first target through even when it equals the offset, because the pages
    // are loaded in this branch.
    if (t && (*t != offset || firstUpdate_)) {
        firstUpdate_ = false;
        // A drag or a jump sets a target for one frame; a running tween keeps toPos_.
        if (!animating_) toPos_.reset();
        // Offsets run from max down to min. With five pages of 100, both focus offsets 1 and
        // borderOffset 10, max is -100 - 10 = -110 and min is 100 + 10 - 500 = -390.
        double max = 0, min = 0;
        const auto& builders = model_->builders();
        const std::string& axis = model_->config().scrollableCoord;
        if (!builders.empty()) {
            const auto n = static_cast<double>(builders.size());
            for (double i = 0; i < std::min(config_.rightFocusOffset, n); ++i)
                max -= builders[builders.size() - 1 - static_cast<std::size_t>(i)]->sizeAlong(axis);
            for (double i = 0; i < std::min(config_.leftFocusOffset, n); ++i)
                min += builders[static_cast<std::size_t>(i)]->sizeAlong(axis);
        }
        max -= config_.borderOffset;
        min += config_.borderOffset;
        min -= model_->totalScrollableSize();
        // The rubber band beyond the bounds.
        if (*t <= min) {
            // A target 100 beyond the bound lands 2 * sqrt(100) = 20 beyond it. A target exactly
            // on min also takes this branch and loses its velocity; one exactly on max does not.
            t = min - 2 * std::sqrt(min - *t);
            vel_ = 0;
        } else if (*t > max) {
            t = max + 2 * std::sqrt(*t - max);
            vel_ = 0;
        }
        setContentOffset(*t);
        model_->unloadInvisiblePages();
        model_->loadVisiblePages();
        if (config_.onEnterFrame) config_.onEnterFrame(*this, {-*t, model_->totalScrollableSize() - config_.scrollSize});
    } else if (t && *t == offset && vel_ == 0) {
        snap();
    }
}

void LineMosaicSnapScroll::snap(std::optional<double> index) {
    if (startTouchPos_ || animating_ || snapping_) return;
    if (!index) index = model_->getBuilderIndexForPositionClamped(contentOffset());
    if (!index) return;
    const auto n = static_cast<double>(model_->builders().size());
    const double left = config_.leftFocusOffset, right = config_.rightFocusOffset;
    // With ten pages and both offsets 2, indices 1 to 3 become 3 and 8 to 10 become 8. In a list
    // too short for both rules the second test has the last word: three pages with offsets of 2
    // end at page 1.
    if (*index <= 1 + left) index = std::min(1 + left, n);
    if (*index >= n - right) index = std::max(1.0, n - right);
    focusedIndex_ = *index;
    const double centre = getPositionOfBuilderInModel(*index).scrollCoord;
    // The frame step can call snap again on later resting frames; without this test the sound and
    // the tween would start over on a centred page.
    if (contentOffset() == -centre) return;
    if (config_.snapSound) app_.get<VLAudio>().playSound(config_.snapSound);
    snapping_ = true;
    const std::weak_ptr<LineMosaicSnapScroll> weak = std::static_pointer_cast<LineMosaicSnapScroll>(shared_from_this());
    // The weak pointer keeps the callbacks from extending the controller's life. Both endings
    // clear the flag, since a cancelled tween that left it set would block touches and later
    // snaps.
    auto done = [weak] {
        if (auto self = weak.lock()) self->snapping_ = false;
    };
    moveToPosition({.pos = -centre, .onComplete = done, .onCancel = done, .transition = "inOutSine"});
}

// ---- operations ----

void LineMosaicSnapScroll::setScrollPosition(double position) {
    cancelContentAnimation();
    vel_ = 0;
    // Old and new target are made equal so that the jump does not count as a step with speed.
    oldPos_ = -position;
    toPos_ = -position;
    if (isAlive()) enterFrame();
}

void LineMosaicSnapScroll::moveToPosition(ContentMove move) {
    // The callback ignores whether the tween completed: either way the velocity is cleared, so the
    // content does not coast on afterwards.
    animateContent(std::move(move), [](LineMosaicController& self, bool) { static_cast<LineMosaicSnapScroll&>(self).vel_ = 0; });
}

void LineMosaicSnapScroll::focusOnItem(double index) {
    if (snapping_) return;
    const auto n = static_cast<double>(model_->builders().size());
    if (n < 1) return;
    index = std::clamp(index, 1.0, n);
    if (index == focusedIndex_) return;
    focusedIndex_ = index;
    snap(index);
}

LineMosaic::Target LineMosaicSnapScroll::getPositionOfBuilderInModel(double index) const {
    const auto& builders = model_->builders();
    // The negated range test rejects NaN as well. A fraction is cut off below: 2.7 names the
    // second builder.
    if (!(index >= 1 && index <= static_cast<double>(builders.size()))) return {0, 0};
    return model_->getTargetPositionForBuilder(*builders[static_cast<std::size_t>(index) - 1]);
}

void LineMosaicSnapScroll::transitionAllPagesToTargetPosition(PagesTransition params) {
    transitionPages(std::move(params), false);
}

void LineMosaicSnapScroll::removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params,
                                       std::optional<double> newPagesX, std::optional<double> newPagesY) {
    removeAndRelayout(builders, std::move(params), newPagesX, newPagesY, false);
}

// ---- input ----

bool LineMosaicSnapScroll::touch(const engine::TouchEvent& e) {
    if (snapping_) return true;  // swallowed
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    const double coord = horizontal() ? e.x : e.y;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            stage->setFocus(area_, e.id);
            startPos_ = contentOffset();
            startTouchPos_ = coord;
            // Stops the content under the finger. It must come after startTouchPos_ is set: the
            // frame step run from here can find the content at rest and call snap, which then
            // holds back because of the touch.
            setScrollPosition(getScrollPosition());
            break;
        case engine::TouchPhase::Moved:
            if (!startPos_) {
                // A move can arrive without its start, for instance when a snap swallowed it. The
                // drag then begins at this event, so the content does not jump.
                engine::TouchEvent began = e;
                began.phase = engine::TouchPhase::Began;
                touch(began);
            }
            // Measured from the start of the drag, so rubber banding does not add up from move to
            // move. With a start offset of -200 and a finger going from 300 to 250, the target is
            // -250.
            if (startPos_ && startTouchPos_) toPos_ = *startPos_ + (coord - *startTouchPos_);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            stage->setFocus(nullptr, e.id);
            startPos_.reset();
            startTouchPos_.reset();
            break;
    }
    return true;
}

bool LineMosaicSnapScroll::wheel(const engine::WheelEvent& e) {
    // A horizontal list prefers the sideways turn and falls back to the vertical one. A negative
    // turn moves the focus to the next page.
    const double turn = horizontal() ? (e.scrollX != 0 ? e.scrollX : e.scrollY) : e.scrollY;
    if (turn == 0) return false;
    focusOnItem(focusedIndex_ + (turn < 0 ? 1 : -1));
    return true;
}

// ---- the faces ----

void LineMosaicSnapScroll::bind(Binder<LineMosaicSnapScroll>& b) {
    using C = LineMosaicSnapScroll;
    b.name("LineMosaicSnapScroll")
        .include<LineMosaicController>()
        .method("getScrollPosition", &C::getScrollPosition)
        .method("setScrollPosition", &C::setScrollPosition)
        .method("moveToPosition", [](C& c, const Value& r) { c.moveToPosition(contentMoveOf(r)); })
        .method("focusOnItem", &C::focusOnItem)
        .method("getFocusedIndex", &C::getFocusedIndex)
        .method("getPositionOfBuilderInModel",
                [](const C& c, double index) {
                    const auto t = c.getPositionOfBuilderInModel(index);
                    return Value::record({{"limitedCoord", t.limitedCoord}, {"scrollCoord", t.scrollCoord}});
                })
        .method("transitionAllPagesToTargetPosition",
                [](C& c, const Value& params) { c.transitionAllPagesToTargetPosition(pagesTransitionOf(params, true)); })
        .method("removePages",
                [](C& c, const Value& builders, const Value& params, std::optional<double> x, std::optional<double> y) {
                    c.removePages(buildersOf(*c.model(), builders), pagesTransitionOf(params, true), x, y);
                })
        .method("enterFrame", &C::enterFrame)
        .method("snap", [](C& c, std::optional<double> index) { c.snap(index); })
        .property("vel", &C::vel)
        .property("oldPos", &C::oldPos)
        .property("snappingContent", &C::snappingContent)
        .property("focusedIndex", &C::getFocusedIndex)
        .property("leftFocusOffset", &C::leftFocusOffset)
        .property("rightFocusOffset", &C::rightFocusOffset);
}

void LineMosaicSnapScrollModule::bind(Binder<LineMosaicSnapScrollModule>& b) {
    b.name("LineMosaicSnapScroll").function("new", [](LineMosaicSnapScrollModule&, const ScrollPagesPtr& pages, const Value& r) {
        LineMosaicSnapScrollConfig c;
        c.scrollSize = r.get("scrollSize").numberOr(0);
        if (const Value o = r.get("touchAreaOffset"); o.isTable()) {
            c.touchAreaOffsetX = o.get("x").numberOr(0);
            c.touchAreaOffsetY = o.get("y").numberOr(0);
        }
        // Left empty unless a number is given; gameObject_onStart then falls back to 0.
        if (r.get("startPosition").isNumber()) c.startPosition = r.get("startPosition").asNumber();
        c.focusedIndex = r.get("focusedIndex").numberOr(1);
        c.leftFocusOffset = r.get("leftFocusOffset").numberOr(0);
        c.rightFocusOffset = r.get("rightFocusOffset").numberOr(0);
        c.borderOffset = r.get("borderOffset").numberOr(0);
        c.snapSound = r.get("snapSound").asObjectOf<SoundInfo>();
        if (const Value f = r.get("onEnterFrame"); f.isFunction())
            c.onEnterFrame = [f](LineMosaicSnapScroll& controller, const SnapScrollPosition& p) {
                f.call({Value(std::static_pointer_cast<Object>(controller.shared_from_this())),
                        Value::record({{"currentPosition", p.currentPosition}, {"totalPosition", p.totalPosition}})});
            };
        return LineMosaicSnapScroll::create(pages, std::move(c));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ScrollPages::Controllers::LineMosaicSnapScroll, moduleValue<LineMosaicSnapScrollModule>);

}  // namespace vl
