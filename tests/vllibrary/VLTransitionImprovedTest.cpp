/*
 * Checks the tween library: its easing equations, the values a tween writes in a given frame, the
 * order of its callbacks, and how it pauses, repeats, reverses and is cancelled. The tween tests
 * make their own TestApp, start tweens on a group, record, joint or accessor pair, and then run
 * frames by hand, so time passes only where a test asks for it. Expectations are therefore tied to
 * frame numbers: a run ends in the first frame whose elapsed time reaches its duration, and a 90
 * ms run takes six frames. Callbacks write to a log, mostly through Calls, which is compared as a
 * whole, so that an extra or misplaced call fails as well as a missing one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Group.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/transition/PropertyTarget.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace {

namespace TI = vl::VLTransitionImproved;
using vl::Tween;
using vl::TweenParams;
using vl::TweenProperty;
using vl::Value;

// One frame is about 16.7 ms. Expected positions are computed from this constant instead of a
// rounded figure, which the tolerance of 1e-9 would not forgive.
constexpr double kFrame = engine::Runtime::kFrameMs;
// Searched for in the console output, so a change of the library's wording has to be repeated
// here.
const char* const kMissing = "Transition Warning: Object Missing. Cancelling transition.";

// A log of callbacks, each entry tagged with the frame it came in.
struct Calls {
    // Held by reference: the log must not be used after the TestApp it was made with is gone.
    engine::App& app;
    std::vector<std::string> log;
    // The callback captures this, so the Calls object must stay in place while a tween can still
    // call it. The frame number is read when the callback runs, not when it is made: cb("start")
    // called in the first frame logs "start@1".
    vl::TweenCallback cb(const std::string& name) {
        return [this, name](const Value&) { log.push_back(name + "@" + std::to_string(app.runtime().frameCount())); };
    }
};

// The arguments of an easing are elapsed time, start value, change and duration. With start 10 and
// change 5, time 0 must give 10 and time 100 must give 15, the third argument being a change and
// not an end value.
TEST(TweenEasings, ThirtyOneNamesStartAndEndWhereTheyShould) {
    const auto& easings = TI::easings();
    EXPECT_EQ(easings.size(), 31u);
    for (const auto& [name, f] : easings) {
        EXPECT_NEAR(f(0, 10, 5, 100), 10, 1e-9) << name;
        EXPECT_NEAR(f(100, 10, 5, 100), 15, 1e-9) << name;
    }
    // Exact ends where the equations give them exactly.
    for (const char* name : {"inExpo", "inOutExpo", "inElastic", "outElastic", "inOutElastic"})
        EXPECT_EQ(easings.at(name)(0, 10, 5, 100), 10) << name;
    // Differs from the list above in one name: inExpo is held to exactness only at its start and
    // outExpo only at its end. Their other ends have to pass just the 1e-9 check.
    for (const char* name : {"outExpo", "inOutExpo", "inElastic", "outElastic", "inOutElastic"})
        EXPECT_EQ(easings.at(name)(100, 10, 5, 100), 15) << name;
    // A change of 0 leaves the elastic easings at the start.
    EXPECT_EQ(easings.at("outElastic")(30, 7, 0, 100), 7);
    // Unknown names are linear.
    EXPECT_EQ(TI::easing("noSuchEasing")(25, 0, 100, 100), 25);
}

TEST(TweenEasings, HalfwayValuesOfEachFamily) {
    const std::vector<std::pair<const char*, double>> halfway = {
        {"linear", 0.5},        {"inQuad", 0.25},         {"outQuad", 0.75},        {"inOutQuad", 0.5},
        {"inCubic", 0.125},     {"outCubic", 0.875},      {"inQuart", 0.0625},      {"outQuart", 0.9375},
        {"inQuint", 0.03125},   {"outQuint", 0.96875},    {"inExpo", 0.03125},      {"outExpo", 0.96875},
        {"inOutExpo", 0.5},     {"inSine", 1 - std::sqrt(0.5)}, {"outSine", std::sqrt(0.5)},
        {"inCirc", 1 - std::sqrt(0.75)}, {"outCirc", std::sqrt(0.75)}, {"inOutCirc", 0.5},
        {"inBack", -0.0876975}, {"outBack", 1.0876975},   {"inOutBack", 0.5},
        {"outBounce", 0.765625}, {"inBounce", 0.234375},  {"inOutBounce", 0.5},
        {"inElastic", -0.015625}, {"outElastic", 1.015625},
    };
    // The looser tolerance of 1e-6 suits table values that are written out in decimals.
    for (const auto& [name, v] : halfway) EXPECT_NEAR(TI::easings().at(name)(50, 0, 1, 100), v, 1e-6) << name;
}

// The partner is the easing that retraces the same path when a run is played backwards. Symmetric
// easings such as linear and inOutBack are their own partners; the bounce test further down relies
// on this table.
TEST(TweenEasings, BouncePartnersSwapInAndOut) {
    const auto& p = TI::easingsBounce();
    EXPECT_EQ(p.size(), 31u);
    EXPECT_EQ(p.at("linear"), "linear");
    EXPECT_EQ(p.at("inQuad"), "outQuad");
    EXPECT_EQ(p.at("outElastic"), "inElastic");
    EXPECT_EQ(p.at("inOutBack"), "inOutBack");
}

// Follows one tween through its whole life. Five frames reach 83.3 of 90 ms, so x is still about
// 92.6; the sixth, at 100 ms, completes it.
TEST(Tween, ALinearTweenFrameByFrame) {
    testing_support::TestApp t;
    Calls calls{*t, {}};
    auto g = engine::Group::create();
    g->setX(0);
    auto tw = TI::to(*t, g, {.x = 100, .alpha = 0, .time = 90, .onStart = calls.cb("start"), .onComplete = calls.cb("complete"),
                             .onStop = calls.cb("stop")});
    // Only the properties given in the parameters are animated; y was not given and must stay
    // untouched.
    EXPECT_TRUE(tw->animated(TweenProperty::X));
    EXPECT_FALSE(tw->animated(TweenProperty::Y));
    EXPECT_EQ(tw->change(TweenProperty::X), 100);
    for (int k = 1; k <= 5; ++k) {
        t->runtime().runFrame(kFrame);
        // The first frame already moves the object by a full frame's share, about 18.5, so elapsed
        // time counts from the call of to() and not from the first step.
        EXPECT_NEAR(g->x(), k * kFrame / 90 * 100, 1e-9) << "frame " << k;
        EXPECT_NEAR(g->alpha(), 1 - k * kFrame / 90, 1e-9) << "frame " << k;
    }
    t->runtime().runFrame(kFrame);
    // Compared exactly: the completion writes the end values themselves instead of evaluating the
    // easing at 100 ms, which would overshoot to about 111.
    EXPECT_EQ(g->x(), 100);
    EXPECT_EQ(g->alpha(), 0);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"start@1", "stop@6", "complete@6"}));
    // True after a normal completion too, so canceled() means that the tween has ended and does
    // not tell how.
    EXPECT_TRUE(tw->canceled());
    EXPECT_TRUE(TI::transitionStack(*t).empty());
    // An ended tween lets go of its object, so a handle that is kept longer does not keep the
    // object with it.
    EXPECT_FALSE(tw->obj());
}

// Guards against rounding in the clock. If the elapsed time came out a hair below 1000 ms for some
// starting frame, the completion would slip to the 61st frame; the starting frames are varied to
// catch that.
TEST(Tween, ASecondTweenEndsOnItsSixtiethFrameWhereverItStarts) {
    for (int startFrame : {0, 1, 2, 5, 7, 599}) {
        testing_support::TestApp t;
        t->runtime().advanceFrames(startFrame);
        Calls calls{*t, {}};
        auto g = engine::Group::create();
        (void)TI::to(*t, g, {.x = 100, .time = 1000, .onComplete = calls.cb("complete")});
        t->runtime().advanceFrames(59);
        EXPECT_TRUE(calls.log.empty()) << "started after frame " << startFrame;
        EXPECT_LT(g->x(), 100);
        t->runtime().advanceFrames(1);
        EXPECT_EQ(calls.log, (std::vector<std::string>{"complete@" + std::to_string(startFrame + 60)}))
            << "started after frame " << startFrame;
        EXPECT_EQ(g->x(), 100);
    }
}

// The object is looked for in each frame even if the tween animates nothing. Removed after frame
// 30, it is missed in frame 31, which calls stop and cancel, but not complete, and writes the
// warning.
TEST(Tween, ATweenWithoutPropertiesAndItsObjectRemovedMeanwhile) {
    for (bool remove : {false, true}) {
        testing_support::TestApp t;
        Calls calls{*t, {}};
        auto g = engine::Group::create();
        auto tw = TI::to(*t, g, {.time = 1000, .onStart = calls.cb("start"), .onComplete = calls.cb("complete"),
                                 .onStop = calls.cb("stop"), .onCancel = calls.cb("cancel")});
        t->runtime().advanceFrames(30);
        if (remove) g->removeSelf();
        // Makes 62 frames in all, two past the regular end, so that both outcomes are in the log
        // by then.
        t->runtime().advanceFrames(32);
        if (remove) {
            EXPECT_EQ(calls.log, (std::vector<std::string>{"start@1", "stop@31", "cancel@31"}));
            EXPECT_TRUE(t->console().contains(kMissing));
        } else {
            // 1000 ms is 60 frames on the clock, exactly.
            EXPECT_EQ(calls.log, (std::vector<std::string>{"start@1", "stop@60", "complete@60"}));
            EXPECT_FALSE(t->console().contains(kMissing));
        }
    }
}

// The start callback waits for the delay. At 40 ms, frames 1 and 2 (16.7 and 33.3 ms) are too
// early and frame 3 (50 ms) starts the tween; ten paused frames move that to frame 13.
TEST(Tween, DelayAndPausesAreOutsideTheRun) {
    struct Case {
        const char* what;
        double delay;
        // A negative pauseAtFrame pauses the tween before the first frame is run.
        int pauseAtFrame, pausedFrames;  // 0: no pause
        std::string startFrame;
    };
    const std::vector<Case> cases = {
        {"no delay: the first frame starts", 0, 0, 0, "start@1"},
        {"a 40 ms delay waits two frames", 40, 0, 0, "start@3"},
        {"paused in its delay: later by the paused time", 40, 1, 10, "start@13"},
        {"paused before any frame", 0, -1, 5, "start@6"},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        Calls calls{*t, {}};
        auto g = engine::Group::create();
        auto tw = TI::to(*t, g, {.x = 90, .time = 90, .delay = c.delay, .onStart = calls.cb("start")});
        if (c.pauseAtFrame < 0) tw->pause();
        for (int f = 1; f <= 30; ++f) {
            t->runtime().runFrame(kFrame);
            if (f == c.pauseAtFrame) tw->pause();
            // The maximum counts a pause made before the first frame from frame 0: -1 with 5
            // paused frames resumes after frame 5, and the start follows in frame 6.
            if (c.pausedFrames && f == std::max(c.pauseAtFrame, 0) + c.pausedFrames) tw->resume();
        }
        EXPECT_EQ(calls.log, std::vector<std::string>{c.startFrame}) << c.what;
        // Thirty frames suffice for the latest case, which ends in frame 18, so a pause must only
        // shift the run and not cut it short.
        EXPECT_EQ(g->x(), 90) << c.what;
    }
}

// A loopCount of 2 means two repeats after the first run, three runs in all, and -1 repeats
// without end. onLoop is called at each repeat, and the last run ends with onComplete instead.
TEST(Tween, RepeatsForwardAndEndless) {
    for (int loops : {2, -1}) {
        testing_support::TestApp t;
        Calls calls{*t, {}};
        auto g = engine::Group::create();
        TI::to(*t, g, {.x = 100, .time = 90, .loopCount = loops, .onStart = calls.cb("start"),
                       .onComplete = calls.cb("complete"), .onLoop = calls.cb("loop")});
        t->runtime().advanceFrames(60);
        if (loops == 2) {
            // Three runs of six frames: the time beyond a run's end is dropped at each repeat.
            EXPECT_EQ(calls.log, (std::vector<std::string>{"start@1", "loop@6", "loop@12", "complete@18"}));
        } else {
            // Sixty frames hold ten runs of six frames, and each of them ends in a repeat.
            EXPECT_EQ(std::count_if(calls.log.begin(), calls.log.end(), [](const auto& s) { return s.starts_with("loop"); }),
                      10);
            // Looking at the last entry is enough, because nothing would be logged after a
            // completion.
            EXPECT_EQ(calls.log.back().find("complete"), std::string::npos);
        }
    }
}

// Fixes the order within a frame: start comes before the fractions reached by the first step, and
// at the end the remaining fractions come before stop and complete. The fractions are armed again
// for the repeat.
TEST(Tween, TheOrderOfCallbacksFrameByFrame) {
    testing_support::TestApp t;
    Calls calls{*t, {}};
    auto g = engine::Group::create();
    TweenParams p{.x = 100, .time = 40, .loopCount = 1, .onStart = calls.cb("start"), .onComplete = calls.cb("complete"),
                  .onStop = calls.cb("stop"), .onCancel = calls.cb("cancel"), .onLoop = calls.cb("loop")};
    for (double f : {0.25, 0.75, 1.0}) {
        p.onFrac.push_back({f, [&calls, f](const Value&, double) {
                                // Cuts the six decimals of to_string down to two, so 0.25 becomes
                                // "frac0.25".
                                calls.log.push_back("frac" + std::to_string(f).substr(0, 4) + "@" +
                                                    std::to_string(calls.app.runtime().frameCount()));
                            }});
    }
    TI::to(*t, g, p);
    // Two frames more than the two runs need, so a callback arriving after the completion would
    // show up in the log.
    t->runtime().advanceFrames(8);
    // Frames of 16.7 ms over runs of 40 ms: a run ends in its third frame; the repeat and the
    // completion first fire the fractions not yet reached.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"start@1", "frac0.25@1", "frac0.75@2", "frac1.00@3", "loop@3",
                                                   "frac0.25@4", "frac0.75@5", "frac1.00@6", "stop@6", "complete@6"}));
    EXPECT_EQ(g->x(), 100);
}

// On the way back start and end change places and the easing changes to its partner, which
// retraces the path: a quarter into the second run outQuad gives 56.25, just what inQuad gave at
// three quarters of the first.
TEST(Tween, ABounceRunsBackWithThePartnerEasingAndMirrorsItsFractions) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    std::vector<std::pair<int, double>> fractions;
    TweenParams p{.x = 100, .transition = "inQuad", .time = 160, .loopCount = 1, .loopDirection = "bounce"};
    p.onFrac.push_back({0.25, [&](const Value&, double f) { fractions.emplace_back(t->runtime().frameCount(), f); }});
    auto tw = TI::to(*t, g, p);
    auto inQuad = TI::easings().at("inQuad");
    auto outQuad = TI::easings().at("outQuad");
    for (int k = 1; k <= 9; ++k) {
        t->runtime().runFrame(kFrame);
        // Nine frames are 150 of 160 ms, the last ones that fall inside the run.
        EXPECT_NEAR(g->x(), inQuad(k * kFrame, 0, 100, 160), 1e-9) << "frame " << k;
    }
    t->runtime().runFrame(kFrame);  // frame 10: the run is over, the repeat reverses the tween
    EXPECT_EQ(tw->transitionEasing(), "outQuad");
    EXPECT_EQ(tw->startValue(TweenProperty::X), 100);
    EXPECT_EQ(tw->endValue(TweenProperty::X), 0);
    for (int k = 1; k <= 9; ++k) {
        t->runtime().runFrame(kFrame);
        // The second run counts from zero at frame 10. The 6.7 ms by which that frame passed the
        // end of the first run are not carried over.
        EXPECT_NEAR(g->x(), outQuad(k * kFrame, 100, -100, 160), 1e-9) << "second run, frame " << k;
    }
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(g->x(), 0);  // the first run's start values
    EXPECT_TRUE(tw->canceled());
    // 25 % of the first run (t = 50 ms at frame 3), 75 % of the second (t = 133 ms, frame 18).
    EXPECT_EQ(fractions, (std::vector<std::pair<int, double>>{{3, 0.25}, {18, 0.75}}));
}

// With a time of 10 ms the first frame is already past the end, so no ordinary step happens. The
// completion has to fire the pending fractions itself, while 1.5 is beyond the run and never
// fires.
TEST(Tween, FractionsOutsideTheRunAndACompletionWithoutAStep) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    std::vector<double> fired;
    auto listener = [&](const Value&, double f) { fired.push_back(f); };
    std::vector<double> xs;
    TweenParams p{.x = 100, .time = 10};
    // Deliberately unsorted: the expected result shows that the completion goes by list order and
    // not by size.
    for (double f : {1.5, 0.5, 1.0, -0.5}) p.onFrac.push_back({f, listener});
    p.onFrac.push_back({0.0, listener});
    auto tw = TI::to(*t, g, p);
    // The first frame comes after delay + time: completion, the fractions up to 1 in list order.
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(fired, (std::vector<double>{0.5, 1.0, -0.5, 0.0}));
    EXPECT_EQ(g->x(), 100);

    // A fraction of 0 or less fires at the first step.
    fired.clear();
    // One frame of 200 ms is a fraction of about 0.08, which reaches 0 but not 0.6.
    TweenParams q{.x = 0, .time = 200};
    q.onFrac.push_back({0.0, listener});
    q.onFrac.push_back({0.6, listener});
    TI::to(*t, g, q);
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(fired, std::vector<double>{0.0});
}

// A zero duration must not be divided by. Frame 1 (16.7 ms) lies inside the 20 ms delay and leaves
// x alone; frame 2 (33.3 ms) puts it straight at 50.
TEST(Tween, ATimeOfZeroCompletesAfterTheDelayWithoutAStep) {
    testing_support::TestApp t;
    Calls calls{*t, {}};
    auto g = engine::Group::create();
    TI::to(*t, g, {.x = 50, .time = 0, .delay = 20, .onComplete = calls.cb("complete")});
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(g->x(), 0);
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(g->x(), 50);
    EXPECT_EQ(calls.log, std::vector<std::string>{"complete@2"});
}

// from() sets the object to the given values at once and then animates to the values it had
// before.
TEST(Tween, FromJumpsToTheGivenValuesAndRunsBack) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    g->setX(100);
    Value record = Value::record({{"x", 0}, {"time", 90}});
    vl::vlRequire(*t).require("vllibrary.VLTransitionImproved").get("from")(g, record);
    EXPECT_EQ(g->x(), 0);
    // The call writes the old value back into the caller's record, here 100 in place of 0. A
    // record used for a second call would therefore start from other numbers.
    EXPECT_EQ(record.get("x"), Value(100));
    t->runtime().advanceFrames(6);
    EXPECT_EQ(g->x(), 100);

    // With delta: the mask moves by the offset and runs back; nothing else is animated.
    g->setMaskX(5);
    TweenParams p{.delta = true, .maskX = 10, .time = 90};
    auto tw = TI::from(*t, g, p);
    EXPECT_EQ(g->maskX(), 15);
    // The parameters are changed here as well: from 5 the offset 10 jumps to 15, and the stored
    // offset becomes -10, which leads back to 5.
    EXPECT_EQ(p.maskX, std::optional<double>(-10));
    EXPECT_EQ(tw->change(TweenProperty::MaskX), -10);
    for (std::size_t i = 0; i < vl::kTweenPropertyCount; ++i)
        EXPECT_EQ(tw->animated(static_cast<TweenProperty>(i)), static_cast<TweenProperty>(i) == TweenProperty::MaskX);
    t->runtime().advanceFrames(6);
    EXPECT_EQ(g->maskX(), 5);
}

// Cancelling calls stop and then cancel, once, also for a paused tween. A tween that has already
// ended gets no further calls, and passing true as the second argument leaves out the cancel
// callback.
TEST(Tween, CancellingCallsStopAndCancelOnceAndEndedTweensNothing) {
    testing_support::TestApp t;
    Calls calls{*t, {}};
    auto g = engine::Group::create();
    // A completed tween: cancelling it calls nothing.
    auto done = TI::to(*t, g, {.time = 10, .onStop = calls.cb("done-stop"), .onCancel = calls.cb("done-cancel")});
    t->runtime().runFrame(kFrame);
    TI::cancel(done);
    // A paused one: stop, then cancel.
    auto paused = TI::to(*t, g, {.time = 500, .onStop = calls.cb("paused-stop"), .onCancel = calls.cb("paused-cancel")});
    paused->pause();
    TI::cancel(paused);
    TI::cancel(paused);
    // As completed: no cancel callback.
    auto quiet = TI::to(*t, g, {.time = 500, .onStop = calls.cb("quiet-stop"), .onCancel = calls.cb("quiet-cancel")});
    TI::cancel(quiet, true);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"done-stop@1", "paused-stop@1", "paused-cancel@1", "quiet-stop@1"}));
    // Resuming an ended tween does not restart it.
    paused->resume();
    // Forty frames are about 667 ms, longer than the 500 ms of these tweens, so one that had come
    // back to life would end within them and log its stop again.
    t->runtime().advanceFrames(40);
    EXPECT_EQ(calls.log.size(), 4u);
    EXPECT_TRUE(TI::transitionStack(*t).empty());
}

// Both callbacks cancel the tween that is just being cancelled. The nested calls must return
// without effect, or they would recurse without end; the outer call still goes on from stop to
// cancel.
TEST(Tween, ACancelCallbackThatCancelsItsOwnTweenDoesNotRecurse) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    int stops = 0, cancels = 0;
    // Declared first and captured by reference, because the tween does not exist yet when its
    // callbacks are written. They run only from the cancel below, when the handle has been set.
    std::shared_ptr<Tween> tw;
    tw = TI::to(*t, g, {.time = 500,
                        .onStop = [&](const Value&) {
                            ++stops;
                            TI::cancel(tw);
                        },
                        .onCancel = [&](const Value&) {
                            ++cancels;
                            TI::cancel(tw);
                        }});
    TI::cancel(tw);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(TI::transitionStack(*t).empty());
    tw.reset();
}

// After every callback the tween has to check whether it is still alive before it goes on with the
// frame. Otherwise a tween cancelled in onStart would still move its object and report a
// completion.
TEST(Tween, ACallbackThatEndsItsOwnTweenStopsThatFramesWork) {
    testing_support::TestApp t;
    Calls calls{*t, {}};
    auto g = engine::Group::create();
    std::shared_ptr<Tween> tw;
    // onStart cancels: no step follows; a time of 10 would otherwise complete in this frame.
    tw = TI::to(*t, g, {.x = 100, .time = 10, .onStart = [&](const Value&) { TI::cancel(tw); },
                        .onComplete = calls.cb("complete"), .onStop = calls.cb("stop")});
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(g->x(), 0);
    EXPECT_EQ(calls.log, std::vector<std::string>{"stop@1"});
    // A fraction listener that cancels during the completion: no onComplete.
    calls.log.clear();
    TweenParams p{.x = 100, .time = 10, .onComplete = calls.cb("complete")};
    // Reached from within the completion, as 10 ms are over in the first frame. The cancel comes
    // between the fractions and onComplete and must suppress the latter.
    p.onFrac.push_back({0.5, [&](const Value&, double) { TI::cancel(tw); }});
    tw = TI::to(*t, g, p);
    t->runtime().runFrame(kFrame);
    EXPECT_TRUE(calls.log.empty());
    tw.reset();
}

// The stack changes while the library is at work on it: cancelling c also takes out a, which
// leaves only b, and a completion adds a new tween for the same object.
TEST(Tween, CallbacksMayCancelAndStartOtherTweens) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    auto a = TI::to(*t, g, {.time = 500});
    auto b = TI::to(*t, g, {.time = 500});
    auto c = TI::to(*t, g, {.time = 500, .onCancel = [&](const Value&) { TI::cancel(a); }});
    TI::cancel(c);
    EXPECT_EQ(TI::transitionStack(*t), std::vector<std::shared_ptr<Tween>>{b});
    TI::cancel(b);
    // onComplete starting a new tween of the same object: the new tween runs.
    std::shared_ptr<Tween> next;
    TI::to(*t, g, {.x = 10, .time = 10, .onComplete = [&](const Value& o) {
                       next = TI::to(*t, o, {.x = 20, .time = 10});
                   }});
    // The first tween ends in the first of these frames, and the remaining two are enough for the
    // 10 ms tween that its callback started.
    t->runtime().advanceFrames(3);
    EXPECT_EQ(g->x(), 20);
    EXPECT_TRUE(next->canceled());
}

// cancelAll goes from the newest tween to the oldest. A tween started by a callback on the way is
// not part of that pass: it stays on the stack and runs to its end.
TEST(Tween, CancelAllSkipsEndedTweensAndKeepsOnesStartedMeanwhile) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    std::vector<std::string> order;
    std::shared_ptr<Tween> started;
    auto older = TI::to(*t, g, {.time = 500, .onCancel = [&](const Value&) { order.push_back("older"); }});
    TI::to(*t, g, {.time = 500, .onCancel = [&](const Value&) {
                       order.push_back("newer");
                       started = TI::to(*t, g, {.x = 30, .time = 10});
                   }});
    TI::pauseAll(*t);
    EXPECT_FALSE(older->isActive());
    TI::resumeAll(*t);
    EXPECT_TRUE(older->isActive());
    TI::cancelAll(*t);
    EXPECT_EQ(order, (std::vector<std::string>{"newer", "older"}));
    // The tween the callback started stays live and reachable.
    EXPECT_EQ(TI::transitionStack(*t), std::vector<std::shared_ptr<Tween>>{started});
    t->runtime().advanceFrames(2);
    EXPECT_EQ(g->x(), 30);
}

// A paused tween does not check its object, so ten frames after the removal there is still no
// warning. The first frame after the resume notices the loss and ends the tween.
TEST(Tween, APausedTweenLooksForItsObjectOnlyAfterTheResume) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    auto tw = TI::to(*t, g, {.x = 10, .time = 500});
    tw->pause();
    g->removeSelf();
    t->runtime().advanceFrames(10);
    EXPECT_FALSE(t->console().contains(kMissing));
    tw->resume();
    t->runtime().runFrame(kFrame);
    EXPECT_TRUE(t->console().contains(kMissing));
    EXPECT_TRUE(tw->canceled());
}

// Besides display objects, a tween takes records and pairs of accessors. Current values are read
// when the tween is made, so a target lacking a requested property is refused at the call and not
// in a later frame.
TEST(Tween, RecordsPropertyTargetsAndNamedFields) {
    testing_support::TestApp t;
    // A record: its numeric fields, a record never vanishes.
    Value record = Value::record({{"x", 1}, {"toPos", 0}});
    TweenParams p{.x = 11, .time = 10};
    // Fields outside the fixed set of properties are passed by name together with their end value.
    p.fields.emplace_back("toPos", -40);
    TI::to(*t, record, p);
    // A pair of accessors.
    double level = 0;
    // An empty optional tells the tween that the target has no such property.
    auto proxy = std::make_shared<engine::ProxyTarget>(
        [&](std::string_view n) { return n == "alpha" ? std::optional<double>(level) : std::nullopt; },
        [&](std::string_view n, double v) { return n == "alpha" && (level = v, true); });
    TI::to(*t, proxy, {.alpha = 0.75, .time = 10});
    t->runtime().runFrame(kFrame);
    EXPECT_EQ(record.get("x"), Value(11));
    EXPECT_EQ(record.get("toPos"), Value(-40));
    EXPECT_TRUE(record.get("y").isNil());  // moved in x only: no field y appears
    EXPECT_EQ(level, 0.75);
    // A property the object lacks is the caller's error.
    EXPECT_THROW(TI::to(*t, proxy, {.x = 1}), vl::Error);
    // An empty Value offers nothing to animate and is refused in the same way.
    EXPECT_THROW(TI::to(*t, Value(), {.x = 1}), vl::Error);
}

// A curve is called with its own start time plus the elapsed time, without easing: 1000 and one
// frame give 1016.7. The point it returns replaces what x was given.
TEST(Tween, CurvesTakeElapsedTimeAndPrevailOverXAndY) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    std::vector<double> seen;
    auto curve = [&](double at) {
        seen.push_back(at);
        return std::pair{at, -at};
    };
    // An easing on x would differ from the curve's elapsed time; the curve comes last and wins.
    TweenParams p{.x = 500, .transition = "inQuad", .time = 40};
    p.parametrizedCurve = vl::TweenCurve{1000, curve};
    TI::to(*t, g, p);
    t->runtime().runFrame(kFrame);
    EXPECT_NEAR(g->x(), 1000 + kFrame, 1e-9);
    EXPECT_NEAR(g->y(), -(1000 + kFrame), 1e-9);
    // Three frames are 50 ms, yet the curve is last asked for 1000 + 40, since the completion uses
    // the duration and not the time that has really passed.
    t->runtime().advanceFrames(2);
    // The completion places it at the curve's point for the whole run.
    EXPECT_EQ(g->x(), 1040);
    EXPECT_EQ(g->y(), -1040);
    EXPECT_EQ(seen.back(), 1040);
    // With delta the curves are not honoured.
    seen.clear();
    TweenParams q{.delta = true, .x = 10, .time = 40};
    q.parametrizedCurve = vl::TweenCurve{0, curve};
    TI::to(*t, g, q);
    t->runtime().advanceFrames(3);
    EXPECT_TRUE(seen.empty());
    // The offset of 10 is added to the 1040 left by the first tween, so x itself is still animated
    // when the curve is ignored.
    EXPECT_EQ(g->x(), 1050);

    // The target point of a touch joint follows its own curve.
    auto& world = t->get<engine::PhysicsWorld>();
    auto hero = engine::Group::create();
    engine::FixtureDef circle;
    circle.radius = 10;
    auto body = world.addBody(*hero, engine::BodyDef{.fixtures = {circle}});
    auto joint = world.newTouchJoint(*body, 0, 0);
    TweenParams r{.time = 40};
    r.parametrizedCurveTarget = vl::TweenCurve{0, [](double at) { return std::pair{at, 2 * at}; }};
    TI::to(*t, joint, r);
    t->runtime().runFrame(kFrame);
    EXPECT_NEAR(joint->target().x, kFrame, 1e-3);
    EXPECT_NEAR(joint->target().y, 2 * kFrame, 1e-3);
}

// Missing abilities are treated in two ways: velocity on an object without a body is silently left
// out, while a target point on something that is no touch joint throws.
TEST(Tween, ABodysVelocityAndATouchJointsTarget) {
    testing_support::TestApp t;
    auto& world = t->get<engine::PhysicsWorld>();
    // Without this, gravity would add to the vertical velocity that is compared after the frame.
    world.setGravity(0, 0);
    auto hero = engine::Group::create();
    engine::FixtureDef circle;
    circle.radius = 10;
    auto body = world.addBody(*hero, engine::BodyDef{.fixtures = {circle}});
    body->setLinearVelocity(40, 0);
    // Only vy is given. A body's velocity is set as a pair, so the 40 in x has to be kept when y
    // is written.
    TI::to(*t, hero, {.vy = -300, .time = 10});
    auto joint = world.newTouchJoint(*body, 0, 0);
    TI::to(*t, joint, {.targetX = 50, .time = 10});
    // A display object without a body has no velocity: vx and vy are left out.
    auto plain = engine::Group::create();
    auto tw = TI::to(*t, plain, {.vx = 5, .time = 10});
    EXPECT_FALSE(tw->animated(TweenProperty::Vx));
    t->runtime().runFrame(kFrame);
    EXPECT_NEAR(body->linearVelocity().x, 40, 1e-3);
    EXPECT_NEAR(body->linearVelocity().y, -300, 1e-3);
    EXPECT_NEAR(joint->target().x, 50, 1e-4);  // single precision inside the world
    EXPECT_NEAR(joint->target().y, 0, 1e-4);
    // No target point: an error.
    EXPECT_THROW(TI::to(*t, plain, {.targetY = 1}), vl::Error);
}

// The same calls through the record that the module returns, with parameters looked up by field
// name. onComplete gets the object as its first argument, and a fraction listener gets the
// fraction as its second.
TEST(Tween, TheModuleRecordTakesParameterRecords) {
    testing_support::TestApp t;
    Value module = vl::vlRequire(*t).require("vllibrary.VLTransitionImproved");
    auto g = engine::Group::create();
    std::vector<std::string> log;
    Value params = Value::record({
        {"y", 60},
        {"time", 90},
        {"transition", "outQuad"},
        {"onComplete", vl::Function([&](const vl::Args& a) {
             log.push_back(a.at(0) == Value(g) ? "complete with the object" : "complete");
             return Value();
         })},
        // One fraction record given alone.
        {"onFrac", Value::record({{"fraction", 0.5}, {"listener", vl::Function([&](const vl::Args& a) {
                                      log.push_back("fraction " + a.at(1).toString());
                                      return Value();
                                  })}})},
    });
    Value h = module.get("to")(g, params);
    auto tw = h.asObjectOf<Tween>();
    // An assertion that ends the test here, because the handle is dereferenced next.
    ASSERT_TRUE(tw);
    EXPECT_EQ(tw->transitionEasing(), "outQuad");
    EXPECT_EQ(tw->transitionEasingBounce(), "inQuad");
    t->runtime().advanceFrames(6);
    EXPECT_EQ(g->y(), 60);
    EXPECT_EQ(log, (std::vector<std::string>{"fraction 0.5", "complete with the object"}));
    // An easing that is not a name is linear, with one warning.
    t->console().take();
    // The number 3 is refused as an easing name, but the tween is still made; the exact comparison
    // of the console below also rules out a second warning.
    Value lin = module.get("to")(g, Value::record({{"x", 1}, {"transition", 3}}));
    EXPECT_EQ(lin.asObjectOf<Tween>()->transitionEasing(), "linear");
    EXPECT_EQ(t->console().take(), std::vector<std::string>{
                                       "WARNING : VLTransitionImproved : to - field 'transition' expected string, got number"});
    module.get("cancelAll")();
    EXPECT_TRUE(TI::transitionStack(*t).empty());
}

}  // namespace

namespace {
// Room made for fewer tweens than then run at once: none of the room shows as a tween, and every
// tween of the larger burst runs to its end as without it.
TEST(Tween, RoomMadeForTweensShowsNothingAndABurstPastItStillRuns) {
    // Five tweens outgrow the room made for two, so the stack has to grow while it holds live
    // tweens.
    testing_support::TestApp t;
    TI::reserve(*t, 2);
    EXPECT_TRUE(TI::transitionStack(*t).empty());
    Calls calls{*t, {}};
    std::vector<engine::GroupPtr> groups;
    for (int i = 0; i < 5; ++i) {
        groups.push_back(engine::Group::create());
        (void)TI::to(*t, groups.back(), {.x = 10.0 * (i + 1), .time = 90, .onComplete = calls.cb("end " + std::to_string(i))});
    }
    EXPECT_EQ(TI::transitionStack(*t).size(), 5u);
    for (int k = 0; k < 6; ++k) t->runtime().runFrame(kFrame);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(groups[i]->x(), 10.0 * (i + 1)) << i;
    // All five end in the same frame, and their callbacks come in the order in which the tweens
    // were started.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"end 0@6", "end 1@6", "end 2@6", "end 3@6", "end 4@6"}));
    EXPECT_TRUE(TI::transitionStack(*t).empty());
}
}  // namespace
