/*
 * Scrolls a line of pages freely along one axis, turning drags, wheel turns and programmed moves
 * into one clamped content offset. A drag or a content move only writes the target `toPos_`; the
 * frame step picks it up, or coasts on the leftover speed, then shifts the content and swaps pages
 * in and out. setScrollPosition is the common stop: touches, the wheel and callers go through it
 * to end a move and zero the speed. Scroll positions are the offset with its sign turned, so
 * position 120 is offset -120.
 */
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicScroll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

std::shared_ptr<LineMosaicScroll> LineMosaicScroll::create(const ScrollPagesPtr& pages, Config config) {
    // The model is checked before the controller exists, so a wrong model raises with nothing
    // inserted in the pages.
    auto model = lineMosaicOf(pages, "LineMosaicScroll");
    auto c = addFeaturesTo(std::shared_ptr<LineMosaicScroll>(new LineMosaicScroll(pages->app(), pages, std::move(config))));
    // `config` has been moved from by now, hence the read from `config_`.
    c->attach(std::move(model), c->config_.scrollSize);
    // Index 0 puts the area beneath the pages, so objects on a page get a touch before it does.
    pages->insert(0, c->area_);
    return c;
}

// With scrollSize 300 and 1000 units of content the lowest offset is -700; with 200 units, 300 -
// 200 = 100 is cut to 0 and the content cannot move.
double LineMosaicScroll::minOffset() const { return std::min(0.0, config_.scrollSize - model_->totalScrollableSize()); }

// ---- life cycle ----

void LineMosaicScroll::gameObject_onStart(const Args& args) {
    LineMosaicController::gameObject_onStart(args);
    // A target left by setScrollPosition before the start is not replaced here.
    if (config_.startPosition && !toPos_) toPos_ = -*config_.startPosition;
    startFreeMotion(-config_.startPosition.value_or(0));
}

// ---- the frame step ----

void LineMosaicScroll::enterFrame() {
    const std::optional<double> t = followOrCoast();
    // Standing still costs no page work, and `toPos_` stays as it is on this early return.
    if (!t || (*t == contentOffset() && !firstUpdate_)) return;
    firstUpdate_ = false;
    toPos_.reset();  // a running move writes it again each frame
    // minOffset() never exceeds 0, which std::clamp relies on. For a range of -700 .. 0, a target
    // of 50 gives 0 and -750 gives -700.
    const double offset = std::clamp(*t, minOffset(), 0.0);
    setContentOffset(offset);
    model_->unloadInvisiblePages();
    model_->loadVisiblePages();
    // The total can be negative: 200 units of content in a viewport of 300 report -100.
    if (config_.onEnterFrame)
        config_.onEnterFrame(std::static_pointer_cast<LineMosaicScroll>(shared_from_this()),
                             {-offset, model_->totalScrollableSize() - config_.scrollSize});
}

// ---- operations ----

void LineMosaicScroll::setScrollPosition(double position) {
    // Cancelled first, since a running move would write `toPos_` again and undo the jump.
    cancelContentAnimation();
    vel_ = 0;
    // Old and new target are equal, so the jump itself is not taken for speed. Neither is clamped;
    // the frame step does that.
    oldPos_ = -position;
    toPos_ = -position;
    if (isAlive()) enterFrame();
}

void LineMosaicScroll::moveToPosition(ContentMove move) {
    // Without the reset, on completion or cancel, the move's last step would carry on as coasting.
    animateContent(std::move(move), [](LineMosaicController& self, bool) { static_cast<LineMosaicScroll&>(self).vel_ = 0; });
}

void LineMosaicScroll::transitionAllPagesToTargetPosition(PagesTransition params) { transitionPages(std::move(params), true); }

void LineMosaicScroll::removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params,
                                   std::optional<double> newPagesX, std::optional<double> newPagesY) {
    removeAndRelayout(builders, std::move(params), newPagesX, newPagesY, true);
}

LineMosaic::Target LineMosaicScroll::getPositionOfBuilderInModel(double index) const {
    const auto& builders = model_->builders();
    // Indices count from 1. The negated test also turns away NaN, and a fraction is cut, so 2.7
    // picks the second builder.
    if (!(index >= 1 && index <= static_cast<double>(builders.size()))) return {0, 0};
    const PageBuilder& builder = *builders[static_cast<std::size_t>(index) - 1];
    const auto centre = model_->getTargetPositionForBuilder(builder);
    return {centre.limitedCoord, centre.scrollCoord - builder.sizeAlong(model_->config().scrollableCoord) / 2};
}

// Hides the base method, which is not virtual: called through a LineMosaicController reference, a
// "began" does not stop the scrolling.
std::function<bool(const engine::TouchEvent&)> LineMosaicScroll::newTouchListenerForObjects(
    std::function<bool(const engine::TouchEvent&)> listener) {
    const std::weak_ptr<LineMosaicScroll> weak = std::static_pointer_cast<LineMosaicScroll>(shared_from_this());
    auto handOver = LineMosaicController::newTouchListenerForObjects(std::move(listener));
    return [weak, handOver](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began)
            if (auto self = weak.lock()) self->setScrollPosition(self->getScrollPosition());
        return handOver(e);
    };
}

