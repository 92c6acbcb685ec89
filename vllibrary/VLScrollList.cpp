/*
 * Builds a list of items that scrolls along one axis and either snaps an item to a centre point
 * or, with focus disabled, moves freely between borders. ScrollList is the outer group with the
 * mask and the calls that change the list; ScrollListItems, inside it, holds the items, loads them
 * lazily and handles focus and touches. An invisible overlay takes touch and wheel events for the
 * whole list. The stored positions, the logical indices and the overlay's length must follow
 * changes of the items, because the search for the closest item and the hit area depend on them.
 */
#include "vllibrary/VLScrollList.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "engine/transition/Transitions.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace vl {

namespace {
constexpr double kListInfinity = std::numeric_limits<double>::infinity();

Value objectValue(const engine::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<Object>(o)); }

// The object's bounds in its parent's space.
engine::Bounds boundsInParent(const engine::DisplayObject& o) { return o.boundsIn(o.localMatrix()); }
}  // namespace

// ---- the "focus" event ----

Value FocusEvent::toValue() const {
    Value e = engine::makeEvent(kName);
    e.set("phase", Value(kPhases.name(phase)));
    if (target) e.set("target", objectValue(target));
    return e;
}

FocusEvent FocusEvent::fromValue(const Value& r) {
    return {kPhases.from(r.get("phase"), FocusPhase::Got), r.get("target").asObjectOf<engine::DisplayObject>()};
}

void FocusEvent::setTarget(const ObjectPtr& object) { target = std::dynamic_pointer_cast<engine::DisplayObject>(object); }

void ScrollListOptions::schema(Schema<ScrollListOptions>& s) {
    using O = ScrollListOptions;
    s.field("numItems", &O::numItems).field("itemCallback", &O::itemCallback);
    s.field("centerX", &O::centerX).field("centerY", &O::centerY).field("initialFocus", &O::initialFocus);
    s.field("disableFocus", &O::disableFocus).field("disableLazy", &O::disableLazy).field("scrollMaskFile", &O::scrollMaskFile);
    s.field("leftBorder", &O::leftBorder).field("rightBorder", &O::rightBorder);
    s.field("topBorder", &O::topBorder).field("bottomBorder", &O::bottomBorder);
    s.field("xOffset", &O::xOffset).field("yOffset", &O::yOffset);
    s.field("sectionHeaderCallback", &O::sectionHeaderCallback).field("sectionSizeCallback", &O::sectionSizeCallback);
    s.field("headerPreviousOffSet", &O::headerPreviousOffSet).field("headerNextOffSet", &O::headerNextOffSet);
}

// ---- the item group: geometry ----

double ScrollListItems::lengthOf(const engine::DisplayObject& o) const {
    return along(o.contentWidth(), o.contentHeight());
}

double ScrollListItems::crossLengthOf(const engine::DisplayObject& o) const {
    return along(o.contentHeight(), o.contentWidth());
}

// These are content coordinates, comparable with the screen edges and the borders, unlike item
// positions, which are in the group's own space.
std::pair<double, double> ScrollListItems::edges() const {
    const engine::Bounds b = contentBounds();
    return axis_ == ScrollAxis::Horizontal ? std::pair{b.xMin, b.xMax} : std::pair{b.yMin, b.yMax};
}

void ScrollListItems::setItemPos(engine::DisplayObject& o, double pos) const {
    if (axis_ == ScrollAxis::Horizontal) o.setX(pos);
    else o.setY(pos);
}

void ScrollListItems::setCross(engine::DisplayObject& o, double pos) const {
    if (axis_ == ScrollAxis::Horizontal) o.setY(pos);
    else o.setX(pos);
}

std::vector<engine::DisplayObjectPtr> ScrollListItems::items() const {
    std::vector<engine::DisplayObjectPtr> out;
    out.reserve(items_.size());
    for (const auto& e : items_) out.push_back(e.item);
    return out;
}

std::optional<std::pair<double, double>> ScrollListItems::indexOf(const engine::DisplayObject& item) const {
    for (const auto& e : items_)
        if (e.item.get() == &item) return std::pair{e.index, e.section};
    return std::nullopt;
}

// Fails at once on a missing object, because the callers measure and place the result without a
// check of their own.
engine::DisplayObjectPtr ScrollListItems::build(double index, double section) {
    auto item = itemCallback_(index, section);
    if (!item) throw Error("ERROR : VLScrollList : itemCallback - no display object for item " +
                           std::to_string(static_cast<long long>(index)));
    return item;
}

// Items fill the first child slots in the same order as items_, so one position serves both. The
// header group and the overlay come after them, even when an item is appended later. The index and
// section are also written on the item itself, where dynamic code can read them.
void ScrollListItems::placeChild(std::size_t position, const engine::DisplayObjectPtr& item, double index, double section) {
    insert(position, item);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), Entry{item, index, section});
    Value field = objectValue(item);
    field.set("index", index);
    field.set("section", section);
}

void ScrollListItems::refreshPositions() {
    xs_.clear();
    ys_.clear();
    for (const auto& e : items_) {
        xs_.push_back(e.item->x());
        ys_.push_back(e.item->y());
    }
}

// The overlay is anchored at its top-left corner, so growth at the far end needs a new size alone,
// while growth at the near end also moves it back by the same amount. A negative amount shortens
// it, to 0 at the least.
void ScrollListItems::lengthenOverlay(double amount, bool atNearEnd) {
    if (!overlay_) return;
    if (axis_ == ScrollAxis::Horizontal) {
        overlay_->setWidth(std::max(0.0, overlay_->width() + amount));
        if (atNearEnd) overlay_->setX(overlay_->x() - amount);
    } else {
        overlay_->setHeight(std::max(0.0, overlay_->height() + amount));
        if (atNearEnd) overlay_->setY(overlay_->y() - amount);
    }
}

