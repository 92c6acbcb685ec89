// The scroll list on the virtual clock, with touches through the engine's real touch path: the
// nearest item and its tie rule, the tap threshold, quick flicks and locks in snap mode, the
// borders of a drag, the fling's steps in free mode, lazy loading from the initial focus and by
// index, insertion and removal with the focus events, a vertical list, a drag that begins on a
// button inside an item, and the mouse wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "engine/widget/Button.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScrollList.hpp"

namespace {

using testing_support::errorOf;
using vl::ScrollAxis;
using vl::Value;

constexpr double kItem = 100;  // items are 100 x 60 (60 x 100 in a vertical list)

// A test app with one list on its stage and a log of what happened to the items. The members'
// order matters: the finger is built from the app, so the app comes first. The callbacks capture
// this, so a List must stay where it was made.
struct List {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::vector<double> built;             // item indexes in the order built
    std::vector<std::string> events;       // "got 3", "lost 2", "end 4"
    // The key is the number an item was built with, not its present place in the list, and it does
    // not change on insertion or removal. The map also keeps removed items alive.
    std::map<double, engine::DisplayObjectPtr> byIndex;
    std::shared_ptr<vl::ScrollList> list;

    explicit List(vl::ScrollListOptions o, ScrollAxis axis = ScrollAxis::Horizontal) {
        t->get<engine::Console>().capture();
        // Set before create, which takes the options over and may already build items and send the
        // first focus event. At that moment the member list is still empty, so make must not use
        // it.
        o.itemCallback = [this, axis](double index, double) { return make(index, axis); };
        if (!o.centerX) o.centerX = 160;
        if (!o.centerY) o.centerY = 240;
        if (!o.numItems) o.numItems = 10;
        list = vl::ScrollList::create(*t, std::move(o), axis);
        t->get<engine::Display>().stage()->insert(list);
    }
    // Serves as the list's item callback and also makes loose items for insertion tests, which
    // then log under their own number. Only the end of a touch is logged, so "end 1" means that
    // the touch stayed with the item; a drag the list takes over leaves no such entry.
    engine::DisplayObjectPtr make(double index, ScrollAxis axis) {
        built.push_back(index);
        auto item = axis == ScrollAxis::Horizontal ? engine::Rect::create(kItem, 60) : engine::Rect::create(60, kItem);
        const std::string n = std::to_string(static_cast<int>(index));
        (void)item->on<vl::FocusEvent>([this, n](const vl::FocusEvent& e) {
            events.push_back((e.phase == vl::FocusPhase::Got ? "got " : "lost ") + n);
        });
        (void)item->on<engine::TouchEvent>([this, n](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) events.push_back("end " + n);
            return true;
        });
        byIndex[index] = item;
        return item;
    }
    vl::ScrollListItems& items() const { return *list->itemsGroup(); }
    double groupX() const { return items().x(); }
    // The index of the focused item (0: none).
    double focused() const {
        // Compares pointers, so the answer is the build number. It is also 0 when the focused item
        // was not made by make, such as a group inserted by hand.
        for (const auto& [index, item] : byIndex)
            if (item == list->getFocusedItem()) return index;
        return 0;
    }
    // Where item `index`'s centre stands on screen.
    double screenX(double index) const { return byIndex.at(index)->contentBounds().xMin + kItem / 2; }
    void frames(int n) { t->runtime().advanceFrames(n); }
};

TEST(ScrollList, TheNearestItemIsTheOneOnTheFocusPointAndATieGoesToTheLaterOne) {
    List l({.disableLazy = true});
    EXPECT_EQ(l.events, (std::vector<std::string>{"got 1"})) << "the initial focus hears it before the factory returns";
    EXPECT_DOUBLE_EQ(l.screenX(1), 160);
    EXPECT_EQ(l.items().getClosestItem(), 1u);
    // Halfway between items 3 and 4: the later one.
    l.items().setX(160 - 300);
    // The centre of item n lies at 100n - 50 inside the group. With the group at -140, items 3 and
    // 4 are both 50 away from 160, and the later wins. One unit further right makes it 49 against
    // 51, and item 3 is the nearest again.
    EXPECT_DOUBLE_EQ(l.screenX(3), 110);
    EXPECT_DOUBLE_EQ(l.screenX(4), 210);
    EXPECT_EQ(l.items().getClosestItem(), 4u);
    l.items().setX(160 - 299);
    EXPECT_EQ(l.items().getClosestItem(), 3u);
}

