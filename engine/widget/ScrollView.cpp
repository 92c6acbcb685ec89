/*
 * Moves a content group inside a fixed region: touches drag it, a release at speed lets it coast,
 * and the wheel shifts it directly. Dragging, coasting and wheel alike ask span() for the range of
 * each axis and clamp the content's position to it. begin() takes the focus and records the
 * starting point, dragTo() moves the content and measures its speed, and the end of the touch
 * gives the focus back and may start flingStep() on each frame.
 */
#include "engine/widget/ScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"

namespace engine::widget {

void ScrollViewOptions::schema(vl::Schema<ScrollViewOptions>& s) {
    using O = ScrollViewOptions;
    s.field("left", &O::left).field("top", &O::top).field("width", &O::width).field("height", &O::height);
    s.field("scrollWidth", &O::scrollWidth).field("scrollHeight", &O::scrollHeight);
    s.field("hideBackground", &O::hideBackground).field("bgColor", &O::bgColor).field("maskFile", &O::maskFile);
}

std::shared_ptr<ScrollView> ScrollView::create(App& app, ScrollViewOptions o) {
    auto view = std::shared_ptr<ScrollView>(new ScrollView(app, std::move(o)));
    // The options were moved into the view, so from here on they are read from there and not from
    // `o`.
    const ScrollViewOptions& opt = view->o_;
    auto background = Rect::create(opt.width, opt.height);
    background->setPosition(opt.width / 2, opt.height / 2);
    const Color c = opt.bgColor.value_or(Color{1, 1, 1, 1});
    background->setFillColor(c.r, c.g, c.b, c.a);
    background->setVisible(!opt.hideBackground);
    // Set even when the background is hidden, so that a touch on an empty place of the region can
    // still reach the view.
    background->setHitTestable(true);
    view->background_ = background;
    view->insert(background);
    view->content_ = Group::create();
    view->insert(view->content_);
    if (opt.maskFile) {
        auto mask = Mask::create(app, *opt.maskFile);
        if (!mask) throw vl::Error("ERROR: widget.newScrollView: mask file " + *opt.maskFile + " not found");
        view->setMask(mask);
        view->setMaskX(opt.width / 2);
        view->setMaskY(opt.height / 2);
        // Stretches the mask to the region: a mask 200 wide in a region of 300 gets the scale 1.5.
        // A mask without size keeps its scale, which avoids a division by zero.
        if (mask->width() > 0) view->setMaskScaleX(opt.width / mask->width());
        if (mask->height() > 0) view->setMaskScaleY(opt.height / mask->height());
    }
    view->setPosition(opt.left, opt.top);
    // The view holds these handlers itself; a shared pointer captured in them would keep it alive
    // forever.
    ScrollView* raw = view.get();
    view->touch_ = view->on<TouchEvent>([raw](const TouchEvent& e) { return raw->touch(e); });
    view->wheel_ = view->on<WheelEvent>([raw](const WheelEvent& e) { return raw->wheel(e); });
    return view;
}

// The content's position runs from region - extent up to 0. A region of 300 with an extent of 1000
// gives -700 to 0; an extent of 200 gives 0 to 0 and does not scroll. The minimum never exceeds 0,
// as std::clamp needs.
ScrollView::Span ScrollView::span(bool horizontal) const {
    const double region = horizontal ? o_.width : o_.height;
    double extent = horizontal ? o_.scrollWidth.value_or(0) : o_.scrollHeight.value_or(0);
    // A given scroll size wins, even a 0. Otherwise the right or bottom edge of the content's
    // bounds is measured anew on each call, so the range follows changes in the content.
    if (!(horizontal ? o_.scrollWidth : o_.scrollHeight)) {
        const Bounds b = content_->boundsIn(Matrix{});
        if (!b.empty()) extent = horizontal ? b.xMax : b.yMax;
    }
    return {std::min(0.0, region - extent), 0.0, extent > region};
}

void ScrollView::scrollToPosition(double x, double y) {
    // A fling still running would carry the content away from the new position on the next frame.
    fling_.disconnect();
    const Span h = span(true), v = span(false);
    content_->setPosition(std::clamp(x, h.min, h.max), std::clamp(y, v.min, v.max));
}

bool ScrollView::beyondTakeOver(const TouchEvent& e) const {
    return (span(true).scrolls && std::fabs(e.x - e.xStart) > kTakeOver) ||
           (span(false).scrolls && std::fabs(e.y - e.yStart) > kTakeOver);
}

// `x` and `y` are the point the drag is measured from: the touch itself when it begins here, its
// earlier start when it is taken over.
void ScrollView::begin(const TouchEvent& e, double x, double y) {
    fling_.disconnect();
    app_.get<Display>().stage()->setFocus(self(), e.id);
    tracking_ = true;
    startTouch_ = {x, y};
    startContent_ = lastContent_ = getContentPosition();
    lastTime_ = e.time;
    vx_ = vy_ = 0;
}

void ScrollView::dragTo(const TouchEvent& e) {
    const Span h = span(true), v = span(false);
    // Measured from the start of the drag, not from the last move: content at -100 with the finger
    // going from 200 to 150 lands at -150. An axis that does not scroll keeps its position.
    const double x = h.scrolls ? std::clamp(startContent_.x + e.x - startTouch_.x, h.min, h.max) : content_->x();
    const double y = v.scrolls ? std::clamp(startContent_.y + e.y - startTouch_.y, v.min, v.max) : content_->y();
    content_->setPosition(x, y);
    // The speed of the last stretch, per frame.
    const double frames = std::max(1.0, (e.time - lastTime_) / Runtime::kFrameMs);
    // At least one frame is counted, so two moves with the same time do not divide by zero. A
    // shift of 30 over two frames gives 15.
    vx_ = (x - lastContent_.x) / frames;
    vy_ = (y - lastContent_.y) / frames;
    lastContent_ = {x, y};
    lastTime_ = e.time;
}

// For a touch that began elsewhere: until it has gone far enough along a scrolling axis nothing
// changes and the result is false. Then the content catches up with the whole distance since the
// touch's start.
bool ScrollView::takeOverTouch(const TouchEvent& move) {
    if (!beyondTakeOver(move)) return false;
    begin(move, move.xStart, move.yStart);
    dragging_ = true;
    dragTo(move);
    return true;
}

bool ScrollView::touch(const TouchEvent& e) {
    switch (e.phase) {
        case TouchPhase::Began:
            begin(e, e.x, e.y);
            dragging_ = false;
            return true;
        case TouchPhase::Moved:
            if (!tracking_) return false;
            // Once begun, a drag lasts until the touch ends, even if the finger comes back to its
            // start.
            if (!dragging_ && beyondTakeOver(e)) dragging_ = true;
            if (dragging_) dragTo(e);
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (!tracking_) return false;
            app_.get<Display>().stage()->setFocus(nullptr, e.id);
            tracking_ = false;
            // Worked out before `dragging_` is cleared; a plain tap never flings.
            const bool flings = dragging_ && (std::fabs(vx_) >= kStopSpeed || std::fabs(vy_) >= kStopSpeed);
            dragging_ = false;
            if (flings) {
                // The runtime's handler holds the view weakly, so a fling does not keep it alive.
                std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
                fling_ = app_.runtime().on<EnterFrameEvent>([weak](const EnterFrameEvent&) {
                    if (auto view = weak.lock()) view->flingStep();
                });
            }
            return true;
        }
    }
    return false;
}

