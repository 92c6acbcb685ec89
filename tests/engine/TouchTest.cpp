// Touch delivery through the display tree: hit order, consumption, hidden and hit-testable
// objects, focus per touch and for every touch, multitouch, taps, the runtime-wide listener,
// removal while a touch travels, and synthetic copies.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchInput.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

// One TestApp with its stage and touch input, plus a log that the tests compare as a whole.
// Members are built in the order they are declared, so t has to stay first: stage and input are
// both fetched from it.
struct TouchFixture : ::testing::Test {
    TestApp t;
    StagePtr stage = t->get<Display>().stage();
    TouchInput& input = t->get<TouchInput>();
    std::vector<std::string> log;

    // A square of `size` centred at (x, y) on the stage that logs "name:phase" and consumes
    // when `consume` is true.
    std::shared_ptr<Rect> square(const std::string& name, double x, double y, double size = 100, bool consume = false,
                                 Group* parent = nullptr) {
        // The position is the centre, so a size of 100 at (100, 100) covers 50 to 150 on both
        // axes. A later sibling lies above an earlier one, so the order of the square() calls in a
        // test is its stacking order.
        auto r = Rect::create(size, size);
        r->setPosition(x, y);
        (parent ? parent : stage.get())->insert(r);
        listen(r, name, consume);
        return r;
    }
    // The listener outlives this call, so name and consume are captured by value and only log is
    // reached through the fixture. Another addEventListener on the same object adds to this one
    // and does not replace it, which several tests rely on.
    void listen(const DisplayObjectPtr& obj, const std::string& name, bool consume) {
        (void)obj->addEventListener("touch", [this, name, consume](const vl::Value& e) {
            log.push_back(name + ":" + e.get("phase").asString());
            return consume;
        });
    }
    // Touches fed to input reach the listeners when the runtime advances, so a test feeds its
    // phases, calls this and only then reads the log.
    void frame() { t->runtime().advanceFrames(1); }
    // Both phases are fed before the one frame, which then delivers them in order.
    void tap(TouchId id, double x, double y) {
        input.touchBegan(id, x, y);
        input.touchEnded(id, x, y);
        frame();
    }
};

// Each phase finishes its whole trip before the next begins: the five began entries come before
// the first ended. Within the group the child inserted last hears first, and the group comes after
// its children but before bottom, which lies under it.
TEST_F(TouchFixture, TopMostFirstGroupsAfterTheirChildrenUntilConsumed) {
    auto bottom = square("bottom", 100, 100);
    auto g = Group::create();
    stage->insert(g);
    listen(g, "group", false);
    square("inGroupLow", 100, 100, 100, false, g.get());
    auto high = square("inGroupHigh", 100, 100, 100, false, g.get());
    square("top", 100, 100);
    square("elsewhere", 300, 300);
    tap(1, 100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "inGroupHigh:began", "inGroupLow:began", "group:began",
                                             "bottom:began", "top:ended", "inGroupHigh:ended", "inGroupLow:ended",
                                             "group:ended", "bottom:ended"}));
    // A listener returning true stops the touch there.
    log.clear();
    (void)high->addEventListener("touch", [](const vl::Value&) { return true; });
    // The listener from square() still runs beside the new one, hence the inGroupHigh entries. The
    // true from the new one keeps both phases from inGroupLow, the group and bottom.
    tap(2, 100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "inGroupHigh:began", "top:ended", "inGroupHigh:ended"}));
    // Off every object, nothing.
    log.clear();
    // The squares cover 50 to 150 and 250 to 350 on both axes, so this point misses them.
    tap(3, 10, 470);
    EXPECT_TRUE(log.empty());
}

// Began travels in the first frame, moved and ended together in the second. The record under test
// is the middle one, whose position differs from its start, so mixing up x with xStart would show.
TEST_F(TouchFixture, EventRecordFields) {
    auto r = Rect::create(200, 200);
    r->setPosition(100, 100);
    stage->insert(r);
    std::vector<vl::Value> events;
    (void)r->addEventListener("touch", [&](const vl::Value& e) {
        events.push_back(e);
        return true;
    });
    input.touchBegan(7, 50, 60);
    frame();
    input.touchMoved(7, 55, 70);
    input.touchEnded(7, 58, 75);
    frame();
    ASSERT_EQ(events.size(), 3u);
    const vl::Value& moved = events[1];
    EXPECT_EQ(moved.get("name").asString(), "touch");
    EXPECT_EQ(moved.get("phase").asString(), "moved");
    EXPECT_EQ(moved.get("id").asNumber(), 7);
    EXPECT_EQ(moved.get("x").asNumber(), 55);
    EXPECT_EQ(moved.get("y").asNumber(), 70);
    EXPECT_EQ(moved.get("xStart").asNumber(), 50);
    EXPECT_EQ(moved.get("yStart").asNumber(), 60);
    // The time is that of the frame that delivers the touch, not of the call that fed it: began
    // was fed before any frame ran and still carries one frame length.
    EXPECT_DOUBLE_EQ(moved.get("time").asNumber(), 2 * Runtime::kFrameMs);
    EXPECT_EQ(moved.get("target").asObjectOf<Rect>(), r);
    std::vector<std::string> fields;
    for (const auto& [k, v] : moved.asTable()->entries()) fields.push_back(k.asString());
    // The entries are compared as a list, so the order of the fields is fixed as well as their
    // names.
    EXPECT_EQ(fields, (std::vector<std::string>{"name", "phase", "id", "x", "y", "xStart", "yStart", "time", "target"}));
    EXPECT_DOUBLE_EQ(events[0].get("time").asNumber(), Runtime::kFrameMs);
    EXPECT_EQ(events[2].get("phase").asString(), "ended");
}

