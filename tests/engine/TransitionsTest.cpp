// Value transitions as exact frame tables on the virtual clock, the easing functions, and
// transitions of records and proxies.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/transition/Transitions.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using namespace engine;
using testing_support::TestApp;

// Length of one frame in milliseconds. Sixty of them make a second, so a run of 100 ms takes six
// frames.
constexpr double F = Runtime::kFrameMs;

// Each test starts at frame 0 with rect at x 0. The reference tr is bound once, so a test that
// replaces the service in the App has to fetch it anew, as the TransitionStage test does.
struct TransitionFixture : ::testing::Test {
    TestApp t;
    Transitions& tr = t->get<Transitions>();
    std::shared_ptr<Rect> rect = Rect::create(10, 10);
    std::vector<std::string> calls;

    // The callbacks log the frame they run in, so calls shows both order and timing. A test that
    // needs other values or callbacks overwrites them in the returned copy.
    TransitionParams params(double time, double delay, double x) {
        TransitionParams p;
        p.time = time;
        p.delay = delay;
        p.values = {{"x", x}};
        p.onStart = [this](const auto&) { calls.push_back("start@" + std::to_string(t->runtime().frameCount())); };
        p.onComplete = [this](const auto&) { calls.push_back("complete@" + std::to_string(t->runtime().frameCount())); };
        p.onCancel = [this](const auto&) { calls.push_back("cancel@" + std::to_string(t->runtime().frameCount())); };
        return p;
    }
    // x after each of `frames` frames.
    std::vector<double> run(int frames) {
        // The first entry is the value after the next frame, not the value now.
        std::vector<double> xs;
        for (int i = 0; i < frames; ++i) {
            t->runtime().advanceFrames(1);
            xs.push_back(rect->x());
        }
        return xs;
    }
    static void expectTable(const std::vector<double>& got, const std::vector<double>& want) {
        // A wrong length leaves this helper before the loop could index past the end of want; the
        // calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "after frame " << i + 1;
    }
};

// Moving 100 units in 100 ms makes x equal to the elapsed milliseconds. Five frames give 83.3, the
// sixth reaches the end and sets exactly 100, and the seventh changes nothing.
TEST_F(TransitionFixture, LinearRunFrameByFrame) {
    tr.to(rect, params(100, 0, 100));
    expectTable(run(7), {F * 1, F * 2, F * 3, F * 4, F * 5, 100, 100});
    EXPECT_EQ(calls, (std::vector<std::string>{"start@1", "complete@6"}));
    EXPECT_EQ(tr.liveCount(), 0u);
}

// A frame is not a whole number of milliseconds, so sums of frame times carry rounding that
// depends on where the clock stands. The run must still end neither a frame early nor a frame
// late, even from frame 599.
TEST_F(TransitionFixture, ASecondRunEndsOnItsSixtiethFrameWhereverItStarts) {
    for (int startFrame : {0, 1, 2, 5, 7, 599}) {
        // A fresh app for each case, so that startFrame counts from 0.
        TestApp app;
        app->runtime().advanceFrames(startFrame);
        auto r = Rect::create(10, 10);
        int completedAt = 0;
        TransitionParams p;
        p.time = 1000;
        p.values = {{"x", 100}};
        p.onComplete = [&](const auto&) { completedAt = static_cast<int>(app->runtime().frameCount()); };
        app->get<Transitions>().to(r, std::move(p));
        app->runtime().advanceFrames(59);
        EXPECT_LT(r->x(), 100) << "started after frame " << startFrame;
        app->runtime().advanceFrames(1);
        EXPECT_EQ(completedAt, startFrame + 60) << "started after frame " << startFrame;
        EXPECT_EQ(r->x(), 100);
    }
}

// A service that is destroyed or replaced must take its place in the frame with it. Otherwise a
// later frame would step transitions through a service that no longer exists.
TEST(TransitionStage, GoesWithItsService) {
    TestApp t;
    auto rect = Rect::create(10, 10);
    auto start = [&](Transitions& tr) {
        TransitionParams p;
        p.time = 100;
        p.values = {{"x", 100}};
        tr.to(rect, std::move(p));
    };
    {
        // A second service beside the App's own. It is destroyed at the end of this block with its
        // transition one frame into six.
        Transitions standalone(*t);
        start(standalone);
        t->runtime().advanceFrames(1);
    }
    const double left = rect->x();
    t->runtime().advanceFrames(10);  // nothing calls into the gone service
    EXPECT_EQ(rect->x(), left);
    // Replaced in the App: the first is released at once and never stepped again.
    start(t->get<Transitions>());
    // The transition just started has not been stepped yet, so rect has to stay at the value in
    // left.
    t->put(std::make_shared<Transitions>(*t));
    t->runtime().advanceFrames(10);
    EXPECT_EQ(rect->x(), left);
    // start() is given the service now in the App, which shows that the replacement is stepped:
    // six frames cover the 100 ms.
    start(t->get<Transitions>());
    t->runtime().advanceFrames(6);
    EXPECT_EQ(rect->x(), 100);
    // A frame hook (the sprite clock's kind) ends with the service it was added to.
    auto hook = t->get<Transitions>().addFrameHook([](double) {});
    EXPECT_TRUE(hook.connected());
    t->put(std::make_shared<Transitions>(*t));
    EXPECT_FALSE(hook.connected());
}