TEST(ScrollList, ATouchThatStaysWithinTenUnitsIsATapOnTheItemUnderIt) {
    List l({.disableLazy = true});
    const double before = l.groupX();
    l.finger.down(160, 240);
    // The threshold itself still belongs to the tap: a move of exactly 10 leaves the group where
    // it was and the touch ends on the item.
    l.finger.move(170, 244);  // ten along the axis: not yet a drag
    l.finger.up(170, 244);
    EXPECT_DOUBLE_EQ(l.groupX(), before);
    EXPECT_EQ(l.focused(), 1);
    EXPECT_EQ(l.events, (std::vector<std::string>{"got 1", "end 1"}));
}

TEST(ScrollList, AQuickFlickStepsToTheNeighbourAndASlowReleaseLocksOnTheNearest) {
    struct Case {
        double ms;
        double expected;
    };
    // 40 units towards the near edge (left), released after 300 ms and after 600 ms.
    for (const Case c : {Case{300, 2}, Case{600, 1}}) {
        List l({.disableLazy = true});
        l.finger.down(200, 240);
        l.finger.move(175, 240);
        // After 40 units item 1 stands at 120 and item 2 at 220, so 40 against 60 keeps item 1
        // nearest. Focus on item 2 after the quick release can therefore come from the speed
        // alone.
        l.finger.move(160, 240);  // the list follows: item 1 is still the nearest
        ASSERT_EQ(l.items().getClosestItem(), 1u);
        // The wait makes up the whole time of the touch. The 3 frames taken off stand for the down
        // and the two moves before it; at six frames to 100 ms, 300 ms are 18 frames, of which 15
        // are waited here.
        l.t->runtime().advanceFrames(static_cast<int>(std::lround(c.ms / engine::Runtime::kFrameMs)) - 3);
        l.finger.up(160, 240);
        EXPECT_EQ(l.focused(), c.expected) << c.ms;
        // The focus move lasts 100 ms.
        l.frames(5);
        // The move must still be under way after five frames and be finished after the sixth.
        EXPECT_NE(l.screenX(c.expected), 160) << c.ms;
        l.frames(1);
        EXPECT_DOUBLE_EQ(l.screenX(c.expected), 160) << c.ms;
        // The release sends a full pair of events even when the focus returns to the same item:
        // the slow case logs "lost 1" and then "got 1".
        EXPECT_EQ(l.events, (std::vector<std::string>{"got 1", "lost 1", "got " + std::to_string(int(c.expected))})) << c.ms;
    }
}

TEST(ScrollList, AFlickPastTheLastLoadedItemStepsNowhereAndFocusingTheHolderDoesNothing) {
    List l({.numItems = 3, .disableLazy = true});
    // The literal is a double to pick the index form of the call; the other form takes the item.
    // Without a duration the list jumps there at once.
    l.list->focusOnItem(3.0);
    l.events.clear();
    l.finger.down(200, 240);
    l.finger.move(180, 240);
    // A quick flick of 30 units asks for item 4, which does not exist, so the list settles back on
    // item 3.
    l.finger.up(170, 240);
    EXPECT_EQ(l.focused(), 3);
    l.frames(7);
    EXPECT_DOUBLE_EQ(l.screenX(3), 160);
    EXPECT_EQ(l.events, (std::vector<std::string>{"lost 3", "got 3"}));
    l.events.clear();
    const double x = l.groupX();
    // Focusing the item that already holds the focus is a no-op in both forms, with no movement
    // and no events, unlike the release of a drag above.
    l.list->focusOnItem(3.0, 100);
    l.list->focusOnItem(l.byIndex[3]);
    l.frames(7);
    EXPECT_DOUBLE_EQ(l.groupX(), x);
    EXPECT_TRUE(l.events.empty());
    EXPECT_EQ(errorOf([&] { l.list->focusOnItem(4.0); }), " Index out of bounds");
}

TEST(ScrollList, AMoveThatWouldCrossABorderIsDroppedWhole) {
    // The list's left edge starts at 110 (item 1 centred on 160); the border at 130.
    List l({.disableLazy = true, .leftBorder = 130});
    l.finger.down(160, 240);
    l.finger.move(175, 240);  // +15: the edge would reach 125, short of the border
    EXPECT_DOUBLE_EQ(l.items().contentBounds().xMin, 125);
    l.finger.move(185, 240);  // +10 more would reach 135: dropped
    EXPECT_DOUBLE_EQ(l.items().contentBounds().xMin, 125);
    // Each move counts from the finger's last position, even if that move was dropped: 185 to 180
    // is -5, and 125 becomes 120. The dropped 10 units are neither shortened to fit the border nor
    // made up later.
    l.finger.move(180, 240);  // -5 is away from it
    EXPECT_DOUBLE_EQ(l.items().contentBounds().xMin, 120);
    l.finger.up(180, 240);
}

