/*
 * Checks the frame loop by running frames by hand, so no test waits for real time. Each test
 * drives a Runtime of its own through advanceFrames, advanceTime, runFrame or runFrameTicks, and
 * its hooks, listeners and timer callbacks write to local variables that are then compared with
 * exact values. The clock counts in ticks, 60 to a millisecond and 1000 to a frame, which is why
 * times are compared with plain equality. Hooks and timers do nothing until a frame runs, so what
 * they capture must live until the last frame of the test.
 */
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Runtime.hpp"

namespace {

using engine::Runtime;
using engine::TimerEvent;

TEST(FrameOrder, StagesRunInTheDocumentedOrder) {
    Runtime rt;
    std::vector<std::string> order;
    (void)rt.setTransitionStage([&](double) { order.push_back("transitions"); });
    (void)rt.setPhysicsStage([&](double) { order.push_back("physics"); });
    (void)rt.setSceneStage([&](double) { order.push_back("scenes"); });
    (void)rt.setDrawStage([&](double) { order.push_back("draw"); });
    (void)rt.addEventListener("enterFrame", [&](const vl::Value&) {
        order.push_back("enterFrame");
        return false;
    });
    (void)rt.addEventListener("key", [&](const vl::Value&) {
        order.push_back("input");
        return false;
    });
    // Started last and with no delay, the timer is still due in the first frame and runs second.
    // The expected order thus comes from the runtime, not from the order of registration.
    rt.startTimer(0, [&](const TimerEvent&) { order.push_back("timer"); });
    rt.queueEvent(engine::makeEvent("key"));
    rt.advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "timer", "transitions", "enterFrame", "physics", "scenes",
                                               "draw"}));
}

TEST(FrameOrder, EventsQueuedDuringAFrameWaitForTheNext) {
    Runtime rt;
    int keys = 0;
    (void)rt.addEventListener("key", [&](const vl::Value&) {
        ++keys;
        return false;
    });
    (void)rt.addEventListener("enterFrame", [&](const vl::Value&) {
        // The count is already 1 while the first frame runs. Input has been delivered by the time
        // enterFrame comes, so the new event stays queued until frame 2; the check on the count
        // keeps it to one event.
        if (rt.frameCount() == 1) rt.queueEvent(engine::makeEvent("key"));
        return false;
    });
    rt.advanceFrames(1);
    EXPECT_EQ(keys, 0);
    rt.advanceFrames(1);
    EXPECT_EQ(keys, 1);
}

TEST(FrameOrder, EnterFrameCarriesTheClock) {
    Runtime rt;
    std::vector<double> times;
    (void)rt.addEventListener("enterFrame", [&](const vl::Value& e) {
        times.push_back(e["time"].asNumber());
        return false;
    });
    rt.advanceFrames(3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0], 1000.0 / 60);
    // Three frames are 3000 ticks, and 3000 / 60 is exactly 50. Adding up rounded frame lengths
    // would not guarantee that.
    EXPECT_EQ(times[2], 50);
}

TEST(FrameOrder, StageHooksEndWithTheirConnection) {
    Runtime rt;
    std::vector<std::string> ran;
    engine::Connection first = rt.setSceneStage([&](double) { ran.push_back("first"); });
    rt.advanceFrames(1);
    engine::Connection second = rt.setSceneStage([&](double) { ran.push_back("second"); });
    EXPECT_FALSE(first.connected());  // replaced
    first.disconnect();               // ends nothing: the stage is the second's now
    rt.advanceFrames(1);
    EXPECT_TRUE(second.connected());
    {
        // Declared before the hook is set, so that the hook can capture it by reference and end
        // itself through it.
        engine::ScopedConnection self;
        self = rt.setPhysicsStage([&](double) {
            ran.push_back("once");
            self.disconnect();  // a hook may end itself while it runs
        });
        rt.advanceFrames(2);
    }
    second.disconnect();
    rt.advanceFrames(1);
    // By frame: the first gives "first", the second "second", the third "once" and then "second",
    // because physics runs before scenes. The fourth gives only "second", and the last adds
    // nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "once", "second", "second"}));
}