// Typed listeners get the event as a struct. The test covers its fields, what counts as consumed,
// the tap that follows, and a listener whose life is tied to an owner.
TEST_F(TouchFixture, TypedListenersHearTheSameFieldsAndNoRecordIsMade) {
    auto r = Rect::create(200, 200);
    r->setPosition(100, 100);
    stage->insert(r);
    std::vector<TouchEvent> touches;
    std::vector<TapEvent> taps;
    std::vector<TouchEvent> unconsumed;
    // The touch listener lasts only as long as this object; what it points to does not matter.
    auto owner = std::make_shared<int>(0);
    (void)r->on<TouchEvent>(owner, [&](const TouchEvent& e) {
        touches.push_back(e);
        return e.phase != TouchPhase::Moved;  // the move goes on to the runtime
    });
    (void)r->on<TapEvent>([&](const TapEvent& e) { taps.push_back(e); });
    (void)t->runtime().on<TouchEvent>([&](const TouchEvent& e) { unconsumed.push_back(e); });
    // Counted after the listeners are in place and before the first touch, so any table made while
    // delivering would show as a difference.
    const auto tables = vl::Table::createdCount();
    input.touchBegan(7, 50, 60);
    frame();
    input.touchMoved(7, 55, 70);
    // The touch ends 2 across and 5 down from its start, about 5.4 units away, which is still near
    // enough for a tap.
    input.touchEnded(7, 52, 65);
    frame();
    EXPECT_EQ(vl::Table::createdCount(), tables);
    ASSERT_EQ(touches.size(), 3u);
    const TouchEvent& moved = touches[1];
    EXPECT_EQ(moved.phase, TouchPhase::Moved);
    EXPECT_EQ(moved.id, 7u);
    EXPECT_EQ(moved.x, 55);
    EXPECT_EQ(moved.y, 70);
    EXPECT_EQ(moved.xStart, 50);
    EXPECT_EQ(moved.yStart, 60);
    EXPECT_EQ(moved.time, 2 * Runtime::kFrameMs);
    EXPECT_EQ(moved.target, r);
    // Only the move was left unconsumed, so began and ended never got here. At the runtime the
    // event has no target.
    ASSERT_EQ(unconsumed.size(), 1u);
    EXPECT_EQ(unconsumed[0].phase, TouchPhase::Moved);
    EXPECT_EQ(unconsumed[0].target, nullptr);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].numTaps, 1);
    EXPECT_EQ(taps[0].x, 52);
    EXPECT_EQ(taps[0].y, 65);
    EXPECT_EQ(taps[0].target, r);
    // The owner gone, its listener ends: the touch goes on to the runtime.
    owner.reset();
    // With the listener gone nothing consumes began and ended, so the runtime's count goes from 1
    // to 3 while touches stays at 3.
    tap(8, 50, 50);
    EXPECT_EQ(touches.size(), 3u);
    EXPECT_EQ(unconsumed.size(), 3u);
}

// All four squares share one place, so the log shows visibility alone at work. A hidden group also
// hides a child that is itself visible.
TEST_F(TouchFixture, HiddenObjectsGetNoneUnlessHitTestable) {
    auto below = square("below", 100, 100);
    auto hidden = square("hidden", 100, 100);
    hidden->setVisible(false);
    auto g = Group::create();
    stage->insert(g);
    square("inHiddenGroup", 100, 100, 100, false, g.get());
    g->setVisible(false);
    auto invisibleButTouchable = square("hitTestable", 100, 100);
    invisibleButTouchable->setVisible(false);
    invisibleButTouchable->setHitTestable(true);
    input.touchBegan(1, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"hitTestable:began", "below:began"}));
    // A transparent object is still touched: only visibility counts.
    log.clear();
    // The touch is already down. The square that got no began still gets the ended, because each
    // phase looks for its objects afresh.
    hidden->setVisible(true);
    hidden->setAlpha(0);
    input.touchEnded(1, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"hitTestable:ended", "hidden:ended", "below:ended"}));
}