TEST(ScrollList, AFreeFlingMovesAtTheReleaseSpeedAndSlowsByAFrictionOfPointNine) {
    // 30 items, item 15 centred: the list reaches far beyond both borders.
    List l({.numItems = 30, .initialFocus = 15, .disableFocus = true, .disableLazy = true, .leftBorder = 0, .rightBorder = 320});
    // With item 15 centred, the group's near edge is at 160 - 1450 = -1290. The drag of 150 and
    // the fling of about 98 end near -1042, so neither border can disturb the count of steps.
    l.finger.down(100, 240);
    for (int i = 1; i <= 5; ++i) l.finger.move(100 + 30 * i, 240);
    l.frames(12);
    const double released = l.groupX();
    l.finger.up(250, 240);  // 150 units in 300 ms: 10 units a frame, from the release's frame on
    // The release may already have moved the group within its own frame. That step has to be
    // counted, or the total would be one short.
    int steps = l.groupX() != released ? 1 : 0;
    double last = l.groupX();
    while (l.items().isFlinging()) {
        l.frames(1);
        if (l.groupX() != last) ++steps;
        last = l.groupX();
        // A bound for a fling that does not end; without it the loop could run for ever.
        ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(steps, 38);
    // The steps are 10, 9, 8.1 and so on, a geometric series whose first 38 terms add up to 100 *
    // (1 - 0.9^38). The last step is about 0.2 units.
    EXPECT_NEAR(l.groupX() - released, 100 * (1 - std::pow(0.9, 38)), 1e-9);
    EXPECT_NEAR(l.groupX() - released, 98.2, 0.05);
}

TEST(ScrollList, AFlingOfAListWithinItsBordersStopsAtOnceAndOneAtABorderRestsThere) {
    List inside({.numItems = 2, .disableFocus = true, .disableLazy = true, .leftBorder = 0, .rightBorder = 320});
    // Two items are 200 units long and fit between borders 320 apart, so there is nothing to
    // scroll to and the speed is ignored.
    inside.items().startMovementWithSpeed(10, 0, 0.0, 320.0);
    const double x = inside.groupX();
    inside.frames(3);
    EXPECT_DOUBLE_EQ(inside.groupX(), x);
    EXPECT_FALSE(inside.items().isFlinging());

    List wide({.numItems = 30, .initialFocus = 2, .disableFocus = true, .disableLazy = true, .leftBorder = 0, .rightBorder = 320});
    wide.items().startMovementWithSpeed(10, 0, 0.0, 320.0);
    // Sixty frames are more than the 38 steps a fling of this speed takes without a border, so the
    // list is at rest when its edge is checked.
    wide.frames(60);
    EXPECT_DOUBLE_EQ(wide.items().contentBounds().xMin, 0) << "the near edge rests on its border";
}

TEST(ScrollList, ALazyListBuildsFromItsInitialFocusAndLoadsTheWayToAnIndex) {
    List l({.numItems = 50, .initialFocus = 20});
    ASSERT_FALSE(l.built.empty());
    EXPECT_EQ(l.built.front(), 20);
    EXPECT_TRUE(l.items().lazy());
    EXPECT_EQ(l.focused(), 20);
    // Every item between the loaded ones and the index, in turn.
    l.list->focusOnItem(50.0);
    // The lowest loaded index plus the count less one is the highest loaded index, as the loaded
    // items form one unbroken run.
    EXPECT_EQ(l.items().lowestItemLoaded() + l.items().numItemsLoaded() - 1, 50);
    EXPECT_DOUBLE_EQ(l.screenX(50), 160);
    l.list->focusOnItem(1.0);
    EXPECT_EQ(l.items().lowestItemLoaded(), 1);
    // Fifty builds for fifty items: going first to the end and then to the start builds none of
    // them twice.
    EXPECT_EQ(l.built.size(), 50u);
    EXPECT_DOUBLE_EQ(l.screenX(1), 160);
    // Loading ends for good.
    EXPECT_FALSE(l.items().lazyLoad(1000, 0));
    EXPECT_FALSE(l.items().lazy());
}

TEST(ScrollList, ADragLoadsTheItemsItIsAboutToShow) {
    List l({.numItems = 50});
    const double loaded = l.items().numItemsLoaded();
    l.finger.down(300, 240);
    // Fifteen moves of 20 units carry the list 300 units to the left, with the finger down all the
    // time, so the loading happens during the drag and not on release.
    for (int x = 280; x >= 0; x -= 20) l.finger.move(x, 240);
    EXPECT_GT(l.items().numItemsLoaded(), loaded);
    // The far edge stays beyond the screen's.
    EXPECT_GT(l.items().contentBounds().xMax, 320);
    l.finger.up(0, 240);
}

TEST(ScrollList, RemovingTheFocusedItemGivesTheFocusToTheNearestWithoutALostEvent) {
    List l({.numItems = 5, .disableLazy = true});
    l.list->focusOnItem(3.0);
    l.events.clear();
    l.list->removeItemFromList(3, 1);
    // The removed item hears nothing, as it is no longer in the list; only the item that takes
    // over is told.
    EXPECT_EQ(l.events, (std::vector<std::string>{"got 4"})) << "the nearest takes the focus";
    EXPECT_EQ(l.focused(), 4);
    EXPECT_EQ(l.list->getItems().size(), 4u);
    // The item built as 4 now has place 3. The byIndex map still finds it under 4.
    EXPECT_EQ(l.items().indexOf(*l.byIndex[4])->first, 3) << "the later items are numbered one lower";
    l.frames(7);
    EXPECT_DOUBLE_EQ(l.screenX(4), 160);
    // The stored positions must shrink along with the items, or later lookups by place would be
    // off by one.
    EXPECT_EQ(l.items().itemsXPositions().size(), 4u);
    l.list->removeItemFromList(9, 1);  // no such item: nothing
    EXPECT_EQ(l.list->getItems().size(), 4u);
}

TEST(ScrollList, AnInsertedItemTakesTheFocusAtOnceAndTheLaterOnesMoveOn) {
    List l({.numItems = 4, .disableLazy = true});
    l.list->focusOnItem(2.0);
    l.events.clear();
    // Built through make so that its focus events are logged, as "got 99".
    auto extra = l.make(99, ScrollAxis::Horizontal);
    const double before3 = l.screenX(3);
    l.list->addItemToList(2, 1, extra);
    EXPECT_EQ(l.events, (std::vector<std::string>{"lost 2", "got 99"}));
    EXPECT_DOUBLE_EQ(l.screenX(99), 160) << "the new item sits on the focus point at once";
    // The order is now 1, 99, 2, 3, 4, so item 3 lies two lengths beyond the new one.
    EXPECT_DOUBLE_EQ(l.screenX(3) - l.screenX(99), 2 * kItem);
    EXPECT_DOUBLE_EQ(l.screenX(3) - before3, kItem) << "the later items moved on by the new one's length";
    EXPECT_EQ(l.items().indexOf(*l.byIndex[2])->first, 3);
    EXPECT_EQ(l.items().indexOf(*l.byIndex[4])->first, 5);
    // The vector counts from 0 while the list's own indexes count from 1, so place 2 is element 1.
    EXPECT_EQ(l.list->getItems()[1], extra);
}

TEST(ScrollList, AVerticalListStepsToTheNextItemOnAQuickFlickUpwards) {
    List l({.disableLazy = true}, ScrollAxis::Vertical);
    EXPECT_DOUBLE_EQ(l.byIndex[1]->contentBounds().yMin + kItem / 2, 240);
    l.finger.down(160, 260);
    l.finger.move(160, 240);
    // The finger goes up 30 units, which brings the later items, lying further down, towards the
    // focus point, just as a flick to the left does in a horizontal list.
    l.finger.up(160, 230);
    EXPECT_EQ(l.focused(), 2);
    l.frames(7);
    EXPECT_DOUBLE_EQ(l.byIndex[2]->contentBounds().yMin + kItem / 2, 240);
}

TEST(ScrollList, ADragThatBeginsOnAButtonInsideAnItemScrollsTheListInstead) {
    List l({.disableLazy = true});
    int released = 0, pressed = 0;
    auto button = engine::widget::Button::create(*l.t, {.x = 0, .y = 0, .width = 60, .height = 30, .shape = "rect",
                                                        .onPress = [&](const engine::widget::ButtonEvent&) { ++pressed; },
                                                        .onRelease = [&](const engine::widget::ButtonEvent&) { ++released; }});
    // A plain group without the logging handlers, so the button inside it is the one to receive
    // the touch.
    auto cell = engine::Group::create();
    cell->insert(engine::Rect::create(kItem, 60));
    cell->insert(button);
    l.list->addItemToList(2, 1, cell);  // it takes the focus, centred on the focus point
    l.frames(1);
    l.finger.down(160, 240);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(button->isPressed());
    // The same ten units as for a tap: up to there the touch stays with the button, and beyond it
    // the list takes the touch away and the button is no longer pressed.
    l.finger.move(150, 240);  // ten: the button keeps it
    EXPECT_TRUE(button->isPressed());
    const double x = l.groupX();
    l.finger.move(120, 240);
    EXPECT_FALSE(button->isPressed()) << "the list took the drag over";
    // The first ten units, which moved nothing at the time, are included once the list takes over,
    // so the content stays under the finger.
    EXPECT_DOUBLE_EQ(l.groupX(), x - 40) << "the whole way from the touch-down";
    l.finger.move(100, 240);
    EXPECT_DOUBLE_EQ(l.groupX(), x - 60);
    l.finger.up(100, 240);
    EXPECT_EQ(released, 0);
    // A tap on it is the button's.
    l.frames(10);
    // The list may have moved on after the release, so the tap aims at where the cell stands now.
    l.finger.tap(l.byIndex.empty() ? 0 : cell->contentBounds().xMin + kItem / 2, 240);
    EXPECT_EQ(released, 1);
}

TEST(ScrollList, TheWheelStepsASnappingListAndMovesAFreeOne) {
    List snap({.disableLazy = true});
    auto& wheel = snap.t->get<engine::WheelInput>();
    // A snapping list turns one notch into one item, whatever the notch measures, and then needs
    // some frames to settle on the focus point.
    wheel.wheel(160, 240, 0, -engine::WheelInput::kNotch);  // turned towards the user: later items
    snap.frames(8);
    EXPECT_EQ(snap.focused(), 2);
    EXPECT_DOUBLE_EQ(snap.screenX(2), 160);
    wheel.wheel(160, 240, 0, engine::WheelInput::kNotch);
    snap.frames(8);
    EXPECT_EQ(snap.focused(), 1);

    List free({.numItems = 30, .initialFocus = 15, .disableFocus = true, .disableLazy = true, .leftBorder = 0, .rightBorder = 320});
    const double x = free.groupX();
    free.t->get<engine::WheelInput>().wheel(160, 240, 0, -engine::WheelInput::kNotch);
    free.frames(1);
    // A free list moves by the notch's own length, with no item to snap to.
    EXPECT_DOUBLE_EQ(free.groupX(), x - engine::WheelInput::kNotch);
}

TEST(ScrollList, TheDynamicFactoriesTakeARecordOrTheOlderArgumentsAndNeedTheirInputs) {
    List l({.disableLazy = true});
    const Value module = vl::require(*l.t, std::string(vl::modules::VLScrollList.full()));
    int made = 0;
    Value callback = vl::Function([&](const vl::Args&) {
        ++made;
        // The cast to the common base type lets the Value carry the display object.
        return Value(std::static_pointer_cast<vl::Object>(engine::Rect::create(50, 50)));
    });
    Value params = Value::record({{"centerX", 100}, {"centerY", 100}, {"disableLazy", true}});
    // The older form: the number of items, the callback, an unused place, the params record and
    // the switch that disables the focus.
    const Value list = module.get("newVerticalScrollList").call({4, callback, Value(), params, true});
    EXPECT_EQ(made, 4);
    // The call writes the separate arguments and the orientation into the caller's own record, so
    // a record used for a second list would still carry them.
    EXPECT_EQ(params.get("numItems"), Value(4));
    EXPECT_EQ(params.get("orientation").get("y"), Value(1));
    EXPECT_EQ(list.get("itemsGroup").get("disableFocus"), Value(true));
    // The method is called through a dynamic value, so the list has to be passed as its first
    // argument.
    EXPECT_EQ(list.get("getItems").call({list}).asTable()->array().size(), 4u);
    EXPECT_EQ(errorOf([&] { (void)module.get("newHorizontalScrollList").call({Value::record({{"numItems", 3}})}); }),
              "Error: missing input arguments!");
    // The centre at 0, 0 and the count of 0 are accepted as given, so the error is about the index
    // and not about missing inputs. With no items, there is none to take the first focus.
    EXPECT_EQ(errorOf([&] {
                  (void)module.get("newHorizontalScrollList").call(
                      {Value::record({{"numItems", 0}, {"itemCallback", callback}, {"centerX", 0}, {"centerY", 0}})});
              }),
              " Index out of bounds");
}

}  // namespace
