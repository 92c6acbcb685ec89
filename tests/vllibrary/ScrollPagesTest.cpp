// The scroll pages with the line mosaic and the snapping controller, the birth-year picker's
// way (a vertical wheel of 80 x 24 entries, the focus point at the group's origin), on the
// virtual clock with touches through the real touch path: the layout of lines, pages made only
// in the window, the rubber band, coasting and the snap's time, focusOnItem, the focus offsets,
// a position set before the start, the deprecated index and swallowed touches during a snap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicSnapScroll.hpp"
#include "vllibrary/VLWidget/ScrollPages/Models/LineMosaic.hpp"
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

namespace {

using testing_support::errorOf;
using vl::LineMosaic;
using vl::LineMosaicSnapScroll;
using vl::PageBuilder;

constexpr double kX = 120, kY = 240;  // the focus point on screen

struct Wheel {
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<vl::ScrollPages> pages;
    // Counts builder calls, so a page that leaves the window and is built again counts twice.
    int made = 0;

    explicit Wheel(int entries, LineMosaicSnapScroll::Config controller = {}, double width = 80) {
        t->get<engine::Console>().capture();
        // A scrollSize of 0 means the test gave none. The touch area's offset below is set
        // regardless of what the test passed.
        if (controller.scrollSize == 0) controller.scrollSize = 120;
        controller.touchAreaOffsetY = -57;
        // The window reaches to both sides of the focus point at 0, from 60 units before it to 70
        // after, so neighbours of the focused entry exist too.
        vl::LineMosaicConfig model{.limitedCoord = "x", .scrollableCoord = "y", .maxLimitedSize = 80,
                                   .maxScrollableSize = 70, .minScrollableSize = -60};
        pages = vl::ScrollPages::create(*t, {.model = [model](const vl::ScrollPagesPtr& p) { return LineMosaic::create(p, model); },
                                             .controller = [controller](const vl::ScrollPagesPtr& p) {
                                                 return LineMosaicSnapScroll::create(p, controller);
                                             }});
        for (int i = 0; i < entries; ++i) this->model().insertBuilder(builder(width, 24));
        pages->setPosition(kX, kY);
        t->get<engine::Display>().stage()->insert(pages);
    }
    // The width is free so that a test can put several pages on one line of 80.
    vl::PageBuilderPtr builder(double w, double h) {
        return std::make_shared<PageBuilder>(PageBuilder::Size{w, h}, [this, w, h](const vl::PageBuilderPtr&) {
            ++made;
            return engine::Rect::create(w, h);
        });
    }
    LineMosaic& model() { return *std::dynamic_pointer_cast<LineMosaic>(pages->model()); }
    LineMosaicSnapScroll& controller() { return *std::dynamic_pointer_cast<LineMosaicSnapScroll>(pages->controller()); }
    double offset() { return pages->content()->y(); }
    // Pages are the content's children, so this counts the ones that exist now, unlike `made`,
    // which does not go down.
    std::size_t pagesShown() { return pages->content()->numChildren(); }
    void frames(int n) { t->runtime().advanceFrames(n); }
    // Starts, and lets the first snap end.
    void settle() {
        pages->gameObject_start();
        // 60 frames are about a second, longer than the longest snap of 800 ms.
        frames(60);
    }
};

TEST(ScrollPages, BuildersFillLinesAcrossAndLinesFollowEachOtherAlong) {
    Wheel w(3);
    std::vector<double> centres;
    for (const auto& line : w.model().lines()) centres.push_back(line.scrollCoord);
    // Each line is 24 long and its coordinate is its centre: 12, then 24 further for each one.
    EXPECT_EQ(centres, (std::vector<double>{12, 36, 60}));
    EXPECT_DOUBLE_EQ(w.model().totalScrollableSize(), 72);

    Wheel halves(0);
    // Two widths of 40 fill the 80 of a line exactly, so they share it, and the third page, 80
    // wide, opens a second line.
    halves.model().insertBuilder(halves.builder(40, 24));
    halves.model().insertBuilder(halves.builder(40, 30));  // the line grows to 30, its near edge stays
    halves.model().insertBuilder(halves.builder(80, 24));
    const auto& lines = halves.model().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].scrollSize, 30);
    EXPECT_DOUBLE_EQ(lines[0].scrollCoord, 15);
    // The second line starts where the grown first one ends, at 30, and its centre is half of 24
    // further.
    EXPECT_DOUBLE_EQ(lines[1].scrollCoord, 30 + 12);
    EXPECT_DOUBLE_EQ(halves.model().builders()[0]->limitedCoord, 20);
    EXPECT_DOUBLE_EQ(halves.model().builders()[1]->limitedCoord, 60);
}