// A hook that is replaced or ended while it runs goes on to the end of its call with what it
// holds, and only its successor runs after it.
TEST(FrameOrder, AStageHookReplacedOrEndedWhileItRunsFinishesItsCall) {
    Runtime rt;
    std::vector<std::string> ran;
    engine::Connection current;
    const auto hook = [&](std::string name) {
        // The name is moved into the closure itself. If replacing or ending the hook destroyed the
        // closure at once, the last push_back below would read a dead string.
        return [&, name = std::move(name)](double) {
            ran.push_back(name + " begins");
            if (name == "a") current = rt.setPhysicsStage([&](double) { ran.push_back("b"); });
            if (name == "c") current.disconnect();
            rt.advanceFrames(1);  // a frame inside the call: the slot's hook runs there
            ran.push_back(name + " ends");  // its own captures are still there
        };
    };
    current = rt.setPhysicsStage(hook("a"));
    // In the first frame "a" installs "b", and the nested frame runs "b" before "a" ends; the
    // second frame runs "b" again. For "c" the slot is already empty in the nested frame, so
    // nothing comes between its two entries.
    rt.advanceFrames(2);
    current = rt.setPhysicsStage(hook("c"));
    rt.advanceFrames(2);
    EXPECT_FALSE(current.connected());
    EXPECT_EQ(ran, (std::vector<std::string>{"a begins", "b", "a ends", "b", "c begins", "c ends"}));
}

TEST(Clock, CountsWholeTicksSoEverySixtiethFrameIsAWholeSecond) {
    Runtime rt;
    for (int frame = 1; frame <= 1200; ++frame) {
        rt.advanceFrames(1);
        if (frame % 60 == 0) {
            ASSERT_EQ(rt.now(), frame / 60 * 1000.0) << "frame " << frame;
        }
        if (frame % 3 == 0) {
            ASSERT_EQ(rt.now(), frame / 3 * 50.0) << "frame " << frame;
        }
    }
    EXPECT_EQ(rt.ticks(), 1200 * Runtime::kFrameTicks);
    // A driver's frames of 1000/60 ms are frames of 1000 ticks.
    Runtime window;
    // Each 1000/60 ms is rounded to 1000 whole ticks before it is added, so 600 frames give 600000
    // ticks, exactly 10000 ms, with no drift.
    for (int i = 0; i < 600; ++i) window.runFrame(Runtime::kFrameMs);
    EXPECT_EQ(window.now(), 10000.0);
}

// The clock in ms, rounded back to ticks, is the clock's ticks (the library's tweens take a
// frame's ticks so), from the first frame to a clock of 2^51 ticks (over a thousand years).
TEST(Clock, ItsTimeInMillisecondsRoundsBackToItsTicks) {
    Runtime rt;
    EXPECT_EQ(Runtime::toTicks(rt.now()), rt.ticks());
    // Steps of 1 and 59 leave the clock on ticks that are not whole milliseconds. A hundred steps
    // of the largest stay below 2^51, so the jump that follows still goes forward.
    for (engine::Ticks step : {engine::Ticks{1}, engine::Ticks{59}, Runtime::kFrameTicks, engine::Ticks{123456789},
                               (engine::Ticks{1} << 44) + 3}) {
        for (int i = 0; i < 100; ++i) {
            rt.runFrameTicks(step);
            ASSERT_EQ(Runtime::toTicks(rt.now()), rt.ticks()) << "step " << step << ", " << i;
        }
    }
    rt.runFrameTicks((engine::Ticks{1} << 51) - 1000 - rt.ticks());
    // Walks the last 1000 ticks up to 2^51 one by one. There neighbouring doubles are 1/128 ms
    // apart, about 0.47 of a tick, so the stored time is off by less than a quarter of a tick and
    // still rounds to the right one.
    for (int i = 0; i < 1000; ++i) {
        rt.runFrameTicks(1);
        ASSERT_EQ(Runtime::toTicks(rt.now()), rt.ticks()) << rt.ticks();
    }
}

