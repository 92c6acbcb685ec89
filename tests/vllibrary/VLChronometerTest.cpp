/*
 * Runs vl::Chronometer on the app's virtual clock and checks the events it sends and the time it
 * keeps. runTo moves the clock frame by frame, and Events records each "chronometer" event the
 * runtime dispatches, so a test can compare phase, time and tick count. Creating a chronometer
 * already sends an event, so an Events that should see it has to be made first. The cases go from
 * bounds and frame-exact ticks to pausing, stopping and resetting, then to the timer's lifetime
 * and the module's record interface.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLChronometer.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Chronometer;
using vl::Value;

// ms is a point on the runtime's clock, not a duration: runTo(1000) followed by runTo(1500)
// advances about half a second. Only whole frames are run, and none if the clock is already there.
void runTo(engine::App& app, double ms) {
    while (app.runtime().now() < ms) app.runtime().runFrame(engine::Runtime::kFrameMs);
}

// elapsed stays a Value because "timeUp" events carry no elapsedTime, and nil has to remain
// distinct from 0.
struct Event {
    std::string phase;
    double time;
    int tickCount;
    Value elapsed;
};

// Every "chronometer" event of the App.
struct Events {
    std::vector<Event> all;
    // The listener captures this, so an Events must stay where it was built for as long as events
    // can arrive.
    explicit Events(engine::App& app) {
        (void)app.runtime().addEventListener("chronometer", [this](const Value& e) {
            all.push_back({e.get("phase").toString(), e.get("time").asNumber(),
                           static_cast<int>(e.get("tickCount").asNumber()), e.get("elapsedTime")});
            return false;
        });
    }
    // Needs at least one recorded event, as back() on an empty vector is undefined.
    const Event& last() const { return all.back(); }
};

TEST(Chronometer, ANewChronometerIsStoppedAndHasSentOneEvent) {
    testing_support::TestApp t;
    Events ev(*t);
    auto c = Chronometer::create(*t);
    ASSERT_EQ(ev.all.size(), 1u);
    EXPECT_EQ(ev.last().phase, "timeChanged");
    EXPECT_EQ(ev.last().time, 0);
    EXPECT_EQ(ev.last().tickCount, 0);
    EXPECT_TRUE(c->stoped());
    // paused() has three answers: nothing before the first pause, as here, then true or false.
    // After a resume it is false, not empty.
    EXPECT_FALSE(c->paused().has_value());
    runTo(*t, 3000);
    EXPECT_EQ(ev.all.size(), 1u);
}

TEST(Chronometer, EventsPerTickUpToTheBoundAndBeyond) {
    struct Case {
        const char* what;
        vl::ChronometerParams params;
        // phase and time of the events of ticks 1, 2, ...
        std::vector<std::pair<std::string, double>> ticks;
    };
    // Reaching a bound does not stop the chronometer. With maxTime 2.5 the third tick would give
    // 3, is limited to 2.5, and each later tick sends "timeUp" at 2.5 again.
    const std::vector<Case> cases = {
        {"a bound met exactly by a tick", {.tick = 1000, .maxTime = 2}, {{"timeChanged", 1}, {"timeUp", 2}}},
        {"counting up to maxTime 2.5", {.tick = 1000, .maxTime = 2.5},
         {{"timeChanged", 1}, {"timeChanged", 2}, {"timeUp", 2.5}, {"timeUp", 2.5}, {"timeUp", 2.5}}},
        {"counting down from 2.5 to 0", {.tick = 1000, .countdown = true, .initialTime = 2.5},
         {{"timeChanged", 1.5}, {"timeChanged", 0.5}, {"timeUp", 0}, {"timeUp", 0}}},
        {"a half-second tick", {.tick = 500, .maxTime = 1.2}, {{"timeChanged", 0.5}, {"timeChanged", 1}, {"timeUp", 1.2}}},
        {"a negative tick ticks at its absolute value", {.tick = -1000}, {{"timeChanged", 1}, {"timeChanged", 2}}},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        Events ev(*t);
        auto chrono = Chronometer::create(*t, c.params);
        chrono->start();
        // Drops the events sent before the first tick, so that index i belongs to tick i + 1.
        ev.all.clear();
        // Just long enough for the listed ticks: three ticks of 500 ms run to 1500 ms. The
        // absolute value keeps the end positive for the tick of -1000.
        runTo(*t, std::abs(c.params.tick) * static_cast<double>(c.ticks.size()));
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ev.all.size(), c.ticks.size());
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(ev.all[i].phase, c.ticks[i].first) << "tick " << i + 1;
            EXPECT_EQ(ev.all[i].time, c.ticks[i].second) << "tick " << i + 1;
            EXPECT_EQ(ev.all[i].tickCount, static_cast<int>(i + 1));
            EXPECT_EQ(ev.all[i].elapsed.isNil(), ev.all[i].phase == "timeUp");
        }
        // The tick is reported as it was given, sign included, although a negative one runs at its
        // absolute value.
        EXPECT_EQ(chrono->tick(), c.params.tick);
    }
}

TEST(Chronometer, AOneMillisecondTickFiresOncePerFrame) {
    testing_support::TestApp t;
    Events ev(*t);
    auto c = Chronometer::create(*t, {.tick = 1});
    c->start();
    ev.all.clear();
    t->runtime().advanceFrames(6);
    ASSERT_EQ(ev.all.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ev.all[i].tickCount, i + 1);
        // Time follows the clock and not the nominal tick: after three frames it is 3/60 = 0.05 s,
        // not 3 ms.
        EXPECT_NEAR(ev.all[i].time, (i + 1) / 60.0, 1e-9);
    }
}

TEST(Chronometer, ATenSecondBoundArrivesOnTheSixHundredthFrameWhereverItStarted) {
    // Ten seconds at 60 frames a second are 600 frames. The different starting frames change the
    // clock values being subtracted, and rounding in them must not move the bound by a frame
    // either way.
    for (int startFrame : {0, 1, 2, 7, 10, 599}) {
        testing_support::TestApp t;
        t->runtime().advanceFrames(startFrame);
        Events ev(*t);
        auto c = Chronometer::create(*t, {.tick = 1, .maxTime = 10});
        c->start();
        t->runtime().advanceFrames(599);
        EXPECT_EQ(ev.last().phase, "timeChanged") << "started after frame " << startFrame;
        EXPECT_LT(c->time(), 10);
        t->runtime().advanceFrames(1);
        EXPECT_EQ(ev.last().phase, "timeUp") << "started after frame " << startFrame;
        EXPECT_EQ(ev.last().tickCount, 600);
        // Exact equality holds because the time is limited to maxTime when the bound is reached.
        EXPECT_EQ(c->time(), 10);
    }
}

TEST(Chronometer, ADroppedRunningChronometerLeavesNoTimerBehind) {
    testing_support::TestApp t;
    // The app may have timers of its own, so the count is compared with this baseline and not with
    // zero.
    const auto before = t->runtime().timerCount();
    auto c = Chronometer::create(*t);
    c->start();
    runTo(*t, 100);
    ASSERT_GT(t->runtime().timerCount(), before);
    // If the running timer owned the chronometer, dropping c would not destroy it and weak would
    // not expire.
    std::weak_ptr<Chronometer> weak = c;
    c.reset();
    ASSERT_TRUE(weak.expired());
    runTo(*t, 3000);  // past the next tick, whatever the tick
    EXPECT_EQ(t->runtime().timerCount(), before);
}

TEST(Chronometer, BoundsAtCreationAndForSetTime) {
    testing_support::TestApp t;
    Events ev(*t);
    // A countdown created at or below its minimum is up at once.
    Chronometer::create(*t, {.countdown = true, .initialTime = 0});
    EXPECT_EQ(ev.last().phase, "timeUp");
    // Counting up, set below the minimum: limited, and only changed.
    auto up = Chronometer::create(*t, {.minTime = 2, .maxTime = 5});
    // When counting up, only maxTime ends the run, so -4 is raised to 2 with a plain
    // "timeChanged".
    up->setTime(-4);
    EXPECT_EQ(ev.last().phase, "timeChanged");
    EXPECT_EQ(up->time(), 2);
    up->setTime(9);
    EXPECT_EQ(ev.last().phase, "timeUp");
    EXPECT_EQ(up->time(), 5);
    // setTime leaves elapsedTime; changes count by their absolute value.
    up->increaseTime(-1);
    up->decreaseTime(0.5);
    // The changes add up as 1 + 0.5 = 1.5, while the time goes from 5 to 4 and then to 3.5.
    EXPECT_DOUBLE_EQ(up->elapsedTime(), 1.5);
    EXPECT_DOUBLE_EQ(up->time(), 3.5);
}

TEST(Chronometer, PausedTimeIsNotCountedAndStoppedTimeIsUntilAReset) {
    testing_support::TestApp t;
    Events ev(*t);
    auto c = Chronometer::create(*t);
    c->start();
    runTo(*t, 1000);
    ASSERT_NEAR(c->time(), 1, 1e-9);
    runTo(*t, 1500);
    // Pausing sends one event, covering the time up to the pause.
    const std::size_t before = ev.all.size();
    c->pause();
    EXPECT_EQ(ev.all.size(), before + 1);
    EXPECT_NEAR(c->time(), 1.5, 1e-9);
    c->pause();
    EXPECT_EQ(ev.all.size(), before + 1);
    // These five seconds pass while paused and must not show up in the time.
    runTo(*t, 6500);
    c->resume();
    // The timer keeps the rest of its interval (500 ms); the tick accounts only since the resume.
    runTo(*t, 7000);
    // The pause left 1.5 s; the tick at 7000 adds the 0.5 s since the resume at 6500.
    EXPECT_NEAR(c->time(), 2, 1e-9);
    EXPECT_EQ(c->paused(), std::optional<bool>(false));

    // Stopped for 5 s and started again: the first tick adds those 5 s.
    c->stop();
    runTo(*t, 12000);
    c->start();
    runTo(*t, 13000);
    // The time stood at 2 when stopped at 7000; the tick at 13000 adds the whole 6 s since then, 5
    // stopped and 1 running.
    EXPECT_NEAR(c->time(), 8, 1e-9);
    // Reset in between: they are gone.
    c->stop();
    runTo(*t, 18000);
    c->reset();
    EXPECT_EQ(ev.last().time, 0);
    c->start();
    runTo(*t, 19000);
    EXPECT_NEAR(c->time(), 1, 1e-9);
    EXPECT_EQ(c->tickCount(), 1);
}

TEST(Chronometer, CountingDownRaisesElapsedTime) {
    testing_support::TestApp t;
    auto c = Chronometer::create(*t, {.countdown = true, .initialTime = 30});
    c->start();
    runTo(*t, 4000);
    EXPECT_NEAR(c->time(), 26, 1e-9);
    EXPECT_NEAR(c->elapsedTime(), 4, 1e-9);
}

TEST(Chronometer, ListenersMayStopTheChronometerFromItsEvent) {
    testing_support::TestApp t;
    auto c = Chronometer::create(*t, {.maxTime = 2});
    int ups = 0;
    (void)t->runtime().addEventListener("chronometer", [&](const Value& e) {
        // Listeners on the runtime hear every chronometer, so the target is compared to pick out
        // this one.
        if (e.get("phase") == Value("timeUp") && e.get("target").asObjectOf<Chronometer>() == c) {
            ++ups;
            c->stop();
        }
        return false;
    });
    c->start();
    runTo(*t, 10000);
    // Without the stop, the ticks from 2 s to 10 s would each send "timeUp", nine in all.
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(c->stoped());
}

TEST(Chronometer, TheModuleMakesChronometersFromARecord) {
    testing_support::TestApp t;
    Value module = vl::vlRequire(*t).require("vllibrary.VLChronometer");
    Value params = Value::record({{"tick", 1}});
    Value c = module.get("new")(params);
    // The module wraps a real Chronometer, so the C++ object can be taken back out of the Value.
    ASSERT_TRUE(c.asObjectOf<Chronometer>());
    // The caller's record is completed from the defaults.
    EXPECT_EQ(params.get("countdown"), Value(false));
    EXPECT_EQ(params.get("initialTime"), Value(0));
    EXPECT_EQ(c.asObjectOf<Chronometer>()->tick(), 1);
}

}  // namespace
