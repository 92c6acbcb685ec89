/*
 * Turns pages one at a time: the content follows the finger, then a tween brings the focused
 * page's near edge to the origin. A touch writes toPos_ and, at its end, may change focusedIndex_;
 * the frame step applies the target, marks needsSnap_ and starts the snap once no touch or tween
 * is under way. The snap disconnects input and locks touchGroup_ until its tween ends. Because the
 * frame step moves and loads nothing without a target, the start places the content and loads the
 * pages itself.
 */
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineSnapScroll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace vl {

std::shared_ptr<LineSnapScroll> LineSnapScroll::create(const ScrollPagesPtr& pages, Config config) {
    auto model = lineMosaicOf(pages, "LineSnapScroll");
    auto c = addFeaturesTo(std::shared_ptr<LineSnapScroll>(new LineSnapScroll(pages->app(), pages, std::move(config))));
    c->attach(std::move(model), c->config_.scrollSize);
    c->focusedIndex_ = c->config_.focusedIndex;
    c->touchGroup_ = engine::Group::create();
    c->touchGroup_->insert(c->area_);
    pages->insert(0, c->touchGroup_);
    return c;
}

// Takes half the builder's own length off its line's centre and negates the result: a page 300
// long centred at 750 has its near edge at 600 and rests at offset -600. An index outside the list
// gives the current offset, so nothing moves.
double LineSnapScroll::restingOffset(double index) const {
    const auto& builders = model_->builders();
    if (!(index >= 1 && index <= static_cast<double>(builders.size()))) return contentOffset();
    const PageBuilder& builder = *builders[static_cast<std::size_t>(index) - 1];
    const double centre = model_->getTargetPositionForBuilder(builder).scrollCoord;
    return -(centre - builder.sizeAlong(model_->config().scrollableCoord) / 2);
}

// ---- life cycle ----

void LineSnapScroll::gameObject_onStart(const Args& args) {
    LineMosaicController::gameObject_onStart(args);
    listening_ = true;
    listenToArea();
    listenToFrames();
    animating_ = false;
    needsSnap_ = false;
    // The focus from the config is clamped here, once the builders are known, and the content is
    // placed without a tween. An empty list leaves both as they are.
    if (const auto n = static_cast<double>(model_->builders().size()); n >= 1) {
        focusedIndex_ = std::clamp(focusedIndex_, 1.0, n);
        setContentOffset(restingOffset(focusedIndex_));
    }
    model_->unloadInvisiblePages();
    model_->loadVisiblePages();
}

void LineSnapScroll::gameObject_onStop(const Args& args) {
    // Cleared before the base class stops the tweens: the cancel callback of a running snap looks
    // at this flag, and would otherwise connect the touch area again on a stopped controller.
    listening_ = false;
    LineMosaicController::gameObject_onStop(args);
    animating_ = false;
    needsSnap_ = false;
}

// ---- the frame step ----

void LineSnapScroll::enterFrame() {
    if (toPos_) {
        setContentOffset(*toPos_);
        // A drag's target is used up in one frame and leaves a snap pending. That is why a drag
        // too short to turn the page, or one past the first or last page, still returns to the
        // focused page after the finger lifts.
        if (!animating_) {
            needsSnap_ = true;
            toPos_.reset();
        }
        if (config_.onEnterFrame)
            config_.onEnterFrame(std::static_pointer_cast<LineSnapScroll>(shared_from_this()),
                                 {-contentOffset(), model_->totalScrollableSize() - config_.scrollSize});
        model_->unloadInvisiblePages();
        model_->loadVisiblePages();
    }
    if (!startTouchPos_ && !animating_ && needsSnap_) snap();
}

// ---- operations ----

void LineSnapScroll::focusOnItem(double index) {
    const auto n = static_cast<double>(model_->builders().size());
    if (n < 1) return;
    index = std::clamp(index, 1.0, n);
    if (index == focusedIndex_) return;
    focusedIndex_ = index;
    needsSnap_ = true;
}

void LineSnapScroll::snap() {
    needsSnap_ = false;
    if (model_->builders().empty()) return;
    touch_.disconnect();
    wheel_.disconnect();
    TouchLocker::lockLocalTouch(touchGroup_);
    snapping_ = true;
    if (config_.snapSound) app_.get<VLAudio>().playSound(config_.snapSound);
    const std::weak_ptr<LineSnapScroll> weak = std::static_pointer_cast<LineSnapScroll>(shared_from_this());
    // Runs for a completed and for a cancelled tween, so the lock on the group is released either
    // way. The weak pointer avoids keeping the controller alive through its own tween.
    auto unlock = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->snapping_ = false;
        TouchLocker::unlockTouch(self->touchGroup_);
        if (self->listening_) self->listenToArea();
    };
    animateContent({.pos = restingOffset(focusedIndex_), .onComplete = unlock, .onCancel = unlock, .transition = "inOutSine"},
                   [](LineMosaicController& c, bool completed) {
                       // Applies the tween's last target and clears it here. If it stayed, the
                       // next frame step would see a target without an animation, take it for a
                       // drag and set needsSnap_, and the snap would repeat endlessly.
                       if (!completed) return;
                       auto& self = static_cast<LineSnapScroll&>(c);
                       if (self.toPos_) self.setContentOffset(*self.toPos_);
                       self.toPos_.reset();
                   });
}