TEST(Clock, MillisecondsRoundToTheNearestTick) {
    struct Case {
        double ms;
        engine::Ticks ticks;
    };
    // Half a tick rounds up and 0.4 of a tick rounds down, while negative times and NaN become 0
    // so that the clock cannot run backwards.
    const Case cases[] = {
        {Runtime::kFrameMs, 1000}, {1, 60}, {0.5 / 60, 1}, {0.4 / 60, 0}, {0, 0}, {-5, 0},
        {std::nan(""), 0}, {1000.0 / 3, 20000}, {2.5, 150},
    };
    for (const auto& c : cases) EXPECT_EQ(Runtime::toTicks(c.ms), c.ticks) << c.ms;
    Runtime rt;
    rt.runFrame(2.5);
    rt.runFrame(0);  // a frame after a suspend: the clock stands
    rt.runFrame(-3);
    EXPECT_EQ(rt.ticks(), 150);
    EXPECT_EQ(rt.now(), 2.5);
    // Frames that add no time are still counted as frames.
    EXPECT_EQ(rt.frameCount(), 3u);
}

// Frames at which a timer fired, counted from the frame after it was started.
std::vector<std::uint64_t> firingFrames(Runtime& rt, double delay, int iterations, int frames) {
    std::vector<std::uint64_t> fired;
    const auto start = rt.frameCount();
    // The callback refers to this function's locals, and with iterations 0 the timer is still
    // running on return. The caller must not run further frames on the same Runtime afterwards.
    rt.startTimer(delay, [&](const TimerEvent&) { fired.push_back(rt.frameCount() - start); }, iterations);
    rt.advanceFrames(frames);
    return fired;
}

TEST(Timers, ShortDelaysFireOnTheNextFrame) {
    struct Case {
        double delay;
        int iterations;
        int run;
        std::vector<std::uint64_t> frames;
    };
    // The 20 ms timer is due at 20, 40, 60, 80 and 100 ms. Frames end at 16.7, 33.3, 50, 66.7,
    // 83.3 and 100 ms, so it fires in frames 2 to 6; the next time, 120 ms, lies beyond frame 7 at
    // 116.7 ms.
    const Case cases[] = {
        {0, 1, 5, {1}},
        {1, 1, 5, {1}},
        {1, 0, 5, {1, 2, 3, 4, 5}},  // a repeating 1 ms timer fires once per frame
        {1, 3, 5, {1, 2, 3}},
        {1000.0 / 60, 2, 5, {1, 2}},
        {50, 1, 5, {3}},
        {1000, 1, 61, {60}},
        {10000, 1, 601, {600}},
        {20, 0, 7, {2, 3, 4, 5, 6}},  // 20 ms keeps its average rate, never twice a frame
    };
    for (const auto& c : cases) {
        Runtime rt;
        // Starting away from zero shows that delays count from the start of the timer, not from
        // the start of the clock.
        rt.advanceFrames(2);
        EXPECT_EQ(firingFrames(rt, c.delay, c.iterations, c.run), c.frames)
            << "delay " << c.delay << " iterations " << c.iterations;
    }
}

TEST(Timers, ZeroDelayStartedInsideACallbackFiresNextFrame) {
    Runtime rt;
    std::vector<std::uint64_t> frames;
    rt.startTimer(0, [&](const TimerEvent&) {
        frames.push_back(rt.frameCount());
        // Already due when it is started, the inner timer still waits for frame 2. Otherwise a
        // callback that keeps starting zero-delay timers could hold a frame forever.
        rt.startTimer(0, [&](const TimerEvent&) { frames.push_back(rt.frameCount()); });
    });
    rt.advanceFrames(3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));
}

