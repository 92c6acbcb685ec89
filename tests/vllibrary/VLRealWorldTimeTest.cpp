// The wall-clock services: countdown clocks, alarms and offline time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRealWorldAlarms.hpp"
#include "vllibrary/VLRealWorldClocks.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTimeManager.hpp"

namespace {

using vl::Value;

// The wall clock and the engine clock move on together, frame by frame.
void pass(engine::App& app, double seconds) {
    // Rounded, not truncated, so that a product such as 1.1 * 60 cannot lose a frame to
    // floating-point error.
    const int frames = static_cast<int>(std::lround(seconds * engine::Runtime::kFps));
    for (int i = 0; i < frames; ++i) {
        // The wall clock moves first, so a timer that fires inside the frame already reads the new
        // wall time.
        app.get<engine::WallClock>().advance(1.0 / engine::Runtime::kFps);
        app.runtime().runFrame(engine::Runtime::kFrameMs);
    }
}

double wallNow(engine::App& app) { return app.get<engine::WallClock>().now(); }

// Posts of one signal on the default centre: (first argument).
struct Heard {
    // The callback stores this object's address, so a Heard must not be moved once built. When
    // several share one order vector, it shows how their signals interleave; each is entered under
    // the last element of its path.
    std::vector<Value> args;
    std::vector<std::string>* order = nullptr;
    std::string name;
    Heard(engine::App& app, const vl::Signal& s, std::vector<std::string>* sharedOrder = nullptr)
        : order(sharedOrder), name(s.path.back()) {
        (void)vl::defaultNotificationCentre(app)->registerCallback(s, Value(vl::Function([this](const vl::Args& a) {
            // The signal's own first argument arrives at index 1; a post without one is recorded
            // as nil, so the count of args still equals the count of posts.
            args.push_back(a.size() > 1 ? a[1] : Value());
            if (order) order->push_back(name);
            return Value();
        })));
    }
};

// ---- countdown clocks ----

TEST(RealWorldClocks, AClockReadsItsElapsedFractionAndStandsStillWhilePaused) {
    testing_support::TestApp t;
    auto clocks = vl::RealWorldClocks::create(*t);
    clocks->setClock(Value("c"), 60000);
    t->get<engine::WallClock>().advance(30);
    // Durations are given in milliseconds while the wall clock counts seconds: 30 s of a 60000 ms
    // clock is half.
    EXPECT_DOUBLE_EQ(clocks->getValuesOf(clocks->getClock(Value("c"))).elapsedFraction, 0.5);
    clocks->pauseClock(Value("c"));
    t->get<engine::WallClock>().advance(100);
    const vl::ClockValues paused = clocks->getValuesOf(clocks->getClock(Value("c")));
    EXPECT_DOUBLE_EQ(paused.elapsedFraction, 0.5);
    // A paused clock has no moment at which it will finish, so its end reads as infinity.
    EXPECT_TRUE(std::isinf(paused.endTime));

    const double start = clocks->getClock(Value("c")).get("startTime").asNumber();
    clocks->resumeClock(Value("c"));
    const Value resumed = clocks->getClock(Value("c"));
    // Resuming shifts the start by the 100 s spent paused. The fraction therefore continues from
    // 0.5 instead of jumping past the end.
    EXPECT_DOUBLE_EQ(resumed.get("startTime").asNumber(), start + 100);
    EXPECT_TRUE(resumed.get("pauseTime").isNil());
    EXPECT_DOUBLE_EQ(clocks->getValuesOf(resumed).elapsedFraction, 0.5);
}

TEST(RealWorldClocks, ScalingAndShiftingAClock) {
    testing_support::TestApp t;
    auto clocks = vl::RealWorldClocks::create(*t);
    const double t0 = wallNow(*t);
    clocks->setClock(Value("c"), 60000);
    t->get<engine::WallClock>().advance(30);
    // Scaling keeps the elapsed fraction, not the start. At 30 s of 60 a factor of 2 makes the
    // length 120 s with 60 s elapsed, so the start moves back to t0 - 30; the shift of 10 s below
    // then gives t0 - 20.
    clocks->scaleClock(Value("c"), 2);
    Value c = clocks->getClock(Value("c"));
    EXPECT_DOUBLE_EQ(c.get("endTime").asNumber() - c.get("startTime").asNumber(), 120);
    EXPECT_DOUBLE_EQ(clocks->getValuesOf(c).elapsedFraction, 0.5);
    clocks->translateClock(Value("c"), 10);
    EXPECT_DOUBLE_EQ(clocks->getClock(Value("c")).get("startTime").asNumber(), t0 - 30 + 10);
    // A zero-length clock at its moment is done; before it, it has not begun.
    clocks->setAbsoluteClock(Value("z"), wallNow(*t), wallNow(*t));
    // Start and end are equal here, so the fraction cannot come from a plain division by the
    // length. Before that moment only the clamped value is checked.
    EXPECT_EQ(clocks->getValuesOf(clocks->getClock(Value("z"))).elapsedFraction, 1);
    clocks->setAbsoluteClock(Value("z"), wallNow(*t) + 5, wallNow(*t) + 5);
    EXPECT_EQ(vl::RealWorldClocks::clampElapsedFraction(clocks->getValuesOf(clocks->getClock(Value("z"))).elapsedFraction), 0);
    // Pausing a clock that was never set raises an error instead of being ignored.
    EXPECT_NE(testing_support::errorOf([&] { clocks->pauseClock(Value("none")); }), "no error");
}

TEST(RealWorldClocks, StartingRestoresAndTicksStoppingSavesAndForgets) {
    testing_support::TestApp t;
    {
        // This first object exists only to leave a saved clock behind. The listener is registered
        // after the block, so it counts just the posts of the second object.
        auto clocks = vl::RealWorldClocks::create(*t, Value::record({{"tickDelay", 500}}));
        clocks->setClock(Value("offer"), 10000);
    }
    Heard offer(*t, vl::Signal("offer"));
    auto clocks = vl::RealWorldClocks::create(*t, Value::record({{"tickDelay", 500}}));
    clocks->gameObject_start();
    ASSERT_EQ(offer.args.size(), 1u);  // restored and posted
    EXPECT_TRUE(offer.args[0].isTable());
    pass(*t, 1.0);
    // One post from the start plus ticks at 500 and 1000 ms make three.
    EXPECT_EQ(offer.args.size(), 3u);  // two ticks
    clocks->gameObject_pause();
    pass(*t, 2.0);
    EXPECT_EQ(offer.args.size(), 3u);
    clocks->gameObject_stop();
    // Stopping empties the clocks in memory, but the data file keeps them, which is what lets the
    // later start restore the same clock.
    EXPECT_TRUE(clocks->getClock(Value("offer")).isNil());
    EXPECT_TRUE(vl::peekDataFile(*t, Value("offer"), "vlrealworldclocks.json").isTable());
    pass(*t, 2.0);
    EXPECT_EQ(offer.args.size(), 3u);
    // A cleared clock is never posted.
    clocks->gameObject_start();
    // Counted after the restart, since starting restores the clock and posts it again.
    const std::size_t before = offer.args.size();
    clocks->clearClock(Value("offer"));
    EXPECT_EQ(offer.args.size(), before);
}

TEST(RealWorldClocks, TheModulesClocksTakeTheSameOperationsWithTheOptionalArgumentsLeftOut) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLRealWorldClocks));
    Value clocks = module.get("new").call({Value()});
    // Creating with nil instead of a config still gives a full config, with a tick of 1000 ms.
    EXPECT_EQ(clocks.get("config").get("tickDelay"), Value(1000));
    clocks.get("setClock").call({clocks, Value("k"), Value(60000)});
    t->get<engine::WallClock>().advance(15);
    clocks.get("pauseClock").call({clocks, Value("k")});
    Value values = module.get("getValuesOf").call({clocks.get("getClock").call({clocks, Value("k")})});
    EXPECT_DOUBLE_EQ(values.get("elapsedFraction").asNumber(), 0.25);
    EXPECT_EQ(module.get("clampElapsedFraction").call({Value(1.5)}), Value(1));
    // Saved unless told not to.
    EXPECT_TRUE(vl::peekDataFile(*t, Value("k"), "vlrealworldclocks.json").get("pauseTime").isNumber());
    // The last argument suppresses saving, so the live start is 5 s ahead of the one in the file.
    clocks.get("translateClock").call({clocks, Value("k"), Value(5), Value(true)});
    EXPECT_NE(vl::peekDataFile(*t, Value("k"), "vlrealworldclocks.json").get("startTime"),
              clocks.get("getClock").call({clocks, Value("k")}).get("startTime"));
}

