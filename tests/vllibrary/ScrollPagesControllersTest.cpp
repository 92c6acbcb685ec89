// The scroll pages' free and paging controllers over the line mosaic (a column of 80-unit-wide
// pages, one a line, the scroll pages' origin on screen at (kX, kY)), on the virtual clock with
// touches through the real touch path: the free controller's hard bounds, its coasting stopped
// by a touch on a page's object, the wheel and the counted page tweens; the paging controller's
// 50-unit threshold at both ends, focusOnItem's one animation with touches swallowed, the
// snap's time, setScrollEnabled and the dynamic faces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "tests/support/Finger.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicScroll.hpp"
#include "vllibrary/VLWidget/ScrollPages/Controllers/LineSnapScroll.hpp"
#include "vllibrary/VLWidget/ScrollPages/Models/LineMosaic.hpp"
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

namespace {

using vl::LineMosaic;
using vl::LineMosaicScroll;
using vl::LineSnapScroll;
using vl::Value;

constexpr double kX = 100, kY = 100;  // the scroll pages' origin on screen

// A column of pages `pageHeight` tall; the viewport is `scrollSize` long from the origin.
template <class Controller>
struct Column {
    // The app comes first because the finger is built from it, and since members are destroyed in
    // reverse order it also outlives the pages and the finger.
    testing_support::TestApp t;
    testing_support::Finger finger{*t};
    std::shared_ptr<vl::ScrollPages> pages;
    // Every page a builder has returned, in the order made. It shares ownership, so a rect stays
    // reachable here even after the mosaic has dropped it, and a page built again is added again.
    std::vector<std::shared_ptr<engine::Rect>> made;