void ScrollView::flingStep() {
    const Span h = span(true), v = span(false);
    const double x = std::clamp(content_->x() + (h.scrolls ? vx_ : 0), h.min, h.max);
    const double y = std::clamp(content_->y() + (v.scrolls ? vy_ : 0), v.min, v.max);
    // Reaching an edge stops that axis while the other may coast on. An axis that does not scroll
    // has equal limits, so its speed is cleared here too.
    if (x == h.min || x == h.max) vx_ = 0;
    if (y == v.min || y == v.max) vy_ = 0;
    content_->setPosition(x, y);
    vx_ *= kFriction;
    vy_ *= kFriction;
    if (std::fabs(vx_) < kStopSpeed && std::fabs(vy_) < kStopSpeed) fling_.disconnect();
}

bool ScrollView::wheel(const WheelEvent& e) {
    const Span h = span(true), v = span(false);
    if (!h.scrolls && !v.scrolls) return false;
    // A vertical wheel moves a view that only scrolls across.
    const double dx = h.scrolls ? (v.scrolls || e.scrollX != 0 ? e.scrollX : e.scrollY) : 0;
    const double dy = v.scrolls ? e.scrollY : 0;
    // Also stops a fling and keeps the content within its range.
    scrollToPosition(content_->x() + dx, content_->y() + dy);
    return true;
}

void ScrollView::bind(vl::Binder<ScrollView>& b) {
    // The bound `insert` goes through insertContent(), unlike the group's own insert, with which
    // create() adds the background and the content group to the view.
    b.name("scrollView")
        .include<Group>()
        .method("insert", [](ScrollView& v, const DisplayObjectPtr& object) { v.insertContent(object); })
        .method("scrollToPosition", [](ScrollView& v, double x, double y) { v.scrollToPosition(x, y); })
        .method("getContentPosition",
                [](const ScrollView& v) {
                    const Point p = v.getContentPosition();
                    return vl::Value::record({{"x", p.x}, {"y", p.y}});
                })
        .property("content", [](const ScrollView& v) { return v.content(); });
}

}  // namespace engine::widget
