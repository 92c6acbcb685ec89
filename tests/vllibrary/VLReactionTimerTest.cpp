/*
 * Drives a reaction timer frame by frame on a test app and checks its phase events, its states and
 * the time it reports. Each test starts a fresh app, moves the engine clock with runFor or a
 * single frame, and reads results both from the timer and from the "reactionTimer" events a Phases
 * recorder collects. Expected times allow a frame or more of slack, because the clock moves only
 * in whole frames. The last test goes through the scripting module instead of the C++ class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLReactionTimer.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::ReactionTimer;
using vl::Value;

void runFor(engine::App& app, double ms) {
    // The small tolerance absorbs rounding: sixty steps of 1000/60 ms can add up to slightly under
    // 1000, and without it one extra frame would run.
    const double end = app.runtime().now() + ms;
    while (app.runtime().now() < end - 1e-9) app.runtime().runFrame(engine::Runtime::kFrameMs);
}

struct Phase {
    std::string phase;
    double at, reactionTime;
};
struct Phases {
    std::vector<Phase> all;
    // The listener holds this object's address, so a Phases must stay where it was built for as
    // long as the app sends events.
    explicit Phases(engine::App& app) {
        (void)app.runtime().addEventListener("reactionTimer", [this, &app](const Value& e) {
            EXPECT_TRUE(e.get("target").isObject());
            all.push_back({e.get("phase").asString(), app.runtime().now(), e.get("reactionTime").asNumber()});
            return false;
        });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : all) out.push_back(p.phase);
        return out;
    }
};

// One frame is 1000/60 ms: the figures are exact to within a frame.
constexpr double kFrame = engine::Runtime::kFrameMs;

TEST(ReactionTimer, AStopGivesTheTimeFromTheGoalNegativeBeforeIt) {
    struct Case {
        double stopAfterMs;
        double reaction;
    };
    // Reaction time is the stop time less the goal: stopping at 300 ms with a goal of 1000 gives
    // -700, and at 1500 gives 500.
    for (const Case c : {Case{300, -700}, Case{1500, 500}, Case{1000, 0}}) {
        testing_support::TestApp t;
        Phases phases(*t);
        auto timer = ReactionTimer::create(*t, {.timegoal = 1000});
        timer->start();
        runFor(*t, c.stopAfterMs);
        timer->stop();
        EXPECT_NEAR(timer->reactionTime(), c.reaction, kFrame) << c.stopAfterMs;
        EXPECT_EQ(timer->state(), vl::kReactionTimerStateStoped);
        ASSERT_FALSE(phases.all.empty());
        EXPECT_EQ(phases.all.back().phase, "stop");
        EXPECT_EQ(phases.all.back().reactionTime, timer->reactionTime());
    }
}

TEST(ReactionTimer, LeftAloneItStopsATimeoutAfterTheGoal) {
    testing_support::TestApp t;
    Phases phases(*t);
    auto timer = ReactionTimer::create(*t, {.timegoal = 1000, .timeout = 5000});
    timer->start();
    runFor(*t, 7000);
    EXPECT_EQ(phases.names(), (std::vector<std::string>{"start", "goal", "stop"}));
    EXPECT_NEAR(phases.all[1].at - phases.all[0].at, 1000, kFrame);
    // The timeout counts from the goal, so the stop comes at 1000 + 5000 ms. Two waits follow each
    // other and each can end up to a frame late, hence the doubled tolerance.
    EXPECT_NEAR(phases.all[2].at - phases.all[0].at, 6000, 2 * kFrame);
    EXPECT_NEAR(timer->reactionTime(), 5000, 2 * kFrame);
}

TEST(ReactionTimer, PausedTimeIsLeftOutBeforeAndAfterTheGoal) {
    testing_support::TestApp t;
    Phases phases(*t);
    auto timer = ReactionTimer::create(*t, {.timegoal = 1000});
    timer->start();
    runFor(*t, 500);
    timer->pause();
    EXPECT_EQ(timer->state(), vl::kReactionTimerStateStartedPaused);
    runFor(*t, 2000);
    EXPECT_EQ(phases.names(), std::vector<std::string>{"start"});  // the goal waits too
    timer->resume();
    // 500 ms of the goal were used before the pause, so 500 of these 600 reach it and 100 fall
    // after it. On the engine clock the goal lands at 500 + 2000 + 500 = 3000 ms.
    runFor(*t, 600);
    ASSERT_EQ(phases.names(), (std::vector<std::string>{"start", "goal"}));
    EXPECT_NEAR(phases.all[1].at - phases.all[0].at, 3000, 2 * kFrame);
    timer->pause();
    EXPECT_EQ(timer->state(), vl::kReactionTimerStateGoalPaused);
    runFor(*t, 1000);
    timer->resume();
    runFor(*t, 200);
    timer->stop();
    // 100 ms after the goal, then 1000 ms paused, then 200 ms.
    EXPECT_NEAR(timer->reactionTime(), 300, 3 * kFrame);
    // Paused time adds up over both pauses, 2000 ms before the goal and 1000 ms after it.
    EXPECT_NEAR(timer->pausedTime(), 3000, 2 * kFrame);
}

TEST(ReactionTimer, InputsItsStateDoesNotListAreIgnored) {
    testing_support::TestApp t;
    Phases phases(*t);
    auto timer = ReactionTimer::create(*t, {.timegoal = 1000});
    timer->stop();
    timer->pause();
    timer->resume();
    EXPECT_EQ(timer->state(), vl::kReactionTimerStateStoped);
    EXPECT_TRUE(phases.all.empty());
    timer->start();
    timer->pause();
    const double pausedAt = *timer->pauseStartTime();
    runFor(*t, 100);
    timer->pause();  // paused already: nothing
    timer->stop();   // not listed in a paused state
    EXPECT_EQ(*timer->pauseStartTime(), pausedAt);
    EXPECT_EQ(timer->state(), vl::kReactionTimerStateStartedPaused);
    timer->reset();
    EXPECT_EQ(timer->state(), vl::kReactionTimerStateStoped);
    EXPECT_EQ(timer->startTime(), 0);
    EXPECT_FALSE(timer->pauseStartTime().has_value());
    // Runs well past the 1000 ms goal. A goal timer still alive after the reset would add a "goal"
    // phase here; the reset itself posts no "stop".
    runFor(*t, 3000);
    EXPECT_EQ(phases.names(), std::vector<std::string>{"start"});  // reset stopped its timers
}

TEST(ReactionTimer, AGoalOfZeroComesOnTheNextFrame) {
    testing_support::TestApp t;
    Phases phases(*t);
    auto timer = ReactionTimer::create(*t);
    timer->start();
    // Even with no wait to make, start posts only its own phase; the goal is left to the next
    // frame, so a caller sees the started state first.
    EXPECT_EQ(phases.names(), std::vector<std::string>{"start"});
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(phases.names(), (std::vector<std::string>{"start", "goal"}));
    EXPECT_EQ(timer->state(), vl::kReactionTimerStateGoal);
}

TEST(ReactionTimer, TheModuleCompletesTheCallersRecordAndRunsTheSameOperations) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLReactionTimer));
    Value params = Value::record({{"timegoal", 200}});
    Value timer = module.get("new").call({params});
    // The default is written into the table the caller passed, not into a private copy.
    EXPECT_EQ(params.get("timeout"), Value(5000));
    EXPECT_EQ(timer.get("state"), Value(vl::kReactionTimerStateStoped));
    timer.get("start").call({timer});
    runFor(*t, 500);
    timer.get("stop").call({timer});
    EXPECT_NEAR(timer.get("reactionTime").asNumber(), 300, kFrame);
    EXPECT_EQ(timer.get("timegoal"), Value(200));
}

}  // namespace