    Column(int entries, double pageHeight, typename Controller::Config config) {
        t->get<engine::Console>().capture();
        // The mosaic's window runs from 0 to the controller's own scrollSize, so the range in
        // which pages exist matches the viewport the controller scrolls.
        vl::LineMosaicConfig model{.limitedCoord = "x", .scrollableCoord = "y", .maxLimitedSize = 80,
                                   .maxScrollableSize = config.scrollSize, .minScrollableSize = 0};
        pages = vl::ScrollPages::create(*t, {.model = [model](const vl::ScrollPagesPtr& p) { return LineMosaic::create(p, model); },
                                             .controller = [config](const vl::ScrollPagesPtr& p) {
                                                 return Controller::create(p, config);
                                             }});
        // Entries go in before the start. No start happens here: each test calls gameObject_start
        // itself, and reads `made` after that.
        for (int i = 0; i < entries; ++i) this->model().insertBuilder(builder(pageHeight));
        pages->setPosition(kX, kY);
        t->get<engine::Display>().stage()->insert(pages);
    }
    vl::PageBuilderPtr builder(double h) {
        // A width of 80 fills maxLimitedSize, so a second page cannot share the line. The callback
        // keeps `this`, so the Column has to stay where it is while its builders are in use.
        return std::make_shared<vl::PageBuilder>(vl::PageBuilder::Size{80, h}, [this, h](const vl::PageBuilderPtr&) {
            auto page = engine::Rect::create(80, h);
            made.push_back(page);
            return page;
        });
    }
    // The cast result is dereferenced unchecked, which holds because the constructor's factories
    // install exactly these two types.
    LineMosaic& model() { return *std::dynamic_pointer_cast<LineMosaic>(pages->model()); }
    Controller& controller() { return *std::dynamic_pointer_cast<Controller>(pages->controller()); }
    // The content's place relative to the pages' origin: 0 shows the start of the first page, and
    // scrolling towards later pages makes it negative.
    double offset() { return pages->content()->y(); }
    void frames(int n) { t->runtime().advanceFrames(n); }
};

using Free = Column<LineMosaicScroll>;
using Paging = Column<LineSnapScroll>;

// ---- the free controller ----

TEST(LineMosaicScroll, TheContentStaysBetweenItsBoundsAndAFlickStopsDeadAtOne) {
    Free c(10, 50, {.scrollSize = 200});  // 500 units of pages
    c.pages->gameObject_start();
    // The far bound is the viewport less the pages: 200 - 10 * 50 = -300.
    EXPECT_DOUBLE_EQ(c.controller().minOffset(), -300);
    // A hard flick towards the far end: 60 units up a frame.
    c.finger.down(kX + 40, kY + 190);
    for (int i = 1; i <= 3; ++i) c.finger.move(kX + 40, kY + 190 - 60 * i);
    c.finger.up(kX + 40, kY + 10);
    double lowest = 0;
    // Stepping a single frame at a time lets `lowest` catch an overshoot that a later frame would
    // have corrected.
    for (int i = 0; i < 120; ++i) {
        c.frames(1);
        lowest = std::min(lowest, c.offset());
    }
    EXPECT_DOUBLE_EQ(lowest, -300) << "never past the bound";
    EXPECT_DOUBLE_EQ(c.offset(), -300) << "no rubber band, no bounce back";
    // And back up to the other bound: a drag far past it holds at 0.
    c.finger.drag(kX + 40, kY + 10, kX + 40, kY + 190, 6);
    // One drag covers 180 units, so from -300 it takes two: together 360, which would end 60 past
    // the near bound if nothing held it.
    c.finger.drag(kX + 40, kY + 10, kX + 40, kY + 190, 6);
    c.frames(60);
    EXPECT_DOUBLE_EQ(c.offset(), 0);

    // Content shorter than the viewport never moves.
    Free short_(3, 50, {.scrollSize = 200});
    short_.pages->gameObject_start();
    short_.finger.drag(kX + 40, kY + 150, kX + 40, kY + 20, 5);
    short_.frames(30);
    EXPECT_DOUBLE_EQ(short_.offset(), 0);
}

TEST(LineMosaicScroll, ATouchOnAPageObjectStopsTheCoastingAtOnce) {
    // Twenty pages make 1000 units and put the far bound at -800, far enough away that the touch,
    // and not the bound, is what ends the coasting.
    Free c(20, 50, {.scrollSize = 200});
    c.pages->gameObject_start();
    // A button on the first page, listening through the controller's listener.
    int presses = 0;
    auto button = engine::Rect::create(60, 30);
    // The button becomes a sibling of the page's rect, so it moves with it. (40, 25) is the middle
    // of the first 80 x 50 page.
    c.made.front()->parent()->insert(button);
    button->setPosition(40, 25);
    (void)button->on<engine::TouchEvent>(c.controller().newTouchListenerForObjects([&](const engine::TouchEvent& e) {
        // Counts the beginning of a touch and ignores its later phases, so one press adds one.
        presses += e.phase == engine::TouchPhase::Began;
        return true;
    }));
    // The flick starts at 190, on the fourth page, while the button covers 10 to 40. The press
    // count is therefore still 0 when the second finger comes.
    c.finger.down(kX + 40, kY + 190);
    for (int i = 1; i <= 3; ++i) c.finger.move(kX + 40, kY + 190 - 20 * i);
    c.finger.up(kX + 40, kY + 130);
    c.frames(3);
    // Without this check the test could pass on content that had already come to rest by itself.
    ASSERT_LT(c.controller().vel(), -1.6) << "coasting";
    // The button coasts along with its page: touch it where it is now.
    const engine::Point at = button->localToContent(0, 0);
    // A second finger with its own id, so its touch is distinct from the one that flicked.
    testing_support::Finger other(*c.t, 2);
    // The finger goes down and is not lifted, which shows that the beginning of the touch is
    // enough to stop the content.
    other.down(at.x, at.y);
    EXPECT_EQ(presses, 1);
    // Read after the touch, so movement up to that moment does not count; the ten frames that
    // follow must add nothing.
    const double stopped = c.offset();
    c.frames(10);
    EXPECT_DOUBLE_EQ(c.offset(), stopped);
    EXPECT_DOUBLE_EQ(c.controller().vel(), 0);
}

TEST(LineMosaicScroll, TheWheelMovesByTheTurnAndTheNearEdgeIsThePagesPosition) {
    Free c(10, 50, {.scrollSize = 200});
    c.pages->gameObject_start();
    // A negative turn moves the content towards the later pages, by the same number of units as
    // the turn.
    c.t->get<engine::WheelInput>().wheel(kX + 40, kY + 100, 0, -engine::WheelInput::kNotch);
    c.frames(1);
    EXPECT_DOUBLE_EQ(c.offset(), -engine::WheelInput::kNotch);
    // Twenty more turns arrive before the next frame. Their sum passes the far bound and is held
    // to -300.
    for (int i = 0; i < 20; ++i) c.t->get<engine::WheelInput>().wheel(kX + 40, kY + 100, 0, -engine::WheelInput::kNotch);
    c.frames(1);
    EXPECT_DOUBLE_EQ(c.offset(), -300);
    // Two pages of 50 come before page 3, so its near edge is at 100; its centre would be 125.
    // Across the line the value is the centre, 80 / 2 = 40.
    EXPECT_DOUBLE_EQ(c.controller().getPositionOfBuilderInModel(3).scrollCoord, 100);
    EXPECT_DOUBLE_EQ(c.controller().getPositionOfBuilderInModel(3).limitedCoord, 40);
}

TEST(LineMosaicScroll, CancelledPageTweensReportOnceAllStartedOnesAreCancelled) {
    Free c(3, 50, {.scrollSize = 200});
    c.pages->gameObject_start();
    // Moves each page 100 units aside so that its tween has a way to go. All three exist, as 150
    // units of pages fit in the 200-unit window.
    for (const auto& page : c.made) page->translate(100, 0);  // off their places
    int started = 0, cancelled = 0, all = 0;
    c.controller().transitionAllPagesToTargetPosition(
        {.transitionTime = 500,
         .onStartPageTransition = [&](const engine::DisplayObjectPtr&) { ++started; },
         .onCancelPageTransition = [&](const engine::DisplayObjectPtr&) { ++cancelled; },
         .onCancel = [&] { ++all; }});
    // Three frames are about 50 of the 500 ms, so the tweens have started and none has finished
    // when the stop comes.
    c.frames(3);
    EXPECT_EQ(started, 3);
    c.pages->gameObject_stop();  // cancels the controller's tweens
    EXPECT_EQ(cancelled, 3);
    // The overall callback runs once for the whole transition, where the page callback runs once
    // for each of the three pages.
    EXPECT_EQ(all, 1);
}

// ---- the paging controller ----

TEST(LineSnapScroll, ADragOfFiftyUnitsStaysAndOfFiftyOneTurnsThePageHeldAtTheEnds) {
    // Pages are as long as the viewport, so page n rests at an offset of -100 * (n - 1).
    Paging c(4, 100, {.scrollSize = 100});
    c.pages->gameObject_start();
    EXPECT_DOUBLE_EQ(c.offset(), 0) << "page 1's near edge on the origin";
    c.finger.drag(kX + 40, kY + 80, kX + 40, kY + 30, 5);  // 50 towards the near end
    // Read straight after the release, before the frames in which the snap takes the content back.
    EXPECT_DOUBLE_EQ(c.offset(), -50) << "the content follows the finger";
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 1);
    EXPECT_DOUBLE_EQ(c.offset(), 0);
    // 51 units pass the threshold that 50 only reached, so the snap goes on to page 2 instead of
    // back to page 1.
    c.finger.drag(kX + 40, kY + 80, kX + 40, kY + 29, 3);  // 51
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 2);
    EXPECT_DOUBLE_EQ(c.offset(), -100);
    // Backwards past the first page: page 1, never 0.
    c.finger.drag(kX + 40, kY + 20, kX + 40, kY + 90, 3);
    c.frames(60);
    // The first of these 70-unit drags turns page 2 back to page 1; the second, from page 1, also
    // passes the threshold but has no page to turn to.
    c.finger.drag(kX + 40, kY + 20, kX + 40, kY + 90, 3);
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 1);
    EXPECT_DOUBLE_EQ(c.offset(), 0);
    // At the last page a further drag comes back to it.
    c.controller().focusOnItem(9);
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 4);
    c.finger.drag(kX + 40, kY + 90, kX + 40, kY + 10, 4);
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 4);
    EXPECT_DOUBLE_EQ(c.offset(), -300);
}