// ---- loading ----

bool ScrollListItems::lazyLoad(double dx, double dy) {
    // Loads at most one item per call and tells whether it did, so callers that need more loop
    // until it returns false. The distance is how far the list is about to move towards its near
    // end, which is why callers pass their movement negated.
    if (!lazy_) return false;
    if (numLoaded_ >= target_) {
        lazy_ = false;  // for good
        return false;
    }
    const double d = along(dx, dy);
    if (d == 0 || items_.empty()) return false;
    const ScreenGeometry screen = screenGeometry(app_);
    const auto [nearEdge, farEdge] = edges();
    const double screenFar = along(screen.screenRight, screen.screenBottom);
    const double screenNear = along(screen.screenLeft, screen.screenTop);
    const double gapLength = gap();
    // With lowest_ 4 and numLoaded_ 3, items 4 to 6 are loaded and 7 comes next. It is built when
    // the far edge, after the move, would lie less than kLazyMargin beyond the screen.
    if (farEdge - d < screenFar + kLazyMargin && lowest_ + numLoaded_ <= target_) {
        const Entry last = items_.back();
        auto item = build(lowest_ + numLoaded_, 1);
        ++numLoaded_;
        const double length = lengthOf(*item);
        // Positions are centres: a last item centred at 100 with length 40, a new length of 60 and
        // a gap of 10 give 100 + 20 + 30 + 10 = 160.
        setItemPos(*item, itemPos(*last.item) + lengthOf(*last.item) / 2 + length / 2 + gapLength);
        setCross(*item, along(last.item->y(), last.item->x()));
        placeChild(items_.size(), item, lowest_ + numLoaded_ - 1, 1);
        lengthenOverlay(length + gapLength, false);
        refreshPositions();
        return true;
    }
    if (nearEdge - d > screenNear - kLazyMargin && lowest_ > 1) {
        const Entry first = items_.front();
        --lowest_;
        auto item = build(lowest_, 1);
        ++numLoaded_;
        const double length = lengthOf(*item);
        const engine::Bounds fb = boundsInParent(*first.item);
        // Items added at the near end get positions before the first one, even negative ones. The
        // loaded items keep theirs, so a target position worked out earlier stays valid.
        setItemPos(*item, along(fb.xMin, fb.yMin) - gapLength - length / 2);
        // Near edges level across the axis.
        const double crossNear = along(fb.yMin, fb.xMin);
        setCross(*item, crossNear + crossLengthOf(*item) / 2);
        placeChild(0, item, lowest_, 1);
        lengthenOverlay(length + gapLength, true);
        refreshPositions();
        return true;
    }
    return false;
}

// ---- focus ----

void ScrollListItems::sendFocus(const engine::DisplayObjectPtr& item, FocusPhase phase) {
    if (!item) return;
    FocusEvent e{phase, item};
    item->dispatchEvent(e);
}

// Returns the 1-based position in items_, not the logical index. The offset turns an item's
// position into its distance from the centre: with positions 50, 150 and 250 and an offset of -140
// the distances are 90, 10 and 110, so the answer is 2. Of two equally near items the later one
// wins.
std::optional<std::size_t> ScrollListItems::getClosestItem() const {
    const std::vector<double>& positions = axis_ == ScrollAxis::Horizontal ? xs_ : ys_;
    if (positions.empty()) return std::nullopt;
    const double offset = along(x() - centerX_, y() - centerY_);
    std::size_t best = 0;
    double distance = std::fabs(positions[0] + offset);
    // Positions rise along the list: the scan stops at the first distance that grows.
    while (best + 1 < positions.size()) {
        const double next = std::fabs(positions[best + 1] + offset);
        if (next > distance) break;
        distance = next;
        ++best;
    }
    return best + 1;
}

std::optional<std::size_t> ScrollListItems::lockOnClosestItem() {
    const auto closest = getClosestItem();
    if (closest) focusOnItem(static_cast<double>(*closest), kFocusTime, false);
    return closest;
}

// For position 1 the step back gives 0, which the range test rejects, so nothing happens at either
// end of the loaded items.
void ScrollListItems::lockOnNextItem(std::size_t closest, bool right) {
    const std::size_t next = right ? closest + 1 : closest - 1;
    if (next >= 1 && next <= items_.size()) focusOnItem(static_cast<double>(next), kFocusTime, false);
}