void LineSnapScroll::removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params,
                                 std::optional<double> newPagesX, std::optional<double> newPagesY) {
    removeAndRelayout(builders, std::move(params), newPagesX, newPagesY, false);
    // The focus is a place in the list, not a page: with focus 3, removing the first page leaves
    // 3, now the former fourth page. The snap waits until the relayout's animation is over.
    if (const auto n = static_cast<double>(model_->builders().size()); n >= 1) focusedIndex_ = std::clamp(focusedIndex_, 1.0, n);
    needsSnap_ = true;
}

// ---- input ----

void LineSnapScroll::endTouch(const engine::TouchEvent& e) {
    app_.get<engine::Display>().stage()->setFocus(nullptr, e.id);
    startPos_.reset();
    startTouchPos_.reset();
    // Drops a target that no frame has applied yet, so the snap starts from where the content
    // stands.
    toPos_.reset();
}

bool LineSnapScroll::touch(const engine::TouchEvent& e) {
    if (!scrollEnabled_) return true;  // swallowed
    switch (e.phase) {
        case engine::TouchPhase::Began:
            app_.get<engine::Display>().stage()->setFocus(area_, e.id);
            startPos_ = contentOffset();
            startTouchPos_ = along(e);
            break;
        case engine::TouchPhase::Moved:
            if (!startTouchPos_) {
                // Starts the drag from this event when no start was seen, which also fills
                // startPos_ for the sum below.
                engine::TouchEvent began = e;
                began.phase = engine::TouchPhase::Began;
                touch(began);
            }
            toPos_ = *startPos_ + (along(e) - *startTouchPos_);
            break;
        case engine::TouchPhase::Ended:
            if (startTouchPos_) {
                // Read before endTouch clears the start. Only the distance counts: -60 goes one
                // page on, 60 one page back, -400 still just one page on, and exactly 50 turns
                // nothing.
                const double d = along(e) - *startTouchPos_;
                // A drag towards the near end (d < 0) brings the next page.
                if (std::fabs(d) > kPageSwipe) focusOnItem(focusedIndex_ - (d >= 0 ? 1 : -1));
            }
            endTouch(e);
            break;
        case engine::TouchPhase::Cancelled: endTouch(e); break;
    }
    return true;
}

bool LineSnapScroll::wheel(const engine::WheelEvent& e) {
    const double turn = horizontal() ? (e.scrollX != 0 ? e.scrollX : e.scrollY) : e.scrollY;
    // Unlike a touch, which is swallowed while scrolling is disabled, a wheel event is then
    // reported as not handled.
    if (turn == 0 || !scrollEnabled_) return false;
    focusOnItem(focusedIndex_ + (turn < 0 ? 1 : -1));
    return true;
}

// ---- the faces ----

void LineSnapScrollConfig::schema(Schema<LineSnapScrollConfig>& s) {
    using C = LineSnapScrollConfig;
    s.field("scrollSize", &C::scrollSize)
        .field("focusedIndex", &C::focusedIndex)
        .field("snapSound", &C::snapSound)
        .field("onEnterFrame", &C::onEnterFrame);
}

void LineSnapScroll::bind(Binder<LineSnapScroll>& b) {
    using C = LineSnapScroll;
    b.name("LineSnapScroll")
        .include<LineMosaicController>()
        .method("focusOnItem", &C::focusOnItem)
        .method("snap", &C::snap)
        .method("setScrollEnabled", &C::setScrollEnabled)
        .method("removePages",
                [](C& c, const Value& builders, const Value& params, std::optional<double> x, std::optional<double> y) {
                    c.removePages(buildersOf(*c.model(), builders), pagesTransitionOf(params, true), x, y);
                })
        .method("enterFrame", &C::enterFrame)
        .property("touchGroup", [](const C& c) { return c.touchGroup(); })
        .property("focusedIndex", &C::focusedIndex)
        .property("isScrollEnabled", &C::isScrollEnabled)
        .property("needsSnap", &C::needsSnap);
}

void LineSnapScrollModule::bind(Binder<LineSnapScrollModule>& b) {
    b.name("LineSnapScroll").function("new", [](LineSnapScrollModule&, const ScrollPagesPtr& pages, const LineSnapScrollConfig& config) {
        return LineSnapScroll::create(pages, config);
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ScrollPages::Controllers::LineSnapScroll, moduleValue<LineSnapScrollModule>);

}  // namespace vl