TEST(LineSnapScroll, FocusOnItemMovesInOneAnimationAndSwallowsTouchesUntilItEnds) {
    Paging c(5, 100, {.scrollSize = 100});
    c.pages->gameObject_start();
    // The call only notes that a snap is needed; the animation begins in the next frame step, so
    // the two checks around that frame see different states.
    c.controller().focusOnItem(3);
    EXPECT_TRUE(c.controller().needsSnap());
    c.frames(1);  // the frame step snaps
    EXPECT_TRUE(c.controller().snapping());
    // The lock is an extra child of the touch group: two children while it is held, one after the
    // snap.
    EXPECT_TRUE(c.controller().touchGroup()->numChildren() == 2) << "the touch group carries its lock";
    // 200 units: 100 ms, held to 200 ms (12 frames); a drag meanwhile moves nothing.
    c.finger.drag(kX + 40, kY + 90, kX + 40, kY + 10, 4);
    std::vector<double> offsets;
    while (c.controller().snapping()) {
        c.frames(1);
        offsets.push_back(c.offset());
        // Ends the test if the snap fails to finish, as the loop would otherwise run forever.
        ASSERT_LT(offsets.size(), 30u);
    }
    EXPECT_DOUBLE_EQ(c.offset(), -200);
    EXPECT_EQ(c.controller().focusedIndex(), 3);
    for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_LE(offsets[i], offsets[i - 1]) << "one move, no detour";
    EXPECT_EQ(c.controller().touchGroup()->numChildren(), 1u) << "unlocked";
    // Touches count again.
    c.finger.drag(kX + 40, kY + 90, kX + 40, kY + 20, 3);
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 4);
}