// Finds the item, ends the old focus, works out the group position that centres the item, loads
// what will be visible there, moves and hands over the focus. In a lazy list a number counts the
// loaded items unless `relative` is true, when it is the list's own index: with lowest_ 5,
// position 3 becomes index 7. An object must already be in the list.
void ScrollListItems::focusOnItem(const ScrollItemRef& ref, std::optional<double> animationMs, bool relative) {
    engine::DisplayObjectPtr item;
    if (const double* number = std::get_if<double>(&ref)) {
        double index = *number;
        if (lazy_ && !relative) index += lowest_ - 1;
        // Written as a negated range test so that NaN fails it as well.
        if (!(index >= 1 && index <= itemCount())) throw Error(" Index out of bounds");
        if (lazy_) {
            // An infinite distance loads at one end alone: plus infinity passes the far test and
            // fails the near one, minus infinity the reverse. The loops stretch the loaded range
            // towards the wanted index and stop when lazyLoad has nothing more to add.
            while (index >= lowest_ + numLoaded_ && lazyLoad(kListInfinity, kListInfinity)) {
            }
            while (index < lowest_ && lazyLoad(-kListInfinity, -kListInfinity)) {
            }
            // An index still outside the loaded items ends the call quietly, with the focus
            // unchanged.
            const double position = index - lowest_ + 1;
            if (position < 1 || position > static_cast<double>(items_.size())) return;
            item = items_[static_cast<std::size_t>(position) - 1].item;
        } else {
            item = items_[static_cast<std::size_t>(index) - 1].item;
        }
    } else {
        item = std::get<engine::DisplayObjectPtr>(ref);
        if (!item || !indexOf(*item)) return;
    }
    if (focused_ == item) return;
    if (focused_) {
        sendFocus(focused_, FocusPhase::Lost);
        lastFocus_ = focused_;
    }
    // Puts the item's centre on the list's centre: with centerX 160 and an item at 250, the group
    // goes to -90. Items that will come into view there are loaded before the move starts.
    double tx = centerX_ - item->x(), ty = centerY_ - item->y();
    while (lazyLoad(x() - tx, y() - ty)) {
    }
    // A free list keeps its target between the borders. With borders 0 and 320 and a width of
    // 1000, tx stays from -680 to 0. The min is applied last, so a list shorter than the space
    // ends at the near border.
    if (disableFocus_) {
        const engine::Group* scroll = parent();
        // The borders are content coordinates, while the group's position is in its parent's
        // space. Without a parent or a conversion the coordinates are used as they are.
        auto local = [&](double cx, double cy) {
            const auto p = scroll ? scroll->contentToLocal(cx, cy) : std::optional(engine::Point{cx, cy});
            return p.value_or(engine::Point{cx, cy});
        };
        if (left_ && right_) {
            const double l = local(*left_, 0).x, r = local(*right_, 0).x;
            tx = std::min(std::max(tx, r - contentWidth()), l);
        }
        if (top_ && bottom_) {
            const double t = local(0, *top_).y, b = local(0, *bottom_).y;
            ty = std::min(std::max(ty, b - contentHeight()), t);
        }
    }
    // The focus event below does not wait for the transition to end.
    if (animationMs) {
        engine::TransitionParams p;
        p.time = *animationMs;
        p.values = {{"x", tx}, {"y", ty}};
        app_.get<engine::Transitions>().to(self(), std::move(p));
    } else {
        setPosition(tx, ty);
    }
    // During its "got" the list still reports the previous holder.
    sendFocus(item, FocusPhase::Got);
    focused_ = item;
}

// Here the focus is cleared before the event, so handlers already find no focused item, unlike
// with the Lost sent by focusOnItem. release later compares lastFocus_ with the closest item to
// recognise a swipe away from it.
void ScrollListItems::loseFocusForDrag() {
    if (!focused_) return;
    auto item = std::move(focused_);
    focused_.reset();
    lastFocus_ = item;
    sendFocus(item, FocusPhase::Lost);
}

// Bounds are inclusive, so on an edge shared by two items the earlier one is taken. Headers answer
// only where no item does.
engine::DisplayObjectPtr ScrollListItems::getItemUnderEvent(double px, double py) const {
    auto holds = [&](const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        return !b.empty() && px >= b.xMin && px <= b.xMax && py >= b.yMin && py <= b.yMax;
    };
    for (const auto& e : items_)
        if (holds(*e.item)) return e.item;
    for (const auto& [section, header] : headerList_)
        if (holds(*header)) return header;
    return nullptr;
}

// ---- free movement ----

void ScrollListItems::moveGroup(double dx, double dy, std::optional<double> minBorder, std::optional<double> maxBorder) {
    // Loading comes first, because new items push the edges outwards and the step is limited
    // against those edges.
    double d = along(dx, dy);
    while (lazyLoad(-dx, -dy)) {
    }
    const auto [nearEdge, farEdge] = edges();
    if (minBorder && maxBorder && nearEdge >= *minBorder && farEdge <= *maxBorder) {
        stopMovementWithSpeed();  // the list lies within its borders
        return;
    }
    // With the far edge at 400, the far border at 320 and a step of -100, the step is cut to -80,
    // so the edge stops on the border.
    if (maxBorder && farEdge + d < *maxBorder) d = *maxBorder - farEdge;
    if (minBorder && nearEdge + d > *minBorder) d = *minBorder - nearEdge;
    if (axis_ == ScrollAxis::Horizontal) translate(d, 0);
    else translate(0, d);
}

// Moves the list by the speed once a frame and multiplies the speed by kFriction, until it falls
// below kMinMoveSpeed, the group is removed or moveGroup finds the list within its borders. A
// running fling is stopped first, so two do not add up.
void ScrollListItems::startMovementWithSpeed(double vx, double vy, std::optional<double> minBorder,
                                             std::optional<double> maxBorder) {
    stopMovementWithSpeed();
    const std::weak_ptr<ScrollListItems> weak = std::static_pointer_cast<ScrollListItems>(self());
    // The cross component is always 0.
    auto speed = std::make_shared<std::pair<double, double>>(axis_ == ScrollAxis::Horizontal ? vx : 0,
                                                             axis_ == ScrollAxis::Vertical ? vy : 0);
    fling_ = app_.runtime().on<engine::EnterFrameEvent>([weak, speed, minBorder, maxBorder](const engine::EnterFrameEvent&) {
        auto items = weak.lock();
        if (!items) return;
        if (items->isRemoved() || (std::fabs(speed->first) < kMinMoveSpeed && std::fabs(speed->second) < kMinMoveSpeed)) {
            items->stopMovementWithSpeed();
            return;
        }
        items->moveGroup(speed->first, speed->second, minBorder, maxBorder);
        speed->first *= kFriction;
        speed->second *= kFriction;
    });
}