// Left covers x from 10 to 110 and right from 210 to 310, while the larger under lies behind left.
// It shows whether a touch passes through left or stops there.
TEST_F(TouchFixture, FocusPerTouchIdAndForEveryTouch) {
    t->get<TouchInput>().setMultitouch(true);
    auto left = square("left", 60, 100);
    auto right = square("right", 260, 100);
    auto under = square("under", 60, 100, 120);
    under->toBack();

    // Touch 1 takes the focus on "left" and then goes there wherever it moves.
    (void)left->addEventListener("touch", [&](const vl::Value& e) {
        if (e.get("phase").asString() == "began") stage->setFocus(left, static_cast<TouchId>(e.get("id").asNumber()));
        return false;
    });
    input.touchBegan(1, 60, 100);
    frame();
    EXPECT_EQ(stage->focus(1), left);
    log.clear();
    // Left's listeners return false, yet neither right nor under hears the move: a focused touch
    // goes to its focus object alone.
    input.touchMoved(1, 260, 100);  // over "right"
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"left:moved"}));
    // Another finger on "left" passes over it: it belongs to touch 1.
    log.clear();
    input.touchBegan(2, 60, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"under:began"}));
    // The touch's own focus ends with it.
    log.clear();
    input.touchEnded(1, 260, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"left:ended"}));
    EXPECT_EQ(stage->focus(1), nullptr);

    // A focus for every touch takes them all until released.
    stage->setFocus(right);
    log.clear();
    // Touch 2 began with no focus of its own and touch 3 lies off every square, yet both go to
    // right.
    input.touchMoved(2, 60, 100);
    input.touchBegan(3, 5, 5);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"right:moved", "right:began"}));
    stage->setFocus(nullptr);
    log.clear();
    // With no focus left, position decides again. Left can be hit once more, since touch 1, which
    // held it, has ended.
    input.touchEnded(2, 60, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"left:ended", "under:ended"}));
    // A removed focus object holds nothing.
    stage->setFocus(right);
    right->removeSelf();
    EXPECT_EQ(stage->focus(), nullptr);
}

// One finger at a time is the default here. The phases are judged in the order they were fed, so
// touch 3 is accepted although it arrives in the same frame as the dropped touch 2.
TEST_F(TouchFixture, MultitouchOffDropsSecondFingersWithAllTheirPhases) {
    square("r", 100, 100);
    input.touchBegan(1, 100, 100);
    input.touchBegan(2, 100, 100);
    input.touchMoved(2, 100, 100);
    input.touchEnded(2, 100, 100);
    input.touchEnded(1, 100, 100);
    input.touchBegan(3, 100, 100);  // after the first lifted: accepted
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"r:began", "r:ended", "r:began"}));
    // Touch 3 is still down. The dropped touch 2 was never counted.
    EXPECT_EQ(stage->activeTouchCount(), 1u);
    log.clear();
    input.setMultitouch(true);
    input.touchBegan(4, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"r:began"}));
    EXPECT_EQ(stage->activeTouchCount(), 2u);
}

// Touch 1 began before the lock, so its ended still arrives and the listener is not left with half
// a touch. Touch 2 began under the lock and loses both phases. The tap after unlocking adds two
// entries to the first two.
TEST_F(TouchFixture, LockedTouchesAreDroppedButRunningOnesFinish) {
    square("r", 100, 100);
    input.touchBegan(1, 100, 100);
    frame();
    stage->lockTouches();
    input.touchEnded(1, 100, 100);
    input.touchBegan(2, 100, 100);
    input.touchEnded(2, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"r:began", "r:ended"}));
    stage->unlockTouches();
    tap(3, 100, 100);
    EXPECT_EQ(log.size(), 4u);
}

