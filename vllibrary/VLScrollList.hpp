#pragma once
// VLScrollList: a row (horizontal list) or a column (vertical list) of items that the player
// drags along that one axis; the two factories run one algorithm and differ only in the axis.
// Below, "along" is x for a horizontal list and y for a vertical one, the near edge is the left
// (top) one, the far edge the right (bottom) one, an object's length is its content width
// (height), and later items are those of higher index, towards the far edge.
//
// Modes. Snap (the default): at rest one item holds the focus and sits on the focus point
// (centerX, centerY); a released drag locks the nearest item onto it (a tie goes to the later
// item), and a quick flick (under 500 ms, more than 10 units) from the item that had the focus
// steps to its neighbour. Items hear the object event "focus" (FocusEvent: "got", "lost").
// Free (`disableFocus`): the items follow the finger between the axis's two borders and, once
// released, fling on at the release speed (travel / seconds / 50 units a frame) slowed by 0.9 a
// frame until both components are under 0.2.
//
// Structure: the scroll group (ScrollList, what the factories return; it carries the mask,
// centred on the focus point) holds the item group (ScrollListItems), whose children are the
// loaded items in list order, the header group (section headers) and on top the overlay, an
// invisible rectangle over the items that receives every touch on the list first. A touch that
// travels no more than 10 units along the axis is a tap: the item under the finger receives the
// end event itself. A drag that begins on a widget inside an item (a buy button) is taken over
// once it goes more than 10 units (engine/widget/Widget.hpp's scroll containers), so it scrolls
// the list. On the desktop the mouse is that finger, and the wheel (engine/input/WheelInput.hpp)
// steps a snapping list one item a turn and moves a free one as far as the turn says.
//
// Loading. Items are built by `itemCallback(index, section)`, by default lazily: at creation
// from `initialFocus` on until one reaches past the screen's far edge, then half a screen more
// each way; later, one item a step as the items come within 100 units of the screen's edges.
// A loading step takes how far the items are about to move back (the negated move), so a drag
// or a fling loads ahead of where it goes. Loaded items are never unloaded. With `disableLazy`
// every item is built at once; with both section callbacks too, the list is sectioned: each
// section's header, then its items, each numbered within its section.
//
// Insertion and removal slide the later items (250 ms when animated) and keep the position
// lists, the overlay and the numbering up to date; in snap mode an inserted item takes the
// focus, and after a removal the nearest item does.
//
// Ownership: the scroll group owns the item group, which owns the items, the headers and the
// overlay; a running fling holds the item group weakly and ends once it is removed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/widget/Widget.hpp"
#include "vllibrary/VLEvents.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

// ---- the "focus" event ----

inline constexpr std::string_view kFocusEvent = "focus";
enum class FocusPhase { Got, Lost };

// The object event "focus" of an item: {name = "focus", phase = "got" | "lost", target = the item}.
struct FocusEvent {
    static constexpr std::string_view kName = kFocusEvent;
    static constexpr EventPhases<FocusPhase, 2> kPhases{{"got", "lost"}};
    FocusPhase phase = FocusPhase::Got;
    engine::DisplayObjectPtr target;
    Value toValue() const;
    static FocusEvent fromValue(const Value& record);
    void setTarget(const ObjectPtr& object);
};

// ---- options ----

enum class ScrollAxis { Horizontal, Vertical };

using ScrollItemCallback = std::function<engine::DisplayObjectPtr(double index, double section)>;
// An animation of an item that calls `onComplete` when done (insertion and removal).
using ScrollItemAnimation = std::function<void(const engine::DisplayObjectPtr& item, std::function<void()> onComplete)>;

struct ScrollListOptions {
    std::optional<double> numItems{};  // required; in a sectioned list, the number of sections
    ScrollItemCallback itemCallback{};  // required
    std::optional<double> centerX{}, centerY{};  // required: the focus point, scroll-group coordinates
    double initialFocus = 1;
    bool disableFocus = false;  // free mode
    bool disableLazy = false;
    std::optional<std::string> scrollMaskFile{};
    // Content coordinates the list's edges may not cross (free mode needs both of its axis).
    std::optional<double> leftBorder{}, rightBorder{}, topBorder{}, bottomBorder{};
    double xOffset = 0, yOffset = 0;  // the gap between items (and before the first)
    std::function<engine::DisplayObjectPtr(double section)> sectionHeaderCallback{};
    std::function<double(double section)> sectionSizeCallback{};
    double headerPreviousOffSet = 0, headerNextOffSet = 0;
    static void schema(Schema<ScrollListOptions>& s);
};