// ---- touches ----

bool ScrollListItems::takeOverTouch(const engine::TouchEvent& move) {
    // Takes the touch over once the finger is more than kMoveSensitivity away from the point the
    // list recorded. Without a recorded finger there is nothing to measure, so the answer is
    // false. touch then gives the overlay the stage's focus, which brings the rest of the gesture
    // here.
    if (!finger_ || std::fabs(along(move.x - finger_->x, move.y - finger_->y)) <= kMoveSensitivity) return false;
    touch(move);
    return true;
}

bool ScrollListItems::touch(const engine::TouchEvent& e) {
    // Holds the group alive, because handlers called below may remove the list.
    auto keep = self();
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    stage->setFocus(overlay_, e.id);
    switch (e.phase) {
        case engine::TouchPhase::Began:
            finger_ = engine::Point{e.x, e.y};
            downTime_ = e.time;
            dragging_ = false;
            if (disableFocus_) stopMovementWithSpeed();
            break;
        case engine::TouchPhase::Moved: {
            double dx = 0, dy = 0;
            if (!finger_) {
                dragging_ = false;
            } else {
                dx = axis_ == ScrollAxis::Horizontal ? e.x - finger_->x : 0;
                dy = axis_ == ScrollAxis::Vertical ? e.y - finger_->y : 0;
            }
            lazyLoad(-dx, -dy);
            // finger_ stays at the starting point until dragging begins, so small moves add up to
            // the threshold. From then on it follows the finger, and dx and dy are the change
            // since the last move.
            if (!dragging_ && std::fabs(along(dx, dy)) > kMoveSensitivity) dragging_ = true;
            if (dragging_) {
                const engine::Bounds b = contentBounds();
                // A move that would bring an edge onto or past a border is dropped whole.
                if ((dx > 0 && left_ && b.xMin + dx >= *left_) || (dx < 0 && right_ && b.xMax + dx <= *right_)) dx = 0;
                if ((dy > 0 && top_ && b.yMin + dy >= *top_) || (dy < 0 && bottom_ && b.yMax + dy <= *bottom_)) dy = 0;
                translate(dx, dy);
                finger_ = engine::Point{e.x, e.y};
                loseFocusForDrag();
            }
            break;
        }
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            finger_.reset();
            stage->setFocus(nullptr, e.id);
            // dragging_ tells how the gesture ends: a tap goes to the item, a drag settles on an
            // item or, in a free list, turns into a fling.
            if (!dragging_) {
                // A tap: the item under the finger gets the end event itself.
                if (auto item = getItemUnderEvent(e.x, e.y)) {
                    engine::TouchEvent end = e;
                    item->dispatchEvent(end);
                }
            } else if (!disableFocus_) {
                release(e);
            } else {
                fling(e);
            }
            break;
    }
    return dragging_;
}

// A quick swipe advances by one item even when the one focused before the drag is still the
// closest. At the end of the list lockOnNextItem does nothing, focused_ stays empty, and the
// closest item gets the focus back. A slow drag goes straight to the closest item.
void ScrollListItems::release(const engine::TouchEvent& e) {
    const auto closest = getClosestItem();
    const double travel = along(e.x - e.xStart, e.y - e.yStart);
    const double lasted = e.time - downTime_;
    if (closest && lasted < kTimeSensitivity && std::fabs(travel) > kMoveSensitivity &&
        items_[*closest - 1].item == lastFocus_.lock())
        lockOnNextItem(*closest, travel < 0);  // towards the near edge: the later item
    if (!focused_) lockOnClosestItem();
}

// Uses the average speed of the whole gesture: 200 units in 250 ms are 800 units a second, which
// kFlingDivisor turns into a step per frame. The time counts as at least one frame, so a release
// in the same instant does not divide by zero.
void ScrollListItems::fling(const engine::TouchEvent& e) {
    const double seconds = std::max(e.time - downTime_, engine::Runtime::kFrameMs) / 1000;
    const double speed = along(e.x - e.xStart, e.y - e.yStart) / seconds / kFlingDivisor;
    startMovementWithSpeed(speed, speed, minBorder(), maxBorder());
}

bool ScrollListItems::wheel(const engine::WheelEvent& e) {
    // A list across takes a vertical wheel as its own.
    const double turn = axis_ == ScrollAxis::Horizontal ? (e.scrollX != 0 ? e.scrollX : e.scrollY) : e.scrollY;
    if (turn == 0) return false;
    if (disableFocus_) {
        stopMovementWithSpeed();
        moveGroup(axis_ == ScrollAxis::Horizontal ? turn : 0, axis_ == ScrollAxis::Vertical ? turn : 0, minBorder(),
                  maxBorder());
        return true;
    }
    // One item a turn, from the focused one (or the nearest, mid-move).
    std::optional<std::size_t> position;
    // lockOnNextItem counts by position in items_, so the focused item has to be looked up. After
    // a drag has taken the focus there is none, and the closest item serves instead.
    for (std::size_t i = 0; i < items_.size() && focused_; ++i)
        if (items_[i].item == focused_) position = i + 1;
    if (!position) position = getClosestItem();
    if (position) lockOnNextItem(*position, turn < 0);
    return true;
}