// The tap listener returns true and the runtime still hears the touches, so consuming a tap does
// not consume the touch it came from.
TEST_F(TouchFixture, TapsFollowShortTouchesAndUnconsumedTouchesReachTheRuntime) {
    auto r = Rect::create(100, 100);
    r->setPosition(100, 100);
    stage->insert(r);
    int taps = 0;
    (void)r->addEventListener("tap", [&](const vl::Value& e) {
        ++taps;
        EXPECT_EQ(e.get("numTaps").asNumber(), 1);
        EXPECT_EQ(e.get("target").asObjectOf<Rect>(), r);
        return true;
    });
    std::vector<std::string> runtimeTouches;
    (void)t->runtime().addEventListener("touch", [&](const vl::Value& e) {
        runtimeTouches.push_back(e.get("phase").asString());
        EXPECT_TRUE(e.get("target").isNil());
        return false;
    });
    tap(1, 100, 100);
    EXPECT_EQ(taps, 1);
    input.touchBegan(2, 100, 100);
    // One unit beyond the allowed distance along x, so the count of taps stays at 1.
    input.touchEnded(2, 100 + Stage::kTapDistance + 1, 100);  // moved too far for a tap
    frame();
    EXPECT_EQ(taps, 1);
    // Nothing consumed them, so the runtime heard all four phases.
    EXPECT_EQ(runtimeTouches, (std::vector<std::string>{"began", "ended", "began", "ended"}));
    (void)r->addEventListener("touch", [](const vl::Value&) { return true; });
    tap(3, 100, 100);
    // The new listener consumes both phases of touch 3, so the runtime's list stays at four.
    EXPECT_EQ(runtimeTouches.size(), 4u);
    EXPECT_EQ(taps, 2);  // a consumed touch still taps
}

TEST_F(TouchFixture, RemovalWhileATouchTravels) {
    auto bottom = square("bottom", 100, 100);
    auto g = Group::create();
    stage->insert(g);
    auto middle = square("middle", 100, 100, 100, false, g.get());
    auto top = Rect::create(100, 100);
    top->setPosition(100, 100);
    stage->insert(top);
    // A plain pointer, because g is reset before the touch and a shared one in the listener would
    // keep the group alive.
    Group* group = g.get();
    // The top object removes itself and the group below it; the rest of the trip skips them.
    (void)top->addEventListener("touch", [&](const vl::Value& e) {
        log.push_back("top:" + e.get("phase").asString());
        e.get("target").asObjectOf<Rect>()->removeSelf();
        group->removeSelf();
        return false;
    });
    // Only the tree owns them.
    top.reset();
    g.reset();
    input.touchBegan(1, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "bottom:began"}));
    EXPECT_EQ(stage->numChildren(), 1u);
    // The local pointer keeps middle alive after the group has gone, so it can still be asked.
    // Removing the group marked its child as removed too.
    EXPECT_TRUE(middle->isRemoved());
    // A focused object removed mid-touch loses the rest; hit-testing takes over.
    auto focused = square("focused", 300, 300);
    // Touch 1 is still down from above, so this gives a running touch a focus that is removed
    // before the next phase.
    stage->setFocus(focused, 1);
    focused->removeSelf();
    log.clear();
    input.touchEnded(1, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"bottom:ended"}));
}

// A listener may pass on a changed copy of the event it got. The log holds one entry from the real
// touch and one from the copy, with the phase that was set on it.
TEST_F(TouchFixture, SyntheticCopiesReachTheirTarget) {
    auto a = square("a", 100, 100);
    auto b = square("b", 300, 300);
    vl::Value seen;
    (void)a->addEventListener("touch", [&](const vl::Value& e) {
        if (e.get("phase").asString() == "began") {
            vl::Value copy = copyEvent(e);
            copy.set("phase", "cancelled");
            b->dispatchEvent(copy);
            // Taken after the dispatch, so it shows the target that dispatching wrote, b in place
            // of a. The other fields, such as xStart, keep the values of the original touch.
            seen = copy;
        }
        return true;
    });
    input.touchBegan(1, 100, 100);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:cancelled"}));
    EXPECT_EQ(seen.get("target").asObjectOf<Rect>(), b);
    EXPECT_EQ(seen.get("xStart").asNumber(), 100);
}

// The stage is in the result only when something on it was hit, so a miss gives an empty list and
// not a list of one.
TEST_F(TouchFixture, HitTestFollowsShapesAndTransforms) {
    auto c = Circle::create(50);
    c->setPosition(100, 100);
    stage->insert(c);
    auto g = Group::create();
    g->setPosition(200, 300);
    g->setRotation(90);
    g->setScale(2, 2);
    stage->insert(g);
    auto r = Rect::create(20, 10);  // 40 x 20 scaled, turned upright: 20 wide, 40 tall on screen
    g->insert(r);
    EXPECT_EQ(stage->hitTest(100, 100).size(), 2u);  // circle and stage
    // The point is 40 off on both axes, about 56.6 from the centre with a radius of 50, while the
    // box reaches to 150.
    EXPECT_TRUE(stage->hitTest(140, 140).empty());   // inside its box, outside the circle
    // The turned rect covers x from 190 to 210 and y from 280 to 320. Without the rotation it
    // would be 180 to 220 by 290 to 310, which would miss this point and contain the next one.
    EXPECT_EQ(stage->hitTest(205, 315).size(), 3u);  // rect, group, stage
    EXPECT_TRUE(stage->hitTest(215, 300).empty());
}

}  // namespace