TEST(ScrollPages, OnlyThePagesOfLinesInTheWindowExistAndTheyComeAndGoWithTheScroll) {
    Wheel w(100);
    EXPECT_EQ(w.made, 0) << "nothing before the start";
    w.settle();
    // With entry 1 centred on the focus point, the lines start at -12, 12, 36 and 60; the next
    // would start at 84, beyond 70.
    EXPECT_EQ(w.pagesShown(), 4u) << "the lines over -60 .. 70 with entry 1 on the focus point";
    EXPECT_DOUBLE_EQ(w.offset(), -12) << "entry 1 on the focus point";
    // 1212 is the centre of entry 51, which is builders()[50] because the vector counts from 0.
    w.controller().setScrollPosition(24 * 50 + 12);
    EXPECT_LE(w.pagesShown(), 7u);
    EXPECT_TRUE(w.model().pageOf(*w.model().builders()[50]));
    EXPECT_FALSE(w.model().pageOf(*w.model().builders()[0]));
    // The jump must not build the fifty entries in between: 4 pages at the start and at most 7 at
    // the new place stay well below 14.
    EXPECT_LE(w.made, 14);
}

TEST(ScrollPages, ADragPastTheFirstPageRubberBandsAndSnapsBack) {
    Wheel w(20);
    w.settle();
    w.finger.down(kX + 40, kY);
    w.finger.move(kX + 40, kY + 25);
    w.finger.move(kX + 40, kY + 50);  // 50 down from -12: 38 past the bound 0
    // Past the bound the content moves by twice the root of the excess: 38 units of pull show as
    // about 12.3.
    EXPECT_NEAR(w.offset(), 2 * std::sqrt(38.0), 1e-9);
    w.finger.up(kX + 40, kY + 50);
    w.frames(2);
    EXPECT_TRUE(w.controller().snappingContent());
    // The way back is about 24 units, which at 0.5 ms a unit would take 12 ms, so the shortest
    // snap time applies.
    w.frames(12);  // 200 ms
    EXPECT_DOUBLE_EQ(w.offset(), -12);
    EXPECT_FALSE(w.controller().snappingContent());
    EXPECT_EQ(w.controller().getFocusedIndex(), 1);
}

TEST(ScrollPages, AFlickCoastsWithADecayingSpeedAndSnapsToThePageUnderTheFocusPoint) {
    // Forty entries are 960 units. The drag's 120 and a coast of at most 30 * 0.92 / 0.08 = 345
    // end well before the last one, so no bound disturbs the speeds.
    Wheel w(40);
    w.settle();
    w.finger.down(kX + 40, kY + 40);
    for (int i = 1; i <= 4; ++i) w.finger.move(kX + 40, kY + 40 - 30 * i);  // 30 up a frame
    w.finger.up(kX + 40, kY - 80);
    std::vector<double> speeds;
    // The speed is sampled after every frame, including the one in which the snap begins, so the
    // list ends with the speed set to 0.
    while (!w.controller().snappingContent()) {
        w.frames(1);
        speeds.push_back(w.controller().vel());
        ASSERT_LT(speeds.size(), 200u);
    }
    ASSERT_GT(speeds.size(), 3u);
    // The release's frame coasted once already.
    EXPECT_DOUBLE_EQ(speeds[0], -30 * 0.92 * 0.92);
    EXPECT_DOUBLE_EQ(speeds[1], -30 * 0.92 * 0.92 * 0.92);
    // Finds the last speed that is not 0. Starting at 1 keeps `last - 1` a valid index for the
    // check on the speed before it.
    std::size_t last = 1;
    while (last + 1 < speeds.size() && speeds[last + 1] != 0) ++last;
    ASSERT_LT(last + 1, speeds.size());
    // With a factor of 0.92 a frame, 30 falls to about 1.62 after 35 steps and to about 1.49 after
    // 36, the first value not above 1.6.
    EXPECT_LE(std::fabs(speeds[last]), 1.6) << "at most the stop speed, so the next is 0";
    EXPECT_GT(std::fabs(speeds[last - 1]), 1.6);
    // The snap: the page under the focus point, 200 to 800 ms at 0.5 ms a unit.
    const double from = w.offset();
    const double index = w.controller().getFocusedIndex();
    const double centre = w.controller().getPositionOfBuilderInModel(index).scrollCoord;
    // Half of a 24-unit page: a page further away than this would not be the one under the focus
    // point.
    EXPECT_LE(std::fabs(-centre - from), 12);
    const int frames = static_cast<int>(std::ceil(200 / engine::Runtime::kFrameMs));
    w.frames(frames + 1);
    EXPECT_DOUBLE_EQ(w.offset(), -centre);
}

