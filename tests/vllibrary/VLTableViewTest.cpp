// The table view on the virtual clock with touches through the real touch path: how many rows
// render, their recycling as the rows are dragged (each rendered row at its entry's place), the
// tap tolerance, the delayed pressed look and kept selection, the fling's ends (the bounce at the
// top, the half row at the bottom, a short list, a list exactly as tall as the view), scrollTo,
// the wheel, two lists each scrolled by its own rows, and the dynamic face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTableView.hpp"

namespace {

using vl::TableView;
using vl::Value;

constexpr const char* kLook = "assets/General/mask_life_bar";  // any image will do as a look

struct List {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<TableView> list;
    std::vector<double> released;  // the entries tapped

    explicit List(int entries, TableView::Options o = {}) {
        t->get<engine::Console>().capture();
        for (int i = 1; i <= entries; ++i) o.data.push_back(Value(i));
        if (o.defaultImage.empty()) o.defaultImage = kLook;
        if (o.overImage.empty()) o.overImage = kLook;
        o.bgWidth = 300;
        o.bgHeight = 56;
        o.onRelease = [this](const engine::TouchEvent& e) {
            released.push_back(std::dynamic_pointer_cast<vl::TableViewRow>(e.target)->id);
            return Value(true);
        };
        list = t->get<vl::TableViewModule>().newList(std::move(o));
        t->get<engine::Display>().stage()->insert(list);
    }
    // The content y of a point 10 units into the row of entry `id` as it stands.
    double yOf(double id) const { return list->top() + list->listItems()->y() + (id - 1) * list->rowSize() + 10; }
    double y() const { return list->listItems()->y(); }
    std::vector<double> ids() const {
        std::vector<double> out;
        for (const auto& row : list->rows()) out.push_back(row->id);
        return out;
    }
    vl::TableViewRowPtr row(double id) const {
        for (const auto& r : list->rows())
            if (r->id == id) return r;
        return nullptr;
    }
    bool pressed(double id) const { return row(id)->overLook->isVisible(); }
    void frames(int n) { t->runtime().advanceFrames(n); }
};

TEST(TableView, RendersWhatTheViewHoldsPlusTwoAndRecyclesThemAsItScrolls) {
    List l(50);
    EXPECT_DOUBLE_EQ(l.list->viewSize(), 412);
    EXPECT_EQ(l.list->numRender(), 9);
    EXPECT_EQ(l.ids(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Drag 300 units up, holding the finger there.
    l.finger.drag(160, l.yOf(8), 160, l.yOf(8) - 300, 10, 0, false);
    EXPECT_DOUBLE_EQ(l.y(), -300);
    const auto ids = l.ids();
    ASSERT_EQ(ids.size(), 9u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i], ids[0] + static_cast<double>(i)) << "rows in order";
        EXPECT_DOUBLE_EQ(l.list->rows()[i]->y(), (ids[i] - 1) * 60) << "each at its entry's place";
    }
    EXPECT_LE(ids.front() - 1, 300 / 60.0) << "the view's top edge is covered";
    EXPECT_GE(ids.back() * 60, 300 + 412) << "and its bottom edge";
    // A row rebuilt keeps its looks and shows its new entry last.
    EXPECT_TRUE(l.row(ids.back())->defaultLook);

    List few(5);
    EXPECT_EQ(few.list->numRender(), 5);
    few.finger.drag(160, few.yOf(4), 160, few.yOf(4) - 100, 4, 0, false);
    EXPECT_EQ(few.ids(), (std::vector<double>{1, 2, 3, 4, 5})) << "no more entries than rows: no recycling";
}

TEST(TableView, ATapIsLessThanTenUnitsOfTravelOnTheRow) {
    List l(20);
    l.finger.drag(160, l.yOf(3), 160, l.yOf(3) + 9, 1);
    EXPECT_EQ(l.released, (std::vector<double>{3}));
    l.frames(60);
    l.finger.drag(160, l.yOf(5), 160, l.yOf(5) - 10, 1);
    EXPECT_EQ(l.released.size(), 1u) << "ten units is a drag";
}

TEST(TableView, ThePressedLookWaitsAHundredMillisecondsAndAMoveCancelsIt) {
    List l(20);
    l.finger.down(160, l.yOf(2));
    l.finger.wait(60);
    EXPECT_FALSE(l.pressed(2));
    l.finger.move(160, l.yOf(2) - 3);
    l.finger.wait(200);
    EXPECT_FALSE(l.pressed(2)) << "the move cancelled the highlight";
    l.finger.up(160, l.yOf(2));
    l.frames(30);
    l.finger.down(160, l.yOf(4));
    l.finger.wait(150);
    EXPECT_TRUE(l.pressed(4));
    l.finger.move(160, l.yOf(4) - 20);
    EXPECT_FALSE(l.pressed(4)) << "without kept selection the normal look is back";
    l.finger.up(160, l.yOf(4));
}

TEST(TableView, WithKeptSelectionTheLastHighlightedRowStaysPressed) {
    List l(20);
    l.list->enableSelected();
    for (double id : {3.0, 5.0}) {
        l.finger.down(160, l.yOf(id));
        l.finger.wait(150);
        l.finger.up(160, l.yOf(id));
        l.frames(10);
    }
    EXPECT_TRUE(l.pressed(5));
    EXPECT_FALSE(l.pressed(3));
    EXPECT_EQ(l.list->highlightedRow(), l.row(5));
    EXPECT_EQ(l.released, (std::vector<double>{3, 5}));
}

TEST(TableView, TheFlingBouncesAtTheTopAndPastHalfARowAtTheBottom) {
    List l(50);
    l.finger.drag(160, l.yOf(2), 160, l.yOf(2) + 80, 4);  // pulled down past the top
    ASSERT_GT(l.y(), 0);
    l.frames(2);
    EXPECT_TRUE(l.list->bouncing());
    l.frames(24);  // 400 ms
    EXPECT_DOUBLE_EQ(l.y(), 0);

    // At the bottom: pulled less than half a row past the end, it stays.
    const double end = 412 - 50 * 60;
    l.list->listItems()->setY(end);
    l.list->updateRender();
    double at = l.yOf(50);
    l.finger.drag(160, at, 160, at - 20, 2, 0, false);
    l.finger.wait(200);  // still: no speed left
    l.finger.up(160, at - 20);
    l.frames(60);
    EXPECT_LT(l.y(), end);
    EXPECT_GT(l.y(), end - 30);
    EXPECT_FALSE(l.list->bouncing());
    // Pulled further, it comes back to the end.
    at = l.yOf(50);
    l.finger.drag(160, at, 160, at - 100, 4, 0, false);
    l.finger.wait(200);
    l.finger.up(160, at - 100);
    l.frames(2);
    EXPECT_TRUE(l.list->bouncing());
    l.frames(30);
    EXPECT_DOUBLE_EQ(l.y(), end);
}

TEST(TableView, AShortListComesBackAndOneAsTallAsTheViewRestsWhereItStops) {
    List shortList(3);
    shortList.finger.drag(160, shortList.yOf(2), 160, shortList.yOf(2) - 60, 3);
    shortList.frames(60);
    EXPECT_DOUBLE_EQ(shortList.y(), 0);

    List exact(10, {.top = 40, .bottom = 40, .rowSize = 40});
    ASSERT_DOUBLE_EQ(exact.list->viewSize(), 400);
    exact.finger.drag(160, exact.yOf(5), 160, exact.yOf(5) - 30, 3, 0, false);
    exact.finger.wait(200);
    exact.finger.up(160, exact.yOf(5) - 30);
    exact.frames(60);
    EXPECT_LT(exact.y(), -10);
    EXPECT_FALSE(exact.list->bouncing());
}

TEST(TableView, ScrollToAndTheWheelStayWithinTheList) {
    List l(50);
    l.list->scrollTo(-1200);
    l.frames(30);
    EXPECT_DOUBLE_EQ(l.y(), -1200);
    EXPECT_LE((l.ids().front() - 1) * 60, 1200) << "the rows came along";
    EXPECT_GE(l.ids().back() * 60, 1200 + 412);
    l.list->scrollTo(-99999, 100);
    l.frames(10);
    EXPECT_DOUBLE_EQ(l.y(), 412 - 3000);
    l.list->scrollTo();
    l.frames(30);
    EXPECT_DOUBLE_EQ(l.y(), 0);
    l.t->get<engine::WheelInput>().wheel(160, 200, 0, -engine::WheelInput::kNotch);
    l.frames(1);
    EXPECT_DOUBLE_EQ(l.y(), -engine::WheelInput::kNotch);
}

TEST(TableView, EachListIsScrolledByItsOwnRows) {
    List l(30);
    auto second = l.t->get<vl::TableViewModule>().newList({.data = {Value("a"), Value("b")}, .top = 300});
    l.t->get<engine::Display>().stage()->insert(second);
    EXPECT_EQ(l.t->get<vl::TableViewModule>().currentList(), second);
    l.finger.drag(160, l.yOf(2), 160, l.yOf(2) - 100, 4, 0, false);
    EXPECT_DOUBLE_EQ(l.y(), -100) << "the first list's rows move the first list";
    EXPECT_DOUBLE_EQ(second->listItems()->y(), 0);
    l.finger.up(160, l.yOf(2) - 100);
}

TEST(TableView, TheModuleMakesListsFromRecords) {
    testing_support::TestApp t;
    const Value module = vl::require(*t, vl::modules::VLTableView);
    int taps = 0;
    const Value list = module.get("newList").call({Value::record(
        {{"data", Value::array({"one", "two", "three"})},
         {"onRelease", vl::Function([&](const vl::Args&) { return ++taps, Value(true); })},
         {"backgroundColor", Value::array({0.2, 0.3, 0.4})}})});
    EXPECT_EQ(list.get("numRender"), Value(3));
    EXPECT_EQ(list.get("itemData").get(2.0).get("yInit"), Value(60));
    EXPECT_EQ(list.get("itemData").get(3.0).get("objectData"), Value("three"));
    t->get<engine::Display>().stage()->insert(vl::objectOf<TableView>(list));
    testing_support::Finger finger(*t);
    finger.tap(60, 20 + 60 + 24);  // the second row's text
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(module.get("in_table").call({Value::array({"x", "y"}), Value("y")}), Value(true));
    EXPECT_EQ(module.get("in_table").call({Value::array({"x", "y"}), Value("z")}), Value(false));
    list.get("cleanUp").call({list});
    EXPECT_EQ(list.get("numChildren"), Value(0));
}

}  // namespace