void ScrollListItems::slide(const engine::DisplayObjectPtr& object, double amount, bool animated,
                            const std::shared_ptr<int>& pending, const std::function<void()>& done) {
    // Without animation the object moves at once, `pending` stays as it is and `done` is not
    // called, so callers that find 0 afterwards call it themselves. With animation each slide adds
    // one, and the last to finish calls `done`.
    const double to = itemPos(*object) + amount;
    if (!animated) {
        setItemPos(*object, to);
        return;
    }
    ++*pending;
    engine::TransitionParams p;
    p.time = kSlideTime;
    p.values = {{axis_ == ScrollAxis::Horizontal ? "x" : "y", to}};
    auto finished = [pending, done](const std::shared_ptr<engine::PropertyTarget>&) {
        if (--*pending == 0 && done) done();
    };
    // A cancelled slide counts as finished too; otherwise the count would not reach 0 and the work
    // waiting in `done` would be lost.
    p.onComplete = finished;
    p.onCancel = finished;
    app_.get<engine::Transitions>().to(object, std::move(p));
}

// ---- the scroll group ----

std::shared_ptr<ScrollList> ScrollList::create(engine::App& app, Options o, ScrollAxis axis) {
    // Lays out the first items, puts the overlay over them, moves the group to the centre, then
    // fills both sides and gives the initial focus. The order matters: lazyLoad needs an item to
    // continue from, an overlay to lengthen and the group's place on the screen to compare with.
    if (!o.numItems || !o.itemCallback || !o.centerX || !o.centerY) throw Error("Error: missing input arguments!");
    auto list = std::shared_ptr<ScrollList>(new ScrollList());
    auto items = std::shared_ptr<ScrollListItems>(new ScrollListItems(app));
    list->items_ = items;
    list->insert(items);
    ScrollListItems& g = *items;
    g.axis_ = axis;
    g.centerX_ = *o.centerX;
    g.centerY_ = *o.centerY;
    g.left_ = o.leftBorder;
    g.right_ = o.rightBorder;
    g.top_ = o.topBorder;
    g.bottom_ = o.bottomBorder;
    g.disableFocus_ = o.disableFocus;
    g.xOffset_ = o.xOffset;
    g.yOffset_ = o.yOffset;
    // In a list with sections this is the number of sections; the size callback gives the number
    // of items in each.
    g.target_ = *o.numItems;
    g.itemCallback_ = std::move(o.itemCallback);
    const bool sectioned = o.disableLazy && o.sectionHeaderCallback && o.sectionSizeCallback;
    g.lazy_ = !o.disableLazy;

    // Items from 0 along the axis: the gap, then the item centred on its half length.
    double running = 0;
    // `running` is the far edge so far: a gap of 10 and lengths 40 and 60 give centres at 30 and
    // 90 and end at 120.
    auto lay = [&](const engine::DisplayObjectPtr& item, double index, double section) {
        running += g.gap();
        const double length = g.lengthOf(*item);
        g.setItemPos(*item, running + length / 2);
        g.setCross(*item, 0);
        running += length;
        g.placeChild(g.items_.size(), item, index, section);
    };
    // Headers live in a group of their own, so they take no child slots among the items.
    g.headers_ = engine::Group::create();
    if (g.lazy_) {
        const ScreenGeometry screen = screenGeometry(app);
        const double screenFar = g.along(screen.screenRight, screen.screenBottom);
        // Loading starts at the focused item, not at 1, and stops with the first one that reaches
        // beyond the screen; earlier items come through lazyLoad.
        g.lowest_ = o.initialFocus;
        for (double i = o.initialFocus; i <= g.target_; ++i) {
            lay(g.build(i, 1), i, 1);
            ++g.numLoaded_;
            if (g.edges().second > screenFar) break;
        }
    } else if (sectioned) {
        for (double section = 1; section <= g.target_; ++section) {
            auto header = o.sectionHeaderCallback(section);
            if (header) {
                const double length = g.lengthOf(*header);
                g.setItemPos(*header, running + o.headerPreviousOffSet + length / 2);
                g.setCross(*header, 0);
                running += length + o.headerNextOffSet;
                g.headers_->insert(header);
                g.headerList_.emplace_back(section, header);
            }
            const double size = o.sectionSizeCallback(section);
            for (double i = 1; i <= size; ++i) lay(g.build(i, section), i, section);
        }
    } else {
        for (double i = 1; i <= g.target_; ++i) lay(g.build(i, 1), i, 1);
    }
    g.refreshPositions();
    g.insert(g.headers_);
    // The overlay over what the items cover now, anchored at its top-left corner.
    const engine::Bounds b = g.boundsIn(engine::Matrix{});
    g.overlay_ = engine::Rect::create(b.empty() ? 0 : b.width(), b.empty() ? 0 : b.height());
    g.overlay_->setAnchor(0, 0);
    g.overlay_->setPosition(b.empty() ? 0 : b.xMin, b.empty() ? 0 : b.yMin);
    // Invisible yet hit-testable and last in the group, so it receives touches on items and in the
    // gaps alike. An item learns of a tap when touch passes it on.
    g.overlay_->setVisible(false);
    g.overlay_->setHitTestable(true);
    g.insert(g.overlay_);
    // The overlay belongs to the group, so a strong pointer in its listeners would form a cycle
    // and keep both alive.
    const std::weak_ptr<ScrollListItems> weak = items;
    g.touch_ = g.overlay_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touch(e);
    });
    g.wheel_ = g.overlay_->on<engine::WheelEvent>([weak](const engine::WheelEvent& e) {
        auto self = weak.lock();
        return self && self->wheel(e);
    });

    g.setPosition(g.centerX_, g.centerY_);
    if (o.scrollMaskFile) {
        if (auto mask = engine::Mask::create(app, *o.scrollMaskFile)) {
            list->setMask(mask);
            list->setMaskX(g.centerX_);
            list->setMaskY(g.centerY_);
        }
    }
    // Fills each end, far then near, until the list reaches kLazyMargin plus half a screen past
    // the visible area or runs out of items.
    if (g.lazy_) {
        const ScreenGeometry screen = screenGeometry(app);
        const double half = g.along(screen.screenWidth, screen.screenHeight) / 2;
        while (g.lazyLoad(half, half)) {
        }
        while (g.lazyLoad(-half, -half)) {
        }
    }
    g.focusOnItem(o.initialFocus, std::nullopt, g.lazy_);
    return list;
}