TEST(Timers, PauseKeepsTheRemainingTime) {
    Runtime rt;
    double firedAt = -1;
    auto id = rt.startTimer(1000, [&](const TimerEvent& e) { firedAt = e.time; });
    rt.advanceTime(400);
    auto remaining = rt.pauseTimer(id);
    ASSERT_TRUE(remaining);
    EXPECT_EQ(*remaining, 600);
    EXPECT_FALSE(rt.pauseTimer(id));  // already paused
    // 300 frames pass while the timer is paused, far more than the 600 ms it has left, and none of
    // them may count.
    rt.advanceTime(5000);
    EXPECT_LT(firedAt, 0);
    const double resumedAt = rt.now();
    rt.resumeTimer(id);
    rt.advanceTime(600);
    EXPECT_EQ(firedAt - resumedAt, 600);
}

TEST(Timers, MultiIterationTimerResumesItsCount) {
    Runtime rt;
    std::vector<int> counts;
    auto id = rt.startTimer(100, [&](const TimerEvent& e) { counts.push_back(e.count); }, 3);
    // Nine frames: the first firing comes at 100 ms and the pause leaves 50 ms to the second.
    // After resuming, the remaining two come 50 and 150 ms later.
    rt.advanceTime(150);
    rt.pauseTimer(id);
    rt.advanceTime(1000);
    rt.resumeTimer(id);
    rt.advanceTime(1000);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(rt.isTimerActive(id));
}

TEST(Timers, CancelInsideItsOwnCallbackStopsRepeats) {
    Runtime rt;
    int fired = 0;
    engine::TimerId id = 0;
    // The callback reads id by reference, which works because no callback runs before a frame
    // does, and by then id is assigned. The timer must still count as live during its own call for
    // the cancel to return true.
    id = rt.startTimer(1, [&](const TimerEvent&) {
        ++fired;
        EXPECT_TRUE(rt.cancelTimer(id));
    }, 0);
    rt.advanceFrames(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(rt.timerCount(), 0u);
}

TEST(Timers, ACallbackCancellingALaterTimerOfTheSameFrame) {
    Runtime rt;
    std::vector<int> fired;
    engine::TimerId second = 0;
    // Both timers are due within the first frame of 16.7 ms, so the second must be checked again
    // just before it fires, not only when the due timers are gathered.
    rt.startTimer(10, [&](const TimerEvent&) {
        fired.push_back(1);
        rt.cancelTimer(second);
    });
    second = rt.startTimer(12, [&](const TimerEvent&) { fired.push_back(2); });
    rt.advanceFrames(3);
    EXPECT_EQ(fired, (std::vector<int>{1}));
}

TEST(Timers, DueTimersFireInDueTimeOrder) {
    Runtime rt;
    std::vector<int> fired;
    rt.startTimer(15, [&](const TimerEvent&) { fired.push_back(15); });
    rt.startTimer(5, [&](const TimerEvent&) { fired.push_back(5); });
    rt.startTimer(10, [&](const TimerEvent&) { fired.push_back(10); });
    rt.advanceFrames(1);
    EXPECT_EQ(fired, (std::vector<int>{5, 10, 15}));
}

TEST(Timers, LastFiringIsMarked) {
    Runtime rt;
    std::vector<bool> last;
    rt.startTimer(1, [&](const TimerEvent& e) { last.push_back(e.last); }, 2);
    rt.advanceFrames(3);
    EXPECT_EQ(last, (std::vector<bool>{false, true}));
}

TEST(Drivers, AdvanceTimeRunsWholeFramesOnly) {
    Runtime rt;
    rt.advanceTime(100);
    EXPECT_EQ(rt.frameCount(), 6u);
    // 10 ms is shorter than a frame, so none runs.
    rt.advanceTime(10);
    EXPECT_EQ(rt.frameCount(), 6u);
    rt.advanceTime(1000.0 / 60);
    EXPECT_EQ(rt.frameCount(), 7u);
}

TEST(Drivers, WorkPostedFromAnotherThreadRunsInStageOne) {
    Runtime rt;
    int ran = 0;
    // The worker only hands the work over; it runs on the test's thread inside advanceFrames, so
    // the plain int needs no lock. Joining first makes sure the work is queued before the frame.
    std::thread worker([&] { rt.post([&] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    rt.advanceFrames(1);
    EXPECT_EQ(ran, 1);
}

}  // namespace