// The delay of 50 ms is three frames. In frame 3 the run starts with no time elapsed, so x is
// still 40; frames 4 and 5 add a third of the remaining 60 each, and frame 6 ends it. Reading the
// start value in to() would have made x jump back towards 0.
TEST_F(TransitionFixture, DelayWaitsAndStartValuesAreReadWhenTheRunBegins) {
    tr.to(rect, params(50, 50, 100));
    // Something moves the object during the delay: the run starts from there.
    t->runtime().advanceFrames(1);
    rect->setX(40);
    expectTable(run(5), {40, 40, 40 + 60 * F / 50, 40 + 60 * 2 * F / 50, 100});
    EXPECT_EQ(calls, (std::vector<std::string>{"start@3", "complete@6"}));
}

// The first step comes in frame 2 with one frame elapsed, half of the run, so the listener sees 5
// and then 10. Its 0 in frame 1 shows that the new transition was not stepped in the frame that
// started it.
TEST_F(TransitionFixture, StartedInsideAFrameStepsFromTheNextOne) {
    // Started by an enterFrame listener of frame 1, after the transition stage ran.
    bool started = false;
    std::vector<double> seen;
    (void)t->runtime().addEventListener("enterFrame", [&](const vl::Value&) {
        if (!started) {
            started = true;
            tr.to(rect, params(2 * F, 0, 10));
        }
        seen.push_back(rect->x());  // transitions ran before the listeners of the frame
        return false;
    });
    t->runtime().advanceFrames(4);
    expectTable(seen, {0, 5, 10, 10});
    EXPECT_EQ(calls, (std::vector<std::string>{"start@2", "complete@3"}));
}

// With no duration there is no fraction to work out: the first step sets the end value, and both
// callbacks run in that same frame.
TEST_F(TransitionFixture, ZeroTimeCompletesAtTheFirstStep) {
    tr.to(rect, params(0, 0, 7));
    expectTable(run(2), {7, 7});
    EXPECT_EQ(calls, (std::vector<std::string>{"start@1", "complete@1"}));
}

// The given value is where the run starts, and the value the object had, 100, is where it ends.
// The jump to 0 happens inside the call, before any frame.
TEST_F(TransitionFixture, FromJumpsNowAndRunsBack) {
    rect->setX(100);
    tr.from(rect, params(2 * F, 0, 0));
    EXPECT_DOUBLE_EQ(rect->x(), 0);
    expectTable(run(3), {50, 100, 100});
}

// The second pause and the second resume return false because they change nothing. Six running
// frames and two paused ones put the completion in frame 8.
TEST_F(TransitionFixture, PauseAndResumeFreezeTheClock) {
    const auto id = tr.to(rect, params(100, 0, 100));
    run(2);                     // 33.3
    EXPECT_TRUE(tr.pause(id));  // between frames 2 and 3
    EXPECT_FALSE(tr.pause(id));
    EXPECT_TRUE(tr.isPaused(id));
    expectTable(run(2), {2 * F, 2 * F});
    EXPECT_TRUE(tr.resume(id));
    EXPECT_FALSE(tr.resume(id));
    expectTable(run(4), {3 * F, 4 * F, 5 * F, 100});
    EXPECT_EQ(calls, (std::vector<std::string>{"start@1", "complete@8"}));
    EXPECT_FALSE(tr.resume(id));  // ended
}

// A pause holds back the delay as well as the run. One frame of delay is left at the pause, so the
// run starts in the first frame after resuming.
TEST_F(TransitionFixture, PausedDuringTheDelayStartsLater) {
    const auto id = tr.to(rect, params(F, 2 * F, 10));
    run(1);
    tr.pause(id);
    run(3);
    tr.resume(id);
    // Unpaused it would have started in frame 2; three paused frames later it starts in 5.
    expectTable(run(3), {0, 10, 10});
    EXPECT_EQ(calls, (std::vector<std::string>{"start@5", "complete@6"}));
}