void ScrollList::focusOnItem(const ScrollItemRef& item, std::optional<double> animationMs) {
    // Callers give indices of the whole list, so a lazy list must not read the number as a
    // position among the loaded items.
    items_->focusOnItem(item, animationMs, items_->lazy());
}

void ScrollList::addItemToList(double index, double section, const engine::DisplayObjectPtr& item, bool animated,
                               ScrollItemAnimation animation) {
    // The item enters items_ at once, while the renumbering, the overlay and the stored positions
    // wait in `bookkeeping` until the later items have slid aside, since positions read during a
    // slide would be wrong.
    ScrollListItems& g = *items_;
    if (!item) return;
    // The slot: the item it displaces, or the end.
    std::size_t slot = g.items_.size();
    for (std::size_t i = 0; i < g.items_.size(); ++i) {
        const auto& e = g.items_[i];
        // Three matches give the slot: the item that has this index now, the first item of the
        // next section when adding at a section's end, or the first loaded item when the index
        // lies at or before the start of a lazy list's range. Adding index 4 to a section of three
        // lands on index 1 of the section after it.
        if ((e.index == index && e.section == section) || (e.index == 1 && e.section == section + 1) ||
            (g.lazy_ && e.section == section && index <= g.lowest_)) {
            slot = i;
            break;
        }
    }
    // Measured before the default animation below shrinks the item.
    const double length = g.lengthOf(*item);
    const double amount = length + g.gap();
    std::optional<double> displacedIndex;
    if (slot < g.items_.size()) {
        // An old item centred at 100 with width 40 begins at 80; a new one of width 60 goes to 100
        // + 10 = 110 and begins at 80 too.
        const auto& old = g.items_[slot];
        displacedIndex = old.index;
        // Near edges level on both axes.
        item->setPosition(old.item->x() + (item->contentWidth() - old.item->contentWidth()) / 2,
                          old.item->y() + (item->contentHeight() - old.item->contentHeight()) / 2);
    } else if (!g.items_.empty()) {
        const auto& last = g.items_.back().item;
        g.setItemPos(*item, g.itemPos(*last) + g.lengthOf(*last) / 2 + length / 2 + g.gap());
        g.setCross(*item, g.along(last->y(), last->x()));
    } else {
        g.setItemPos(*item, g.gap() + length / 2);
        g.setCross(*item, 0);
    }
    g.placeChild(slot, item, index, section);
    const std::weak_ptr<ScrollListItems> weak = items_;
    auto bookkeeping = [weak, item, index, section, displacedIndex, amount] {
        auto self = weak.lock();
        if (!self) return;
        // Later items are renumbered only if the new item took an index in use. At a section's end
        // the displaced item belongs to the next section, and its index 1 must stay.
        if (displacedIndex && *displacedIndex == index)
            for (auto& e : self->items_)
                if (e.item != item && e.section == section && e.index >= index) {
                    e.index += 1;
                    objectValue(e.item).set("index", e.index);
                }
        self->lengthenOverlay(amount, false);
        self->refreshPositions();
    };
    auto pending = std::make_shared<int>(0);
    for (std::size_t i = slot + 1; i < g.items_.size(); ++i) g.slide(g.items_[i].item, amount, animated, pending, bookkeeping);
    for (const auto& [headerSection, header] : g.headerList_)
        if (headerSection > section) g.slide(header, amount, animated, pending, bookkeeping);
    // No slide is under way when the move was immediate or nothing follows the new item, so the
    // bookkeeping runs here.
    if (*pending == 0) bookkeeping();
    if (animated) {
        if (animation) {
            animation(item, [] {});
        } else {
            // The new item grows into its place.
            item->setScale(0.001, 0.001);
            engine::TransitionParams p;
            p.time = ScrollListItems::kSlideTime;
            p.values = {{"xScale", 1}, {"yScale", 1}};
            g.app_.get<engine::Transitions>().to(item, std::move(p));
        }
    }
    if (!g.disableFocus_) g.focusOnItem(item, std::nullopt, g.lazy_);
}

