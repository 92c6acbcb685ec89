#pragma once
// VLTableView: a vertical list of rows made from a list of data entries, rendering only as many
// rows as the view holds plus two and recycling them as it scrolls: a row that leaves one end of
// the view is rebuilt (its content only; the looks stay) as the entry that comes in at the other.
// Entry k lies at y = (k - 1) x rowSize in the row group (`listItems`), whose y is the scroll
// position (0 at rest at the top); the list group sits at y = `top`, and the view is the
// viewable content height less `top` and `bottom`.
//
// Touch (each row is its own listener): a press takes the row's touch and, after the finger has
// rested 100 ms, shows the row's pressed look (a move first cancels it, and without kept
// selection the row shows its normal look again). A drag moves the rows with the finger, at half
// speed while they are pulled past the first entry's or the last entry's resting place; the
// velocity is sampled every frame of the drag. A lift with less than 10 units of travel either way
// on the row is a tap: `onRelease(event)` is called (its result is the touch's), and with kept
// selection (enableSelected) the tapped row keeps its pressed look until another row is
// highlighted. After a lift the rows fling on, the velocity kept to 0.9 of itself a frame until
// it is under 0.01 units a ms, the position whole units; past the top they bounce back to 0, past
// the bottom of a list taller than the view by more than half a row they bounce back to the last
// resting place (400 ms, quadratic ease-out), and a list shorter than the view always comes
// back to 0. scrollTo(y, ms) brings the rows to a scroll position (held to the list) the same way.
// On the desktop the mouse is a finger and the wheel moves the rows by the turn.
//
// State: each list keeps its own motion (velocity, samples, the pressed and the highlighted row,
// its frame listeners); kept selection, once turned on, holds for the whole module, and the
// module's current list is the one made last. Categories (`cat`, `order`) are not offered: the
// rows follow the data's order, and a list given them warns once.
//
// Ownership: the list group owns the row group, which owns the rows; the rows' handlers, the
// frame listeners and the bounce hold the list weakly.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/transition/Transitions.hpp"

namespace engine {
class App;
struct WheelEvent;
}  // namespace engine

namespace vl {

class TableView;

struct TableViewOptions {
    std::vector<Value> data{};  // one row each
    // The content of a row for an entry; absent: the entry as a white bold text of size 16.
    std::function<engine::DisplayObjectPtr(const Value& entry)> callback{};
    std::string defaultImage{}, overImage{};  // `default`, `over`: image files of the two looks
    std::optional<double> bgWidth{}, bgHeight{};
    // Called on a tap with the touch event; its result is the touch's (true when absent).
    std::function<Value(const engine::TouchEvent& event)> onRelease{};
    double top = 20, bottom = 48;
    double offsetX = 0;
    double rowSize = 60;
    std::optional<engine::Color> backgroundColor{};
    Value cat{}, order{};  // categories: not offered
    static void schema(Schema<TableViewOptions>& s);
};

// A row entry of `itemData`.
struct TableViewEntry {
    Value objectData;
    std::string typeData = "data";
    double xInit = 0, yInit = 0;
};

class TableViewRow : public engine::Group {
public:
    VL_BOUND(TableViewRow);
    std::string typeName() const override { return "tableViewRow"; }
    static std::shared_ptr<TableViewRow> create() { return std::shared_ptr<TableViewRow>(new TableViewRow()); }
    double id = 0;  // the index of the entry it shows
    bool isFocus = false;
    engine::DisplayObjectPtr defaultLook, overLook;
    // The normal or the pressed look (nothing without a pressed look).
    void showPressed(bool pressed);
    engine::ScopedConnection touch;

private:
    TableViewRow() = default;
};
using TableViewRowPtr = std::shared_ptr<TableViewRow>;

class TableView : public engine::Group {
public:
    using Options = TableViewOptions;
    static constexpr double kTextSize = 16, kHighlightDelay = 100, kTapTolerance = 10, kFriction = 0.9;
    static constexpr double kStopSpeed = 0.01, kBounceTime = 400, kSpareRows = 2, kScrollToSpeed = 100;

    static std::shared_ptr<TableView> create(engine::App& app, Options options);
    VL_BOUND(TableView);
    std::string typeName() const override { return "tableView"; }

    // Kept selection for the module.
    void enableSelected();
    // Every frame listener removed, the bounce cancelled, the children removed (last first).
    void cleanUp();
    // Brings the rows to scroll position `y` (the row group's y, held to the list) in `ms`.
    void scrollTo(double y = 0, double ms = kBounceTime);

    // ---- the steps (public as the module's members) ----
    // A new row for the entry (no row given), or the row rebuilt for it.
    TableViewRowPtr render(const TableViewRowPtr& row, const TableViewEntry& entry, double index);
    void createRender();
    void updateRender();
    bool newListItemHandler(TableViewRow& row, const engine::TouchEvent& event);
    void scrollList();
    void moveCat() {}  // no sticky headers: categories are not offered
    void trackVelocity();
    void showHighlight();

    // ---- fields ----
    const std::shared_ptr<engine::Group>& listItems() const { return rows_; }
    double top() const { return options_.top; }
    double bottom() const { return options_.bottom; }
    double rowSize() const { return options_.rowSize; }
    double viewSize() const { return viewSize_; }
    int numRender() const { return numRender_; }
    const std::vector<TableViewEntry>& itemData() const { return entries_; }
    double velocity() const { return velocity_; }
    bool flinging() const { return fling_.connected(); }
    bool bouncing() const;
    std::optional<double> yVal() const { return yVal_; }
    // The rendered rows in display order.
    std::vector<TableViewRowPtr> rows() const;
    TableViewRowPtr highlightedRow() const { return highlighted_.lock(); }
    // The resting range of the row group's y: min(0, viewSize - rowSize x entries) .. 0.
    double minY() const;

private:
    explicit TableView(engine::App& app) : app_(app) {}
    void stopFling();
    void startFling();
    void bounceTo(double y);
    void cancelBounce();
    void moveRows(double dy);
    bool wheel(const engine::WheelEvent& e);
    double now() const;

    engine::App& app_;
    Options options_;
    std::vector<TableViewEntry> entries_;
    std::shared_ptr<engine::Group> rows_;
    double viewSize_ = 0;
    int numRender_ = 0;
    // ---- motion ----
    double velocity_ = 0, startY_ = 0, lastY_ = 0, touchDownTime_ = 0, lastFlingTime_ = 0;
    double sampleTime_ = 0, sampleY_ = 0;
    std::weak_ptr<TableViewRow> pressed_, highlighted_;
    std::optional<double> yVal_;
    engine::TransitionId tween_ = 0;
    engine::ScopedConnection fling_, tracker_, highlightCheck_, wheel_;
};

// The module "vllibrary.VLTableView": newList(params), the current list's steps and in_table.
class TableViewModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(TableViewModule);
    std::string typeName() const override { return "VLTableView"; }
    std::shared_ptr<TableView> newList(TableViewOptions options);
    bool keptSelection() const { return keptSelection_; }
    void setKeptSelection() { keptSelection_ = true; }
    std::shared_ptr<TableView> currentList() const { return current_.lock(); }
    // Whether the list (a table) holds the value.
    static bool in_table(const Value& list, const Value& value);

private:
    bool keptSelection_ = false;
    std::weak_ptr<TableView> current_;
};

}  // namespace vl