// ---- alarms ----

TEST(RealWorldAlarms, AlarmsFireInTimeOrderAndEqualTimesInTheOrderAdded) {
    testing_support::TestApp t;
    std::vector<std::string> order;
    Heard a(*t, vl::Signal("a"), &order), b(*t, vl::Signal("b"), &order), c(*t, vl::Signal("c"), &order);
    auto alarms = vl::RealWorldAlarms::create(*t);
    const double t0 = wallNow(*t);
    // The latest alarm is added first on purpose: the order of firing has to come from the times,
    // and only a and b, which share a time, fall back to the order of adding.
    alarms->newAbsoluteAlarm(Value("c"), t0 + 3);
    alarms->newAbsoluteAlarm(Value("a"), t0 + 1);
    alarms->newAbsoluteAlarm(Value("b"), t0 + 1);
    EXPECT_EQ(*alarms->skippedTime(), t0 + 1);  // the earlier alarm replaced the pending wait
    pass(*t, 1.1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // Listeners receive the time the alarm was set for, not the time at which the frame posted it.
    EXPECT_EQ(a.args.at(0), Value(t0 + 1));
    pass(*t, 2.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(alarms->schedule().size(), 3u);  // alarms stay until removed
}

TEST(RealWorldAlarms, AlarmsThatFellDueTogetherArePostedOldestFirstAndTheNextIsNotLate) {
    testing_support::TestApp t;
    std::vector<std::string> order;
    Heard a(*t, vl::Signal("a"), &order), b(*t, vl::Signal("b"), &order), c(*t, vl::Signal("c"), &order);
    auto alarms = vl::RealWorldAlarms::create(*t);
    const double t0 = wallNow(*t);
    alarms->newAbsoluteAlarm(Value("a"), t0 + 1);
    alarms->newAbsoluteAlarm(Value("b"), t0 + 50);
    alarms->newAbsoluteAlarm(Value("c"), t0 + 110);
    // Suspended: the wall clock runs on while no frame runs.
    t->get<engine::WallClock>().advance(100);
    // The pending wait was for a, 1 s on the engine clock, and that clock stood still during the
    // jump. Once the wait ends, the wall clock is already past t0 + 100, so a and b are both due
    // and go out together.
    pass(*t, 1.1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    // c is 9 s away on the wall clock, and comes then, not 60 s after b's time.
    pass(*t, 8.5);
    EXPECT_EQ(order.size(), 2u);
    pass(*t, 1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RealWorldAlarms, CleaningCancellingAndPostingPastAlarms) {
    testing_support::TestApp t;
    Heard a(*t, vl::Signal{"game", "a"}), b(*t, vl::Signal("b"));
    auto alarms = vl::RealWorldAlarms::create(*t);
    // Paths are compared by content: the alarms and calls below use separately built arrays and
    // still match.
    const Value pathA = Value::array({Value("game"), Value("a")});
    const double t0 = wallNow(*t);
    alarms->newAbsoluteAlarm(pathA, t0 + 1);
    alarms->newAbsoluteAlarm(Value("b"), t0 + 2);
    alarms->newAbsoluteAlarm(Value::array({Value("game"), Value("a")}), t0 + 30);
    pass(*t, 1.5);
    ASSERT_EQ(a.args.size(), 1u);
    // Posted again: posting removes nothing.
    alarms->notifyPastAlarmsOf(pathA);
    // Only the alarm at t0 + 1 is past, so one post is added; the one at t0 + 30 has the same path
    // but is still to come.
    EXPECT_EQ(a.args.size(), 2u);
    alarms->cleanAlarmsOf(Value::array({Value("game"), Value("a")}));  // an equal path
    // Cleaning drops just the past alarm of this path. Left are b at t0 + 2 and the second alarm
    // of the path at t0 + 30, which the next call cancels.
    EXPECT_EQ(alarms->schedule().size(), 2u);
    alarms->cancelAllAlarmsOf(pathA);
    ASSERT_EQ(alarms->schedule().size(), 1u);
    // The awaited alarm removed while its timer waits: the firing posts nothing.
    alarms->cancelAllAlarmsOf(Value("b"));
    // 40 s takes the wall clock beyond both t0 + 2 and t0 + 30, so an alarm that had survived its
    // cancelling would be heard.
    EXPECT_NO_THROW(pass(*t, 40));
    EXPECT_EQ(a.args.size(), 2u);
    EXPECT_TRUE(b.args.empty());
    alarms->newAlarm(Value("b"), 1000);
    alarms->cancelAllAlarms();
    pass(*t, 2);
    EXPECT_TRUE(b.args.empty());
}

TEST(RealWorldAlarms, TheScheduleIsSavedAndLoadedOnStart) {
    testing_support::TestApp t;
    const double t0 = wallNow(*t);
    {
        // Nothing is stopped or saved by hand here: adding an alarm is enough to write the
        // schedule.
        auto alarms = vl::RealWorldAlarms::create(*t);
        alarms->newAbsoluteAlarm(Value("later"), t0 + 20);
        alarms->newAbsoluteAlarm(Value("sooner"), t0 + 10);
    }
    std::vector<std::string> order;
    Heard later(*t, vl::Signal("later"), &order), sooner(*t, vl::Signal("sooner"), &order);
    auto alarms = vl::RealWorldAlarms::create(*t);
    // Creating the object reads nothing from storage; the saved schedule appears only with
    // gameObject_start.
    EXPECT_TRUE(alarms->schedule().empty());
    alarms->gameObject_start();
    ASSERT_EQ(alarms->schedule().size(), 2u);
    // The schedule is kept sorted by time, so the alarm added second stands first.
    EXPECT_EQ(alarms->schedule()[0].notification, Value("sooner"));
    pass(*t, 21);
    EXPECT_EQ(order, (std::vector<std::string>{"sooner", "later"}));
    alarms->gameObject_stop();
    // After a stop no alarm is awaited any more.
    EXPECT_FALSE(alarms->skippedTime().has_value());
}

// ---- offline time ----

struct OfflineRecorder {
    std::vector<double> passed;
    int travels = 0;
    // The hooks hold the recorder's address, so each test declares the recorder before the
    // manager, which is then destroyed first.
    vl::TimeManager::Params params() {
        vl::TimeManager::Params p;
        p.onTimePassed = [this](vl::TimeManager&, double s) {
            passed.push_back(s);
            // What this hook returns becomes the result of calculateOfflineTime, which lets a test
            // check the call and the result separately.
            return Value(s);
        };
        p.onTimeTravel = [this](vl::TimeManager&) { ++travels; };
        return p;
    }
};

TEST(TimeManager, TheFirstCheckCallsNothingThenTheTimeSinceTheLatestSaveIsReported) {
    testing_support::TestApp t;
    OfflineRecorder r;
    auto m = vl::TimeManager::create(*t, r.params());
    // With no time saved yet there is nothing to measure from, so the result is nil and neither
    // hook runs.
    EXPECT_TRUE(m->calculateOfflineTime().isNil());
    EXPECT_TRUE(r.passed.empty());
    m->saveCurrentTime();
    t->get<engine::WallClock>().advance(100.7);
    EXPECT_EQ(m->calculateOfflineTime(), Value(100));  // whole seconds
    EXPECT_EQ(r.passed, std::vector<double>{100});
}

TEST(TimeManager, WithTheDefaultFixASetBackIsReportedOnceAndTheTimeCountsFromTheFix) {
    testing_support::TestApp t;
    OfflineRecorder r;
    auto m = vl::TimeManager::create(*t, r.params());
    m->saveCurrentTime();
    auto& wall = t->get<engine::WallClock>();
    wall.advance(-3600);
    EXPECT_TRUE(m->calculateOfflineTime().isNil());
    EXPECT_EQ(r.travels, 1);
    EXPECT_TRUE(r.passed.empty());
    // The 30 s count from the set-back time. Had the old latest time been kept, the clock would
    // still be 3570 s behind and nothing would be reported.
    wall.advance(30);
    m->calculateOfflineTime();
    EXPECT_EQ(r.passed, std::vector<double>{30});
    EXPECT_EQ(r.travels, 1);
}

TEST(TimeManager, WhileTheClockStaysBehindNothingIsCalledUntilItIsSetBackAgain) {
    testing_support::TestApp t;
    OfflineRecorder r;
    auto params = r.params();
    // Keeps the future time as the latest, so the clock stays behind it.
    params.fixTimeAfterTimeTravel = [](vl::TimeManager&, double future) { return future; };
    auto m = vl::TimeManager::create(*t, params);
    m->saveCurrentTime();
    auto& wall = t->get<engine::WallClock>();
    // With T as the saved time, the checks below fall at T - 3600, T - 3000, T - 4200 and T + 600.
    // Only the first and third count as a set-back: each is behind T and not later than a set-back
    // already handled.
    wall.advance(-3600);
    m->calculateOfflineTime();
    EXPECT_EQ(r.travels, 1);
    wall.advance(600);
    m->calculateOfflineTime();
    EXPECT_EQ(r.travels, 1);  // behind, but after the last handling
    wall.advance(-1200);
    m->calculateOfflineTime();
    EXPECT_EQ(r.travels, 2);  // set back before the last handling
    wall.advance(4800);  // 600 s past the latest time
    m->calculateOfflineTime();
    EXPECT_EQ(r.passed, std::vector<double>{600});  // caught up: reported as usual
    EXPECT_EQ(r.travels, 2);
}

TEST(TimeManager, StartChecksOnTheNextFrameSuspendSavesAndResumeReports) {
    testing_support::TestApp t;
    OfflineRecorder r;
    auto m = vl::TimeManager::create(*t, r.params());
    m->saveCurrentTime();
    t->get<engine::WallClock>().advance(5);
    m->gameObject_start();
    // Starting only schedules the check, so the hook has not run until a frame passes.
    EXPECT_TRUE(r.passed.empty());
    t->runtime().runFrame(engine::Runtime::kFrameMs);
    EXPECT_EQ(r.passed, std::vector<double>{5});
    t->runtime().queueSystemEvent("applicationSuspend");
    t->runtime().runFrame(engine::Runtime::kFrameMs);
    // The suspension saved the time, so the resume reports just these 42 s and not the 5 s
    // reported earlier.
    t->get<engine::WallClock>().advance(42);
    t->runtime().queueSystemEvent("applicationResume");
    t->runtime().runFrame(engine::Runtime::kFrameMs);
    EXPECT_EQ(r.passed, (std::vector<double>{5, 42}));
    m->gameObject_stop();
    // A stopped manager no longer listens to system events, so this resume adds no report.
    t->runtime().queueSystemEvent("applicationResume");
    t->runtime().runFrame(engine::Runtime::kFrameMs);
    EXPECT_EQ(r.passed.size(), 2u);
}

TEST(TimeManager, TheModuleTakesItsOwnPersistenceAndHooks) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLTimeManager));
    Value store = Value::table();
    std::vector<double> passed;
    Value params = Value::record(
        {{"persistance",
          Value::record({{"load", Value(vl::Function([store](const vl::Args&) { return store.get("r"); }))},
                         {"save", Value(vl::Function([store](const vl::Args& a) {
                              store.set("r", a.at(1));
                              return Value();
                          }))}})},
         {"onTimePassed", Value(vl::Function([&passed](const vl::Args& a) {
              EXPECT_TRUE(a.at(0).isObject());
              passed.push_back(a.at(1).asNumber());
              return Value("reported");
          }))}});
    Value m = module.get("new").call({params});
    m.get("saveCurrentTime").call({m});
    EXPECT_TRUE(store.get("r").get("kLatestTimeEver").isNumber());
    t->get<engine::WallClock>().advance(7);
    // A hook given in the record receives the manager and then the seconds, and its return value
    // reaches the caller unchanged.
    EXPECT_EQ(m.get("calculateOfflineTime").call({m}), Value("reported"));
    EXPECT_EQ(passed, std::vector<double>{7});
}

}  // namespace