TEST(LineSnapScroll, ASnapLastsHalfAMillisecondAUnitWithinTwoAndEightHundred) {
    Paging c(20, 100, {.scrollSize = 100});
    c.pages->gameObject_start();
    // (page, ms): 200 units held to 200 ms, 1900 units held to 800 ms, 1000 units 500 ms.
    for (auto [page, ms] : {std::pair{3.0, 200.0}, std::pair{1.0, 200.0}, std::pair{20.0, 800.0}, std::pair{10.0, 500.0}}) {
        c.controller().focusOnItem(page);
        // This frame starts the snap and is left out of the count below, one reason for the
        // tolerance of 1.5 frames. 500 ms is about 30 frames.
        c.frames(1);
        ASSERT_TRUE(c.controller().snapping());
        int frames = 0;
        while (c.controller().snapping()) {
            c.frames(1);
            ASSERT_LT(++frames, 100);
        }
        EXPECT_NEAR(frames, ms / engine::Runtime::kFrameMs, 1.5) << "to page " << page;
        EXPECT_DOUBLE_EQ(c.offset(), -100 * (page - 1));
    }
}

TEST(LineSnapScroll, WithScrollingDisabledDragsDoNothing) {
    Paging c(4, 100, {.scrollSize = 100});
    c.pages->gameObject_start();
    c.controller().setScrollEnabled(false);
    c.finger.drag(kX + 40, kY + 90, kX + 40, kY + 10, 4);
    c.frames(60);
    EXPECT_DOUBLE_EQ(c.offset(), 0);
    EXPECT_EQ(c.controller().focusedIndex(), 1);
    c.controller().setScrollEnabled(true);
    // The same 80-unit drag as before turns the page now, so it was the disabled state that held
    // it back earlier.
    c.finger.drag(kX + 40, kY + 90, kX + 40, kY + 10, 4);
    c.frames(60);
    EXPECT_EQ(c.controller().focusedIndex(), 2);
}

TEST(ScrollPagesControllers, TheModulesMakeTheControllersFromRecords) {
    testing_support::TestApp t;
    const Value pagesModule = vl::require(*t, vl::modules::VLWidget::ScrollPages::ScrollPages);
    std::vector<double> heard;
    for (auto controller : {vl::modules::VLWidget::ScrollPages::Controllers::LineMosaicScroll,
                            vl::modules::VLWidget::ScrollPages::Controllers::LineSnapScroll}) {
        // The record names each module beside its own config; `new` builds the model and the
        // controller from these, with no C++ factory involved.
        const Value config = Value::record(
            {{"Model", vl::require(*t, vl::modules::VLWidget::ScrollPages::Models::LineMosaic)},
             {"modelConfig", Value::record({{"limitedCoord", "x"}, {"scrollableCoord", "y"}, {"maxLimitedSize", 80},
                                            {"maxScrollableSize", 100}, {"minScrollableSize", 0}})},
             {"Controller", vl::require(*t, controller)},
             {"controllerConfig", Value::record({{"scrollSize", 100},
                                                 {"onEnterFrame", vl::Function([&](const vl::Args& args) {
                                                      // Both controllers append to the same list.
                                                      heard.push_back(args.at(1).get("totalPosition").asNumber());
                                                      return Value();
                                                  })}})}});
        const Value pages = pagesModule.get("new").call({config});
        // The typed pointer and the script value refer to one object, so builders added through
        // the first are seen by calls made through the second.
        const auto typed = vl::objectOf<vl::ScrollPages>(pages);
        ASSERT_TRUE(typed);
        auto& model = *std::dynamic_pointer_cast<LineMosaic>(typed->model());
        for (int i = 0; i < 3; ++i)
            model.insertBuilder(std::make_shared<vl::PageBuilder>(vl::PageBuilder::Size{80, 100}, [](const vl::PageBuilderPtr&) {
                return engine::Rect::create(80, 100);
            }));
        t->get<engine::Display>().stage()->insert(typed);
        typed->gameObject_start();
        const Value c = pages.get("controller");
        EXPECT_FALSE(c.get("touchArea").isNil());
        if (controller == vl::modules::VLWidget::ScrollPages::Controllers::LineMosaicScroll) {
            // 150 lies within the scrollable 0 to 200, so it comes back unchanged. Positions count
            // up along the list, while the content's offset goes down.
            c.get("setScrollPosition").call({c, Value(150)});
            EXPECT_EQ(c.get("getScrollPosition").call({c}), Value(150));
        } else {
            c.get("focusOnItem").call({c, Value(2)});
            // 100 units would take 50 ms and are held to 200, about 12 frames, so 30 leave room
            // for the snap to start and end.
            t->runtime().advanceFrames(30);
            EXPECT_EQ(c.get("focusedIndex"), Value(2));
        }
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 200) << "300 units of pages over a 100-unit viewport";
}

}  // namespace