// No frame runs here, so the log reads cancel@0: a transition that never started still reports its
// cancel. Given an object, cancelAll ends only the transitions of that object.
TEST_F(TransitionFixture, AllFormsReachEveryLiveTransition) {
    auto other = Rect::create(1, 1);
    const auto a = tr.to(rect, params(100, 0, 100));
    const auto b = tr.to(other, params(100, 0, 100));
    tr.pauseAll();
    EXPECT_TRUE(tr.isPaused(a));
    EXPECT_TRUE(tr.isPaused(b));
    tr.resumeAll();
    EXPECT_FALSE(tr.isPaused(a));
    tr.cancelAll(other.get());
    EXPECT_FALSE(tr.isLive(b));
    EXPECT_TRUE(tr.isLive(a));
    tr.cancelAll();
    EXPECT_EQ(tr.liveCount(), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"cancel@0", "cancel@0"}));
    EXPECT_FALSE(tr.cancel(a));  // a second cancel calls nothing
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TransitionFixture, CancelInsideCallbacks) {
    auto other = Rect::create(1, 1);
    // Captured by reference, since the id is only known once to() has returned, after first was
    // handed over.
    TransitionId second = 0;
    auto first = params(2 * F, 0, 10);
    first.onComplete = [&](const auto&) {
        calls.push_back("first complete");
        tr.cancel(second);  // stops the other one where it stands
    };
    tr.to(rect, first);
    auto p = params(4 * F, 0, 40);
    p.values = {{"y", 40}};
    p.onCancel = [&](const auto&) { calls.push_back("second cancel"); };
    second = tr.to(other, p);
    run(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"start@1", "start@1", "first complete", "second cancel"}));
    // The older transition steps first, so the other one stopped at its frame-1 value.
    EXPECT_DOUBLE_EQ(other->y(), 10);
    EXPECT_FALSE(tr.isLive(second));

    // Cancelling itself in onStart: no values are set, no completion follows.
    calls.clear();
    rect->setX(0);
    TransitionId self = 0;
    auto own = params(F, 0, 99);
    own.onStart = [&](const auto&) {
        calls.push_back("own start");
        tr.cancel(self);
    };
    // The assignment is in time for onStart because that runs in the next frame and not inside
    // to().
    self = tr.to(rect, own);
    run(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"own start", "cancel@4"}));
    EXPECT_DOUBLE_EQ(rect->x(), 0);

    // onComplete may start a new transition of the same object.
    calls.clear();
    // The follow-up starts at 5 and is stepped from the next frame, so the values read 5 and then
    // 6, with no frame in which both are applied.
    auto chain = params(F, 0, 5);
    chain.onComplete = [&](const auto&) { tr.to(rect, params(F, 0, 6)); };
    tr.to(rect, chain);
    expectTable(run(3), {5, 6, 6});
}

// The rect is removed through its parent. Its transition is dropped at the next step with neither
// onComplete nor onCancel, and x stays where frame 1 left it.
TEST_F(TransitionFixture, ARemovedObjectsTransitionEndsQuietly) {
    auto parent = Group::create();
    parent->insert(rect);
    tr.to(rect, params(100, 0, 100));
    run(1);
    parent->removeSelf();
    run(1);
    EXPECT_EQ(tr.liveCount(), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"start@1"}));
    EXPECT_NEAR(rect->x(), F, 1e-9);
}