void ScrollList::removeItemFromList(double index, double section, bool animated, ScrollItemAnimation animation) {
    // An animated item stays in the list until its animation is over; `rest` then takes it out,
    // renumbers, closes the gap and focuses the closest item. An index and section not in the list
    // change nothing.
    ScrollListItems& g = *items_;
    auto found = std::find_if(g.items_.begin(), g.items_.end(),
                              [&](const ScrollListItems::Entry& e) { return e.index == index && e.section == section; });
    if (found == g.items_.end()) return;
    const engine::DisplayObjectPtr item = found->item;
    // Taken now, because the default animation shrinks the item to nothing.
    const double amount = g.lengthOf(*item) + g.gap();
    if (g.focused_ == item) g.focused_.reset();  // without an event
    const std::weak_ptr<ScrollListItems> weak = items_;
    auto rest = [weak, item, section, amount, animated] {
        auto self = weak.lock();
        if (!self) return;
        // Looked up again, as positions may have changed during the animation. A second call finds
        // no entry and does nothing.
        auto at = std::find_if(self->items_.begin(), self->items_.end(),
                               [&](const ScrollListItems::Entry& e) { return e.item == item; });
        if (at == self->items_.end()) return;
        const std::size_t position = static_cast<std::size_t>(at - self->items_.begin());
        self->items_.erase(at);
        item->removeSelf();
        // Removing index 2 of 5 turns 3, 4 and 5 into 2, 3 and 4. Other sections keep their
        // numbers.
        for (std::size_t i = position; i < self->items_.size(); ++i)
            if (self->items_[i].section == section) {
                self->items_[i].index -= 1;
                objectValue(self->items_[i].item).set("index", self->items_[i].index);
            }
        auto lock = [weak] {
            if (auto s = weak.lock()) s->lockOnClosestItem();
        };
        auto pending = std::make_shared<int>(0);
        for (std::size_t i = position; i < self->items_.size(); ++i)
            self->slide(self->items_[i].item, -amount, animated, pending, lock);
        for (const auto& [headerSection, header] : self->headerList_)
            if (headerSection > section) self->slide(header, -amount, animated, pending, lock);
        // The position lists as they will be once the slides end.
        std::vector<double>& own = self->axis_ == ScrollAxis::Horizontal ? self->xs_ : self->ys_;
        std::vector<double>& cross = self->axis_ == ScrollAxis::Horizontal ? self->ys_ : self->xs_;
        // Computed rather than read from the items, which may still be sliding. This has to come
        // before lock(), whose search uses these lists.
        if (position < own.size()) {
            own.erase(own.begin() + static_cast<std::ptrdiff_t>(position));
            cross.erase(cross.begin() + static_cast<std::ptrdiff_t>(position));
            for (std::size_t i = position; i < own.size(); ++i) own[i] -= amount;
        }
        self->lengthenOverlay(-amount, false);
        if (*pending == 0) lock();
    };
    // Without animation the removal happens now; a custom animation receives `rest` and completes
    // the removal by calling it.
    if (!animated) return rest();
    if (animation) return animation(item, rest);
    engine::TransitionParams p;
    p.time = ScrollListItems::kSlideTime;
    p.values = {{"xScale", 0}, {"yScale", 0}};
    p.onComplete = [rest](const std::shared_ptr<engine::PropertyTarget>&) { rest(); };
    g.app_.get<engine::Transitions>().to(item, std::move(p));
}

// Shifts the near edge onto its border by the difference: a left border of 20 and an edge at -50
// give a shift of 70. An unset border leaves its direction alone.
void ScrollList::alignWithMinBorder() {
    ScrollListItems& g = *items_;
    const engine::Bounds b = g.contentBounds();
    if (g.left_) g.translate(*g.left_ - b.xMin, 0);
    if (g.top_) g.translate(0, *g.top_ - b.yMin);
}

// The same for the far edges: a right border of 300 and an edge at 380 give -80.
void ScrollList::alignWithMaxBorder() {
    ScrollListItems& g = *items_;
    const engine::Bounds b = g.contentBounds();
    if (g.right_) g.translate(*g.right_ - b.xMax, 0);
    if (g.bottom_) g.translate(0, *g.bottom_ - b.yMax);
}

// With focus enabled the position follows the focused item, so free movement is ignored.
void ScrollList::moveGroup(double dx, double dy) {
    if (!items_->disableFocus_) return;
    items_->moveGroup(dx, dy, items_->minBorder(), items_->maxBorder());
}

// ---- the dynamic faces ----

namespace {
// `animated`: absent or false at once, true over kFocusTime, a number over that many ms.
std::optional<double> animationOf(const Value& animated) {
    // The number test comes first, so 0 means a transition of 0 ms and not a direct move.
    if (animated.isNumber()) return animated.asNumber();
    if (animated.truthy()) return ScrollListItems::kFocusTime;
    return std::nullopt;
}

ScrollItemRef itemRefOf(const Value& item) {
    if (item.isNumber()) return item.asNumber();
    return item.asObjectOf<engine::DisplayObject>();
}

ScrollItemAnimation animationCallbackOf(const Value& f) {
    // Anything but a function gives an empty callback, which makes the list use its own scaling
    // animation.
    if (!f.isFunction()) return {};
    return [f](const engine::DisplayObjectPtr& item, std::function<void()> onComplete) {
        // The completion is handed over as a callable value, so dynamic code can finish a removal
        // when its own animation is done.
        f.call({objectValue(item), Value(Function([onComplete](const Args&) {
                   if (onComplete) onComplete();
                   return Value();
               }))});
    };
}

// Missing arguments read as nil, so trailing ones may be left out.
Value listArg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value(); }
}  // namespace