// ---- input ----

bool LineMosaicScroll::touch(const engine::TouchEvent& e) {
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    switch (e.phase) {
        case engine::TouchPhase::Began:
            stage->setFocus(area_, e.id);
            startPos_ = contentOffset();
            startTouchPos_ = along(e);
            // Jumping to the present position moves nothing but ends the content move and the
            // coasting.
            setScrollPosition(getScrollPosition());  // every motion stops
            break;
        case engine::TouchPhase::Moved:
            // A drag handed over from a page's object can arrive without its "began". Replaying
            // one here anchors the drag at this touch, so the first step is zero and the content
            // does not jump.
            if (!startPos_) {
                engine::TouchEvent began = e;
                began.phase = engine::TouchPhase::Began;
                touch(began);
            }
            // Measured from the drag's start, not the last touch: offset -200 with the finger
            // going from 500 to 460 gives -240. Beyond a bound the target runs on unclamped, so
            // the finger must come back the same way before the content follows.
            if (startPos_ && startTouchPos_) toPos_ = *startPos_ + (along(e) - *startTouchPos_);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            stage->setFocus(nullptr, e.id);
            // An empty `startPos_` ends the drag; `vel_` is left alone so that a flick coasts on.
            startPos_.reset();
            startTouchPos_.reset();
            break;
    }
    return true;
}

bool LineMosaicScroll::wheel(const engine::WheelEvent& e) {
    // A horizontal list takes a plain vertical wheel too, when there is no sideways turn.
    const double turn = horizontal() ? (e.scrollX != 0 ? e.scrollX : e.scrollY) : e.scrollY;
    if (turn == 0) return false;
    // A turn of 30 at position 100 leads to 70, and also ends any move or coasting.
    setScrollPosition(getScrollPosition() - turn);
    return true;
}

// ---- the faces ----

void LineMosaicScrollConfig::schema(Schema<LineMosaicScrollConfig>& s) {
    using C = LineMosaicScrollConfig;
    s.field("scrollSize", &C::scrollSize).field("startPosition", &C::startPosition).field("onEnterFrame", &C::onEnterFrame);
}

void LineMosaicScroll::bind(Binder<LineMosaicScroll>& b) {
    using C = LineMosaicScroll;
    b.name("LineMosaicScroll")
        .include<LineMosaicController>()
        .method("getScrollPosition", &C::getScrollPosition)
        .method("setScrollPosition", &C::setScrollPosition)
        .method("moveToPosition", [](C& c, const Value& r) { c.moveToPosition(contentMoveOf(r)); })
        .method("transitionAllPagesToTargetPosition",
                [](C& c, const Value& params) { c.transitionAllPagesToTargetPosition(pagesTransitionOf(params, false)); })
        .method("removePages",
                [](C& c, const Value& builders, const Value& params, std::optional<double> x, std::optional<double> y) {
                    c.removePages(buildersOf(*c.model(), builders), pagesTransitionOf(params, false), x, y);
                })
        .method("getPositionOfBuilderInModel",
                [](const C& c, double index) {
                    const auto t = c.getPositionOfBuilderInModel(index);
                    return Value::record({{"limitedCoord", t.limitedCoord}, {"scrollCoord", t.scrollCoord}});
                })
        .method("newTouchListenerForObjects",
                [](C& c, const Value& listener) {
                    // The dynamic listener stops the scrolling on "began" too.
                    const std::weak_ptr<C> weak = std::static_pointer_cast<C>(c.shared_from_this());
                    const Value handOver =
                        newTouchEventListenerForScrollListObjects(c.app_, Value(std::static_pointer_cast<Object>(c.touchArea())), listener);
                    // The event is the second argument; a call without one goes straight to the
                    // hand-over listener. The weak pointer lets the listener outlive the
                    // controller.
                    return Value(Function([weak, handOver](const Args& args) {
                        if (args.size() > 1 && args[1].get("phase") == Value("began"))
                            if (auto self = weak.lock()) self->setScrollPosition(self->getScrollPosition());
                        return handOver.call(args);
                    }));
                })
        .method("enterFrame", &C::enterFrame)
        .property("vel", &C::vel)
        .property("oldPos", &C::oldPos);
}

void LineMosaicScrollModule::bind(Binder<LineMosaicScrollModule>& b) {
    b.name("LineMosaicScroll")
        .function("new", [](LineMosaicScrollModule&, const ScrollPagesPtr& pages, const LineMosaicScrollConfig& config) {
            return LineMosaicScroll::create(pages, config);
        });
}

VL_REGISTER_MODULE(modules::VLWidget::ScrollPages::Controllers::LineMosaicScroll, moduleValue<LineMosaicScrollModule>);

}  // namespace vl