TEST_F(TransitionFixture, EasedEndValuesAndMidpoints) {
    // The end value is compared exactly, since a curve evaluated at its end may differ from it by
    // a rounding error. The end must therefore come from the target value itself.
    for (const auto& name : easingNames()) {
        SCOPED_TRACE(name);
        auto r = Rect::create(1, 1);
        TransitionParams p;
        p.time = 5 * F;
        p.easing = easingByName(name);
        ASSERT_TRUE(p.easing);
        p.values = {{"x", 10}, {"alpha", 0}};
        tr.to(r, p);
        t->runtime().advanceFrames(5);
        EXPECT_EQ(r->x(), 10);  // exactly
        EXPECT_EQ(r->alpha(), 0);
    }
    // One point on a curve, where value is the result for a run from 0 to 1. At half time inQuad
    // gives 0.5 squared, 0.25, and outQuad its mirror image, 0.75.
    struct Mid {
        const char* name;
        double at;  // fraction of the duration
        double value;
    };
    // Runs from 0 to 1 over a duration of 1.
    const Mid mids[] = {{"linear", 0.5, 0.5},     {"inQuad", 0.5, 0.25},      {"outQuad", 0.5, 0.75},
                        {"inOutQuad", 0.25, 0.125}, {"inCubic", 0.5, 0.125},  {"outCubic", 0.5, 0.875},
                        {"inQuart", 0.5, 0.0625},  {"inQuint", 0.5, 0.03125}, {"inOutQuint", 0.5, 0.5},
                        {"inSine", 0.5, 1 - std::cos(M_PI / 4)}, {"outSine", 0.5, std::sin(M_PI / 4)},
                        {"inOutSine", 0.5, 0.5},   {"inExpo", 0.5, 0.03125},  {"outExpo", 0.5, 0.96875},
                        {"inCirc", 0.5, 1 - std::sqrt(0.75)}, {"outCirc", 0.5, std::sqrt(0.75)},
                        {"outBounce", 1 / 2.75, 1},  {"outBounce", 0.5, 0.765625}, {"inBounce", 0.5, 0.234375},
                        {"inOutBounce", 0.5, 0.5}, {"inBack", 0.5, -0.0876975}, {"outBack", 0.5, 1.0876975}};
    for (const auto& m : mids) {
        SCOPED_TRACE(m.name);
        // An easing takes the elapsed time, the duration, the start value and the change, in that
        // order. The last is a difference and not the end value.
        EXPECT_NEAR(easingByName(m.name)(m.at, 1, 0, 1), m.value, 1e-6);
    }
    // Elastic and back overshoot; elastic passes its end value early.
    EXPECT_GT(easingByName("outElastic")(0.2, 1, 0, 1), 1);
    EXPECT_LT(easingByName("inElastic")(0.8, 1, 0, 1), 0);
    EXPECT_EQ(easingByName("inElastic")(0.5, 1, 3, 0), 3);  // no change: the start
    // A falling run has to mirror the rising one: 10 less the value for a rise of 10.
    EXPECT_NEAR(easingByName("outElastic")(0.3, 1, 10, -10), 10 - easingByName("outElastic")(0.3, 1, 0, 10), 1e-9);
    // An unknown name gives an empty function, which must be tested before it is called.
    EXPECT_FALSE(easingByName("outIn"));
    EXPECT_EQ(easingNames().size(), 31u);
    EXPECT_NEAR(easingValue("outQuad")(0.5, 1.0, 0.0, 1.0).asNumber(), 0.75, 1e-12);
    EXPECT_TRUE(easingValue("nope").isNil());
}

// Targets need not be display objects. The record shares its table with the target, so the new
// toPos can be read back here, and the text field beside it does no harm.
TEST_F(TransitionFixture, RecordsAndProxiesAreTargets) {
    vl::Value record = vl::Value::record({{"toPos", 0}, {"label", "not a number"}});
    tr.to(std::make_shared<RecordTarget>(record), TransitionParams{.time = 2 * F, .values = {{"toPos", 8}}});
    std::vector<double> writes;
    double scale = 0;
    auto proxy = std::make_shared<ProxyTarget>(
        [&](std::string_view n) -> std::optional<double> {
            // An empty result says there is no such property. The transition then leaves "missing"
            // out and still runs colorScale.
            if (n == "colorScale") return scale;
            return std::nullopt;
        },
        [&](std::string_view n, double v) {
            if (n != "colorScale") return false;
            scale = v;
            writes.push_back(v);
            return true;
        });
    tr.to(proxy, TransitionParams{.time = 2 * F, .values = {{"colorScale", 1}, {"missing", 3}}});
    t->runtime().advanceFrames(3);
    EXPECT_EQ(record.get("toPos").asNumber(), 8);
    // Only the two steps write. Neither the start of the run nor the third frame adds an entry.
    EXPECT_EQ(writes, (std::vector<double>{0.5, 1}));
}

TEST_F(TransitionFixture, ParamsFromARecord) {
    std::vector<std::string> seen;
    vl::Value arg = vl::Value(rect);
    vl::Value record = vl::Value::record({
        {"time", 2 * F},
        {"delay", F},
        {"x", 20},
        {"alpha", 0.5},
        {"transition", "outQuad"},
        {"onStart", vl::Function([&](const vl::Args& a) {
             seen.push_back(a.at(0) == arg ? "start(rect)" : "start(?)");
             return vl::Value();
         })},
        {"onComplete", vl::Function([&](const vl::Args&) {
             seen.push_back("complete");
             return vl::Value();
         })},
    });
    // The callbacks receive the target's object.
    auto p = vl::fromValue<TransitionParams>(record);
    EXPECT_DOUBLE_EQ(p.time, 2 * F);
    EXPECT_DOUBLE_EQ(p.delay, F);
    // The names that are parameters are taken out, and the two numbers left over, x and alpha, are
    // the values to run.
    ASSERT_EQ(p.values.size(), 2u);
    tr.to(rect, p);
    // The delay uses up frame 1, so x is still 0. Half way through, outQuad gives 0.75 of 20,
    // which is 15, and frame 3 ends the run.
    expectTable(run(4), {0, 15, 20, 20});
    EXPECT_EQ(seen, (std::vector<std::string>{"start(rect)", "complete"}));
    // An easing given as a function value.
    record.set("transition", easingValue("inQuad"));
    // Half of the time gives a quarter of the change of 4, so 1.
    EXPECT_NEAR(vl::fromValue<TransitionParams>(record).easing(1, 2, 0, 4), 1, 1e-12);
}

}  // namespace