TEST(ScrollPages, FocusOnItemIsHeldToTheListIgnoresTheCurrentIndexAndWaitsOutASnap) {
    Wheel w(10);
    w.settle();
    w.controller().focusOnItem(50);
    EXPECT_EQ(w.controller().getFocusedIndex(), 10);
    // The snap is under way as soon as the call returns, with no frame in between, which is why
    // the next call already finds it running.
    EXPECT_TRUE(w.controller().snappingContent());
    w.controller().focusOnItem(2);  // during a snap: ignored
    EXPECT_EQ(w.controller().getFocusedIndex(), 10);
    // 216 units: 108 ms, held to 200.
    w.frames(13);
    EXPECT_DOUBLE_EQ(w.offset(), -(24 * 9 + 12));
    w.controller().focusOnItem(10);
    EXPECT_FALSE(w.controller().snappingContent()) << "the current index does nothing";
    // Touches during a snap are swallowed.
    w.controller().focusOnItem(9);
    w.finger.drag(kX + 40, kY, kX + 40, kY + 60, 3);
    // 13 frames are just over 200 ms, so the snap to entry 9 has ended and a drag that had counted
    // would show in the offset.
    w.frames(13);
    EXPECT_DOUBLE_EQ(w.offset(), -(24 * 8 + 12));
}

TEST(ScrollPages, WithFocusOffsetsTheFocusNeverRestsOnTheFirstOrTheLastPage) {
    Wheel w(6, {.leftFocusOffset = 1, .rightFocusOffset = 1});
    w.settle();
    // One page is kept free at each end, so of six entries the focus may rest on 2 to 5, and the
    // first snap goes to 2 by itself.
    EXPECT_EQ(w.controller().getFocusedIndex(), 2);
    w.controller().focusOnItem(6);
    EXPECT_EQ(w.controller().getFocusedIndex(), 5);
    w.frames(60);
    EXPECT_DOUBLE_EQ(w.offset(), -(24 * 4 + 12));
    // Constructing the Wheel is enough to raise the error; the pages are not started.
    EXPECT_EQ(errorOf([&] { Wheel bad(3, {.leftFocusOffset = 1, .rightFocusOffset = 2}); }),
              "LineMosaicSnapScroll :: Error known issue when leftFocusOffset and rightFocusOffset are different");
}

TEST(ScrollPages, APositionSetBeforeTheStartIsAppliedByTheStart) {
    Wheel w(30);
    w.controller().setScrollPosition(24 * 7 + 12);
    EXPECT_DOUBLE_EQ(w.offset(), 0) << "nothing moves while dead";
    w.pages->gameObject_start();
    // The start itself applies the kept position, before a frame has run: 24 * 7 + 12 = 180, the
    // centre of entry 8.
    EXPECT_DOUBLE_EQ(w.offset(), -(24 * 7 + 12));
    w.frames(30);
    EXPECT_EQ(w.controller().getFocusedIndex(), 8);
    EXPECT_FALSE(w.controller().snappingContent()) << "already on a page centre";
    // Stopping ends the listening: a drag moves nothing.
    w.pages->gameObject_stop();
    w.finger.drag(kX + 40, kY, kX + 40, kY + 60, 3);
    EXPECT_DOUBLE_EQ(w.offset(), -(24 * 7 + 12));
}

TEST(ScrollPages, TheDeprecatedIndexWarnsEachTimeAndTheDefaultOrderAppends) {
    Wheel w(4);
    auto outsider = w.builder(80, 24);
    // Four entries are present, so a builder added in the default order would become the fifth.
    EXPECT_DOUBLE_EQ(w.model().indexOfBuilder(*outsider), 5);
    EXPECT_DOUBLE_EQ(w.model().indexOfBuilder(*w.model().builders()[1]), 5) << "the search position, not the builder's";
    // The constructor's capture() is what makes the console's lines readable here.
    const auto lines = w.t->get<engine::Console>().lines();
    int warnings = 0;
    for (const auto& line : lines)
        warnings += line == "WARNING :: LineMosaic :: indexOfBuilder :: This function is deprecated. Use getBuilderIndex instead";
    EXPECT_EQ(warnings, 2);
    // Indices count from 1, so builders()[2] is entry 3; a builder not in the list gives an empty
    // result.
    EXPECT_EQ(w.model().getBuilderIndex(*w.model().builders()[2]), 3);
    EXPECT_FALSE(w.model().getBuilderIndex(*outsider));
    w.model().removeBuilder(9);  // nothing there
    EXPECT_EQ(w.model().builders().size(), 4u);
    // The position is a content offset: -1000 lies far beyond the last page and is held to 4,
    // while 50 lies before the first and is held to 1. The unclamped form gives nothing for the
    // latter.
    EXPECT_EQ(w.model().getBuilderIndexForPositionClamped(-1000), 4);
    EXPECT_EQ(w.model().getBuilderIndexForPositionClamped(50), 1);
    EXPECT_FALSE(w.model().getBuilderIndexForPosition(50));
}

}  // namespace