// An item: a list index (a number) or an item object of the list.
using ScrollItemRef = std::variant<double, engine::DisplayObjectPtr>;

class ScrollList;

// ---- the item group ----

class ScrollListItems : public engine::Group, public engine::widget::ScrollContainer {
public:
    static constexpr double kTimeSensitivity = 500;  // ms: a quick flick is shorter
    static constexpr double kMoveSensitivity = 10;   // units: a drag, and a quick flick, go further
    static constexpr double kFriction = 0.9;
    static constexpr double kMinMoveSpeed = 0.2;     // units a frame
    static constexpr double kLazyMargin = 100;       // units beyond the screen's edges
    static constexpr double kFlingDivisor = 50;
    static constexpr double kFocusTime = 100;        // ms of an animated focus move
    static constexpr double kSlideTime = 250;        // ms of animated insertion and removal

    VL_BOUND(ScrollListItems);
    std::string typeName() const override { return "scrollListItems"; }

    // ---- operations ----
    // One loading step with how far the items are about to move back; true when it loaded one.
    bool lazyLoad(double dx, double dy);
    // The child position (from 1) of the item whose centre is nearest the focus point.
    std::optional<std::size_t> getClosestItem() const;
    // An animated focus on the nearest item; its child position.
    std::optional<std::size_t> lockOnClosestItem();
    // An animated focus on the item after (`right`) or before child position `closest`, when loaded.
    void lockOnNextItem(std::size_t closest, bool right);
    // Gives the focus to an item: a number is a child position, or a list index when `relative`;
    // at once without `animationMs`. Raises " Index out of bounds" for a number outside the list.
    void focusOnItem(const ScrollItemRef& item, std::optional<double> animationMs, bool relative);
    // The item (or else section header) whose content bounds hold the point, edges included.
    engine::DisplayObjectPtr getItemUnderEvent(double x, double y) const;
    // Free mode: one move of the items between the two borders of the axis, with loading.
    void moveGroup(double dx, double dy, std::optional<double> minBorder, std::optional<double> maxBorder);
    void startMovementWithSpeed(double vx, double vy, std::optional<double> minBorder, std::optional<double> maxBorder);
    void stopMovementWithSpeed() { fling_.disconnect(); }

    // ---- fields ----
    ScrollAxis axis() const { return axis_; }
    double centerX() const { return centerX_; }
    double centerY() const { return centerY_; }
    bool disableFocus() const { return disableFocus_; }
    bool lazy() const { return lazy_; }
    double lowestItemLoaded() const { return lowest_; }
    double numItemsLoaded() const { return numLoaded_; }
    double targetNumItems() const { return target_; }
    // numItems while loading lazily, else the number of items held.
    double itemCount() const { return lazy_ ? target_ : static_cast<double>(items_.size()); }
    const std::vector<double>& itemsXPositions() const { return xs_; }
    const std::vector<double>& itemsYPositions() const { return ys_; }
    double xOffset() const { return xOffset_; }
    double yOffset() const { return yOffset_; }
    const engine::DisplayObjectPtr& focusedItem() const { return focused_; }
    engine::DisplayObjectPtr lastFocus() const { return lastFocus_.lock(); }
    bool isFlinging() const { return fling_.connected(); }
    const std::optional<double>& leftBorder() const { return left_; }
    const std::optional<double>& rightBorder() const { return right_; }
    const std::optional<double>& topBorder() const { return top_; }
    const std::optional<double>& bottomBorder() const { return bottom_; }
    // The loaded items in list order, the section headers, the overlay.
    std::vector<engine::DisplayObjectPtr> items() const;
    const engine::GroupPtr& headerGroup() const { return headers_; }
    const std::shared_ptr<engine::Rect>& overlay() const { return overlay_; }
    // The index within its section, and the section, of a loaded item.
    std::optional<std::pair<double, double>> indexOf(const engine::DisplayObject& item) const;