void ScrollListItems::bind(Binder<ScrollListItems>& b) {
    using I = ScrollListItems;
    auto optional = [](const std::optional<double>& v) { return v ? Value(*v) : Value(); };
    auto position = [](const std::optional<std::size_t>& p) { return p ? Value(static_cast<double>(*p)) : Value(); };
    b.name("VLScrollList")
        .include<engine::Group>()
        .method("lazyLoad", &I::lazyLoad)
        .method("getClosestItem", [position](const I& g) { return position(g.getClosestItem()); })
        .method("lockOnClosestItem", [position](I& g) { return position(g.lockOnClosestItem()); })
        .method("lockOnNextItem", [](I& g, double closest, const Value& right) {
            // The value becomes unsigned here, so anything below 1 is turned away first.
            if (closest >= 1) g.lockOnNextItem(static_cast<std::size_t>(closest), right.truthy());
        })
        .method("focusOnItem", [](I& g, const Value& item, const Value& animated, const Value& relative) {
            g.focusOnItem(itemRefOf(item), animationOf(animated), relative.truthy());
        })
        .method("getItemUnderEvent", [](const I& g, const Value& event) {
            return g.getItemUnderEvent(event.get("x").numberOr(0), event.get("y").numberOr(0));
        })
        .method("moveGroup", [](I& g, double dx, double dy, std::optional<double> min, std::optional<double> max) {
            g.moveGroup(dx, dy, min, max);
        })
        .method("startMovementWithSpeed",
                [](I& g, double vx, double vy, std::optional<double> min, std::optional<double> max) {
                    g.startMovementWithSpeed(vx, vy, min, max);
                })
        .method("stopMovementWithSpeed", &I::stopMovementWithSpeed)
        .property("orientation",
                  [](const I& g) {
                      const bool across = g.axis() == ScrollAxis::Horizontal;
                      return Value::record({{"x", across ? 1 : 0}, {"y", across ? 0 : 1}});
                  })
        .property("centerX", &I::centerX)
        .property("centerY", &I::centerY)
        .property("border",
                  [optional](const I& g) {
                      return Value::record({{"top", optional(g.topBorder())}, {"left", optional(g.leftBorder())},
                                            {"bottom", optional(g.bottomBorder())}, {"right", optional(g.rightBorder())}});
                  })
        .property("disableFocus", &I::disableFocus)
        .property("lazy", &I::lazy)
        .property("lowestItemLoaded", &I::lowestItemLoaded)
        .property("numItemsLoaded", &I::numItemsLoaded)
        .property("targetNumItems", &I::targetNumItems)
        .property("itemsXPositions", [](const I& g) { return g.itemsXPositions(); })
        .property("itemsYPositions", [](const I& g) { return g.itemsYPositions(); })
        .property("xOffset", &I::xOffset)
        .property("yOffset", &I::yOffset)
        .property("focusedItem", [](const I& g) { return g.focusedItem(); })
        .property("lastFocus", [](const I& g) { return g.lastFocus(); })
        .property("moveGroupWithFriction", [](const I& g) { return g.isFlinging() ? Value(true) : Value(); });
}

void ScrollList::bind(Binder<ScrollList>& b) {
    using L = ScrollList;
    b.name("VLScrollList")
        .include<engine::Group>()
        .method("focusOnItem",
                [](L& l, const Value& item, const Value& animated) { l.focusOnItem(itemRefOf(item), animationOf(animated)); })
        .method("getItems", &L::getItems)
        .method("getFocusedItem", [](const L& l) { return l.getFocusedItem(); })
        // (index, section, item, animated, animation), or (index, item, animated, animation).
        .method("addItemToList",
                [](L& l, double index, const Args& a) {
                    // The second argument after the index tells the forms apart: in the short one
                    // it is the animated flag or missing, in the long one the item itself. The
                    // short form means section 1.
                    const bool short_ = listArg(a, 1).isNil() || listArg(a, 1).isBool();
                    const std::size_t at = short_ ? 0 : 1;
                    l.addItemToList(index, short_ ? 1 : listArg(a, 0).numberOr(1), listArg(a, at).asObjectOf<engine::DisplayObject>(),
                                    listArg(a, at + 1).truthy(), animationCallbackOf(listArg(a, at + 2)));
                })
        // (index, section, animated, animation), or (index, animated, animation).
        .method("removeItemFromList",
                [](L& l, double index, const Args& a) {
                    // Here the first argument after the index decides: a boolean or nothing is the
                    // flag, anything else the section.
                    const bool short_ = listArg(a, 0).isNil() || listArg(a, 0).isBool();
                    const std::size_t at = short_ ? 0 : 1;
                    l.removeItemFromList(index, short_ ? 1 : listArg(a, 0).numberOr(1), listArg(a, at).truthy(),
                                         animationCallbackOf(listArg(a, at + 1)));
                })
        .method("alignWithMinBorder", &L::alignWithMinBorder)
        .method("alignWithMaxBorder", &L::alignWithMaxBorder)
        .method("moveGroup", &L::moveGroup)
        .property("itemsGroup", [](const L& l) { return l.itemsGroup(); });
}

namespace {
// The options of a factory call: the record first, or the older arguments written into `params`.
ScrollListOptions factoryOptions(engine::App& app, const Args& a, ScrollAxis axis, std::string_view fn) {
    // The older form is (numItems, itemCallback, scrollMaskFile, params, disableFocus). Its
    // separate arguments overwrite the same fields of params, with nil when left out, so one
    // schema reads both forms.
    Value record = listArg(a, 0);
    if (!record.isTable()) {
        record = listArg(a, 3);
        if (!record.isTable()) throw Error("Error: missing input arguments!");
        record.set("numItems", listArg(a, 0));
        record.set("itemCallback", listArg(a, 1));
        record.set("scrollMaskFile", listArg(a, 2));
        record.set("disableFocus", listArg(a, 4));
    }
    const bool across = axis == ScrollAxis::Horizontal;
    record.set("orientation", Value::record({{"x", across ? 1 : 0}, {"y", across ? 0 : 1}}));
    return fromValue<ScrollListOptions>(record, Where{&app.get<engine::Console>(), "VLScrollList", fn});
}
}  // namespace

void ScrollListModule::bind(Binder<ScrollListModule>& b) {
    b.name("VLScrollList")
        .function("newHorizontalScrollList",
                  [](ScrollListModule& m, const Args& a) {
                      return m.newHorizontalScrollList(
                          factoryOptions(m.app(), a, ScrollAxis::Horizontal, "newHorizontalScrollList"));
                  })
        .function("newVerticalScrollList", [](ScrollListModule& m, const Args& a) {
            return m.newVerticalScrollList(factoryOptions(m.app(), a, ScrollAxis::Vertical, "newVerticalScrollList"));
        });
}

VL_REGISTER_MODULE(modules::VLScrollList, moduleValue<ScrollListModule>);

}  // namespace vl