    bool takeOverTouch(const engine::TouchEvent& move) override;

private:
    friend class ScrollList;
    struct Entry {
        engine::DisplayObjectPtr item;
        double index, section;
    };
    explicit ScrollListItems(engine::App& app) : app_(app) {}
    double along(double x, double y) const { return axis_ == ScrollAxis::Horizontal ? x : y; }
    double lengthOf(const engine::DisplayObject& o) const;
    double crossLengthOf(const engine::DisplayObject& o) const;
    double gap() const { return along(xOffset_, yOffset_); }
    // The item group's near and far content edges along the axis.
    std::pair<double, double> edges() const;
    double itemPos(const engine::DisplayObject& o) const { return along(o.x(), o.y()); }
    void setItemPos(engine::DisplayObject& o, double pos) const;
    void setCross(engine::DisplayObject& o, double pos) const;
    engine::DisplayObjectPtr build(double index, double section);
    void placeChild(std::size_t position, const engine::DisplayObjectPtr& item, double index, double section);
    void refreshPositions();
    void lengthenOverlay(double amount, bool atNearEnd);
    void sendFocus(const engine::DisplayObjectPtr& item, FocusPhase phase);
    void loseFocusForDrag();
    std::optional<double> minBorder() const { return axis_ == ScrollAxis::Horizontal ? left_ : top_; }
    std::optional<double> maxBorder() const { return axis_ == ScrollAxis::Horizontal ? right_ : bottom_; }
    // Moves `object` along the axis by `amount`, over kSlideTime when `animated`; `done` then.
    void slide(const engine::DisplayObjectPtr& object, double amount, bool animated, const std::shared_ptr<int>& pending,
               const std::function<void()>& done);
    bool touch(const engine::TouchEvent& e);
    bool wheel(const engine::WheelEvent& e);
    void release(const engine::TouchEvent& e);
    void fling(const engine::TouchEvent& e);

    engine::App& app_;
    ScrollAxis axis_ = ScrollAxis::Horizontal;
    double centerX_ = 0, centerY_ = 0;
    std::optional<double> left_, right_, top_, bottom_;
    bool disableFocus_ = false, lazy_ = false;
    double lowest_ = 1, numLoaded_ = 0, target_ = 0;
    double xOffset_ = 0, yOffset_ = 0;
    ScrollItemCallback itemCallback_;
    std::vector<Entry> items_;
    std::vector<double> xs_, ys_;
    engine::GroupPtr headers_;
    std::vector<std::pair<double, engine::DisplayObjectPtr>> headerList_;  // section, header
    std::shared_ptr<engine::Rect> overlay_;
    engine::DisplayObjectPtr focused_;
    std::weak_ptr<engine::DisplayObject> lastFocus_;
    // The touch state, one set for the list.
    std::optional<engine::Point> finger_;
    bool dragging_ = false;
    double downTime_ = 0;
    engine::ScopedConnection touch_, wheel_, fling_;
};

// ---- the scroll group ----

class ScrollList : public engine::Group {
public:
    using Options = ScrollListOptions;
    // The factories' one algorithm. Raises "Error: missing input arguments!" without numItems,
    // itemCallback, centerX or centerY, and " Index out of bounds" for an initialFocus outside
    // the list (so a list of no items cannot be made).
    static std::shared_ptr<ScrollList> create(engine::App& app, Options options, ScrollAxis axis);
    VL_BOUND(ScrollList);
    std::string typeName() const override { return "scrollList"; }

    const std::shared_ptr<ScrollListItems>& itemsGroup() const { return items_; }
    // A list index (over all sections) or an item; at once without `animationMs`.
    void focusOnItem(const ScrollItemRef& item, std::optional<double> animationMs = std::nullopt);
    std::vector<engine::DisplayObjectPtr> getItems() const { return items_->items(); }
    const engine::DisplayObjectPtr& getFocusedItem() const { return items_->focusedItem(); }
    void addItemToList(double index, double section, const engine::DisplayObjectPtr& item, bool animated = false,
                       ScrollItemAnimation animation = {});
    void removeItemFromList(double index, double section, bool animated = false, ScrollItemAnimation animation = {});
    void alignWithMinBorder();
    void alignWithMaxBorder();
    // Free mode: one clamped move between the axis's borders.
    void moveGroup(double dx, double dy);

private:
    ScrollList() = default;
    std::shared_ptr<ScrollListItems> items_;
};

using ScrollListPtr = std::shared_ptr<ScrollList>;

// The module "vllibrary.VLScrollList" (also the global `VLScrollList`): the factories
// `newHorizontalScrollList` and `newVerticalScrollList`, with the options record first or the
// older arguments (numItems, itemCallback, scrollMaskFile, params, disableFocus); either way the
// factory writes `orientation` into the record.
class ScrollListModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(ScrollListModule);
    std::string typeName() const override { return "VLScrollList"; }
    ScrollListPtr newHorizontalScrollList(ScrollListOptions options) const {
        return ScrollList::create(app(), std::move(options), ScrollAxis::Horizontal);
    }
    ScrollListPtr newVerticalScrollList(ScrollListOptions options) const {
        return ScrollList::create(app(), std::move(options), ScrollAxis::Vertical);
    }
};

}  // namespace vl
