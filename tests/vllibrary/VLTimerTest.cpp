/*
 * Checks pausable timers on a clock that moves only when a test runs frames, from single handles
 * through the app's registry and a host's named timers to the dynamic modules. A typical test
 * starts a timer, moves the clock with runTo, pauses or resumes in between, and compares the
 * recorded firing times or log entries with the expected ones. runTo takes an absolute time and
 * cannot go back, so the times within a test have to rise. The expected times rest on one rule:
 * paused time does not count, so a pause moves the next firing later by its own length. A repeat
 * count of 0 runs without end, and one below 0 fires once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTimer.hpp"

namespace {

using vl::PausableTimer;
using vl::TimerEvent;
using vl::Value;

// Runs frames until the clock reaches `ms` (frames of 1000/60 ms; use multiples of 50 ms).
void runTo(engine::App& app, double ms) {
    while (app.runtime().now() < ms - 1e-6) app.runtime().runFrame(engine::Runtime::kFrameMs);
}

// The clock readings at which a callback ran.
struct Firings {
    // Readings are in milliseconds since the app's clock began, not since the timer started.
    std::vector<double> at;
    // The callback refers to this object and to the app, so both must stay in place for as long as
    // the timer can fire.
    vl::TimerCallback callback(engine::App& app) {
        return [this, &app](const TimerEvent&) { at.push_back(app.runtime().now()); };
    }
};

// The size is asserted first because the loop indexes both lists. A failed assertion leaves only
// this function, and the calling test goes on. The tolerance absorbs the rounding from adding up
// frames of 1000/60 ms.
void expectTimes(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "firing " << i;
}

TEST(PausableTimer, PauseKeepsTheTimeLeftOfTheInterval) {
    // duration, repeats, pause at, resume at, expected firings (and when onEnd runs).
    struct Case {
        const char* what;
        double duration;
        int repeats;
        double pauseAt, resumeAt, until;
        std::vector<double> firings;
        std::vector<double> onEnd;
    };
    // In the second case the timer fires at 1000 and is next due at 2000. Paused at 1250 it has
    // 750 ms left, so after the resume at 5000 it fires at 5750, and then a full interval later at
    // 6750. In the third, the pause at 1200 leaves 300 ms of the interval, giving 2300. The end
    // callback is expected at the time of the last firing, and each run goes on past it to show
    // that nothing follows.
    const std::vector<Case> cases = {
        {"a one-shot paused 400 ms in fires 600 ms after the resume", 1000, 1, 400, 2400, 5000, {3000}, {3000}},
        {"three firings paused 250 ms after the first", 1000, 3, 1250, 5000, 9000, {1000, 5750, 6750}, {6750}},
        {"an endless timer fires the rest, then every interval", 500, 0, 1200, 2000, 3400,
         {500, 1000, 2300, 2800, 3300}, {}},
        {"a pause before the first firing of a repeating timer", 1000, 2, 300, 1000, 5000, {1700, 2700}, {2700}},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        Firings fired, ended;
        // Separate recorders tell the firings from the end call, although both can happen at the
        // same clock time.
        auto h = vl::newTimer(*t, c.duration, fired.callback(*t), c.repeats, {.onEnd = ended.callback(*t)});
        runTo(*t, c.pauseAt);
        h->pause();
        EXPECT_TRUE(h->paused());
        EXPECT_NEAR(h->pausingTime(), c.pauseAt, 1e-6);
        runTo(*t, c.resumeAt);
        h->resume();
        runTo(*t, c.until);
        SCOPED_TRACE(c.what);
        expectTimes(fired.at, c.firings);
        expectTimes(ended.at, c.onEnd);
        // The endless timer is the one case without an end time, so its handle must still be live.
        EXPECT_EQ(h->shouldRemove(), !c.onEnd.empty());
    }
}

// The first pause at 400 leaves 600 ms, and the resume at 900 gives a firing at 1500. Had the
// second pause measured the remainder again, only 100 ms would be left and the timer would fire at
// 1000.
TEST(PausableTimer, PausingTwiceKeepsTheFirstRemainder) {
    testing_support::TestApp t;
    Firings fired;
    auto h = vl::newTimer(*t, 1000, fired.callback(*t));
    runTo(*t, 400);
    h->pause();
    runTo(*t, 900);
    h->pause();
    EXPECT_NEAR(h->remainingTime(), 600, 1e-6);
    EXPECT_NEAR(h->pausingTime(), 400, 1e-6);
    h->resume();
    runTo(*t, 2000);
    expectTimes(fired.at, {1500});
}

TEST(PausableTimer, EndedHandlesCallNothingMore) {
    testing_support::TestApp t;
    Firings fired, ended;
    // A count below 0 ends after the first firing.
    auto once = vl::newTimer(*t, 100, fired.callback(*t), -1, {.onEnd = ended.callback(*t)});
    // A callback that cancels its own handle gets no onEnd.
    std::shared_ptr<PausableTimer> self;
    int selfCalls = 0, selfEnds = 0;
    self = vl::newTimer(
        *t, 100, [&](const TimerEvent& e) {
            ++selfCalls;
            // The handle is cancelled from inside its last firing, before the end callback would
            // be due, and the cancel wins even though the count is used up.
            e.timer->cancel();
        },
        1, {.onEnd = [&](const TimerEvent&) { ++selfEnds; }});
    runTo(*t, 1000);
    expectTimes(fired.at, {100});
    expectTimes(ended.at, {100});
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(selfEnds, 0);
    // Pausing and resuming an ended handle is harmless.
    once->pause();
    once->resume();
    runTo(*t, 2000);
    EXPECT_EQ(fired.at.size(), 1u);
    // The resume of the ended handle must not have started a timer in the runtime again.
    EXPECT_EQ(t->runtime().timerCount(), 0u);
}

// The pause at 50 leaves half of the 100 ms, so the resume at 500 gives a firing at 550. The
// negative count has to survive the pause: the timer still gets its one firing and its end call.
TEST(PausableTimer, ACountBelowZeroPausedBeforeItsFiringStillFiresOnce) {
    testing_support::TestApp t;
    Firings fired, ended;
    auto h = vl::newTimer(*t, 100, fired.callback(*t), -1, {.onEnd = ended.callback(*t)});
    runTo(*t, 50);
    h->pause();
    runTo(*t, 500);
    h->resume();
    runTo(*t, 1000);
    expectTimes(fired.at, {550});
    expectTimes(ended.at, {550});
    EXPECT_TRUE(h->shouldRemove());
    EXPECT_EQ(t->runtime().timerCount(), 0u);
}

TEST(PausableTimer, TheEventCarriesTheHandlesNameAndUserData) {
    testing_support::TestApp t;
    Value name, data;
    int count = 0;
    // The returned handle is dropped on purpose of nothing here needing it; the timer fires all
    // the same, so callers need not keep the handle of a running timer.
    vl::newTimer(
        *t, 50,
        [&](const TimerEvent& e) {
            name = e.name();
            data = e.userData();
            // The count includes the firing being reported, so the first event carries 1.
            count = e.count;
        },
        1, {.name = Value("blink"), .userData = Value(7)});
    runTo(*t, 100);
    EXPECT_EQ(name, Value("blink"));
    EXPECT_EQ(data, Value(7));
    EXPECT_EQ(count, 1);
}

TEST(TimerRegistry, TimerArrayHoldsStartedHandlesUntilTheyEnd) {
    testing_support::TestApp t;
    Firings fired;
    auto a = vl::timer::performWithDelay(*t, 100, fired.callback(*t));
    auto b = vl::timer::performWithDelay(*t, 1000, fired.callback(*t), 0);
    // The last argument keeps this handle out of the registry, though it runs like the others.
    auto hidden = vl::timer::performWithDelay(*t, 1000, fired.callback(*t), 1, false);
    // The array lists the handles in the order they were started.
    EXPECT_EQ(vl::timer::timerArray(*t), (std::vector<std::shared_ptr<PausableTimer>>{a, b}));
    runTo(*t, 200);
    // A finished handle is no longer in the registry; a cancelled one neither.
    EXPECT_EQ(vl::timer::timerArray(*t), (std::vector<std::shared_ptr<PausableTimer>>{b}));
    // Cancelling a null handle is accepted and does nothing, whereas pausing one raises an error.
    vl::timer::cancel(*t, nullptr);
    vl::timer::cancelAll(*t);
    EXPECT_TRUE(b->shouldRemove());
    EXPECT_TRUE(vl::timer::timerArray(*t).empty());
    // A handle started with add false escapes cancel-all.
    runTo(*t, 1100);
    // The reading at 100 is from the first timer and the one at 1000 from the unregistered one.
    // The cancelled endless timer was due at 1000 too, and would have added a second reading
    // there.
    expectTimes(fired.at, {100, 1000});
    EXPECT_TRUE(hidden->shouldRemove());
}

// A record with timer controls.
struct Host : vl::TimerControls {
    explicit Host(engine::App& app) : TimerControls(app) {}
};

// The first timer was due at 500, but its namesake replaces it at 200 and fires at 700. Running on
// to 1000 passes both times, so a surviving first timer would show in the log.
TEST(TimerControls, NamedTimersReplaceTheirNamesakes) {
    testing_support::TestApp t;
    Host host(*t);
    std::vector<std::string> log;
    host.startTimer("blink", 500, [&](const TimerEvent&) { log.push_back("old"); });
    runTo(*t, 200);
    host.startTimer("blink", 500, [&](const TimerEvent&) { log.push_back("new"); });
    runTo(*t, 1000);
    EXPECT_EQ(log, std::vector<std::string>{"new"});
}

TEST(TimerControls, ANamedTimerStartedOverAPausedOneLeavesNoTimerOutsideTheControls) {
    testing_support::TestApp t;
    Host host(*t);
    std::vector<std::string> log;
    host.startTimer("blink", 500, [&](const TimerEvent&) { log.push_back("first"); });
    host.pauseTimer("blink");
    auto paused = host.pausedTimer("blink");
    ASSERT_TRUE(paused);
    // The new timer repeats without end, so if the controls lost hold of it, it would go on firing
    // after the stop below.
    host.startTimer("blink", 500, [&](const TimerEvent&) { log.push_back("second"); }, 0);
    // The paused namesake is cancelled: the id names one timer, which stopAllTimers reaches.
    EXPECT_TRUE(paused->shouldRemove());
    EXPECT_TRUE(host.pausedTimerIds().empty());
    // Nothing is paused under this id any more, so the call must neither revive the cancelled
    // timer nor disturb the running one.
    host.resumeTimer("blink");
    // The second timer has fired once, at 500, when the stop comes at 600. The further run to 3000
    // would reveal any timer the stop had missed.
    runTo(*t, 600);
    host.stopAllTimers();
    runTo(*t, 3000);
    EXPECT_EQ(log, std::vector<std::string>{"second"});
    EXPECT_EQ(t->runtime().timerCount(), 0u);
}

TEST(TimerControls, PauseResumeAndStopSinglyAndAllAtOnce) {
    testing_support::TestApp t;
    Host host(*t);
    Firings named, anonymous;
    host.startTimer("a", 1000, named.callback(*t));
    // A timer started without an id gets a number as its id, counted from 1; the named timer does
    // not use one up.
    EXPECT_EQ(host.startTimer(1000, anonymous.callback(*t)), Value(1));
    EXPECT_EQ(host.startTimer(1000, anonymous.callback(*t)), Value(2));
    runTo(*t, 400);
    host.pauseAllTimers();
    // Pausing moves the entries out of the running timers and into the paused ones, so an id is
    // found on one side at a time.
    EXPECT_TRUE(host.timerIds().empty());
    EXPECT_EQ(host.pausedTimerIds().size(), 3u);
    // An anonymous timer started meanwhile takes a position no paused timer holds, and runs
    // until the next pause-all.
    EXPECT_EQ(host.startTimer(300, anonymous.callback(*t)), Value(3));
    runTo(*t, 1400);
    host.resumeAllTimers();
    runTo(*t, 2500);
    // All three were paused at 400 with 600 ms left and resumed at 1400, so they fire at 2000. The
    // anonymous timer started during the pause fires at 400 + 300 = 700.
    expectTimes(named.at, {2000});
    expectTimes(anonymous.at, {700, 2000, 2000});
    host.stopAllTimers();
    // After a stop-all, pause-all and resume-all find nothing; a fresh timer is held as before.
    host.pauseAllTimers();
    host.resumeAllTimers();
    host.startTimer("fresh", 100, named.callback(*t));
    EXPECT_TRUE(host.timer("fresh"));
    host.pauseTimer("fresh");
    EXPECT_TRUE(host.pausedTimer("fresh"));
    // Stopping by id reaches a paused timer too. The single reading below is the one from 2000, so
    // the fresh timer never fired.
    host.stopTimer("fresh");
    runTo(*t, 4000);
    EXPECT_EQ(named.at.size(), 1u);
    EXPECT_EQ(t->runtime().timerCount(), 0u);
}

TEST(TimerControls, AnIdKeepsItsTimerAcrossRepeatedPausesWhateverItsLength) {
    // The entry's key moves between the running and the paused map: short and long ids alike
    // must come back whole, and a second pause or resume in a row must change nothing.
    for (const std::string& id : {std::string("a"), std::string(64, 'k') + "-chronometer"}) {
        SCOPED_TRACE(id.size());
        testing_support::TestApp t;
        Host host(*t);
        Firings fired;
        host.startTimer(id, 1000, fired.callback(*t));
        runTo(*t, 300);
        // At 300 the timer has 700 ms left. The second call finds nothing running under the id and
        // must not lose or replace the paused entry.
        host.pauseTimer(Value(id));
        host.pauseTimer(Value(id));
        EXPECT_FALSE(host.timer(Value(id)));
        ASSERT_EQ(host.pausedTimerIds(), std::vector<Value>{Value(id)});
        runTo(*t, 800);
        host.resumeTimer(Value(id));
        host.resumeTimer(Value(id));
        EXPECT_TRUE(host.pausedTimerIds().empty());
        ASSERT_EQ(host.timerIds(), std::vector<Value>{Value(id)});
        runTo(*t, 1000);
        // Resumed at 800 with 700 ms left, the timer is due at 1500; this pause at 1000 leaves 500
        // ms, and the resume at 1200 makes it 1700.
        host.pauseTimer(Value(id));
        runTo(*t, 1200);
        host.resumeTimer(Value(id));
        runTo(*t, 3000);
        // The 500 ms and 200 ms paused are not counted: the second-long timer ends at 1,700.
        expectTimes(fired.at, {1700});
        EXPECT_FALSE(host.timer(Value(id)));
    }
}

TEST(TimerControls, RunningTimersAreHeldWeaklyAndPausedOnesStrongly) {
    testing_support::TestApp t;
    Host host(*t);
    host.startTimer("once", 100, [](const TimerEvent&) {});
    host.startTimer("kept", 100, [](const TimerEvent&) {});
    // The test keeps only a weak pointer, so whether the handle lives on depends on the controls
    // and not on the test.
    std::weak_ptr<PausableTimer> kept = host.timer("kept");
    host.pauseTimer("kept");
    // This is well past the 100 ms both timers were given, so the running one has finished, while
    // the paused one has not moved.
    runTo(*t, 500);
    // The finished handle, which nothing holds, has left `timers`; the paused one lives on.
    EXPECT_FALSE(host.timer("once"));
    EXPECT_FALSE(kept.expired());
    // The stop gives up the last strong hold on the paused handle, which is destroyed with it.
    host.stopAllTimers();
    EXPECT_TRUE(kept.expired());
}

TEST(TimerModule, TheDynamicStartTakesAFunctionOrATimerEndRecord) {
    testing_support::TestApp t;
    Value module = vl::vlRequire(*t).require("vllibrary.VLTimer");
    ASSERT_TRUE(module.isObject());
    // Requiring the timer module also loads the pausable timers' module it is built on.
    EXPECT_TRUE(t->modules().isLoaded("vllibrary.VLPausableTimer"));
    std::vector<std::string> log;
    Value listener = Value::table();
    // A record's function is called as a method: the record comes first and the event second,
    // hence index 1. A plain function gets the event as its first argument.
    listener.set("timerEnd", vl::Function([&](const vl::Args& a) {
                     log.push_back("record " + a.at(1).get("count").toString());
                     return Value();
                 }));
    Value h = module.get("performWithDelay")(100, listener, 2);
    // False is accepted in the place of the repeat count, and the function then runs once.
    module.get("performWithDelay")(100, vl::Function([&](const vl::Args&) {
                                       log.push_back("function");
                                       return Value();
                                   }),
                                   false);
    runTo(*t, 300);
    // Both timers are due at 100 and fire in the order they were started; the second firing of the
    // record follows at 200.
    EXPECT_EQ(log, (std::vector<std::string>{"record 1", "function", "record 2"}));
    EXPECT_TRUE(h.asObjectOf<PausableTimer>()->shouldRemove());
    EXPECT_EQ(module.get("timerArray")().asTable()->length(), 0u);
}

TEST(TimerModule, NewTimerTakesTheParametersRecord) {
    testing_support::TestApp t;
    vl::vlRequire(*t).require("vllibrary.VLTimer");
    Value module = vl::vlRequire(*t).require("vllibrary.VLPausableTimer");
    std::vector<std::string> log;
    auto logger = [&](const char* what) {
        return vl::Function([&log, what](const vl::Args& a) {
            // The name and the user data are read from the event, which shows that the firing and
            // the end callback both receive them from the parameters record.
            log.push_back(std::string(what) + " " + a.at(0).get("name").toString() + " " +
                          a.at(0).get("userData").toString());
            return Value();
        });
    };
    Value params = Value::record({{"name", "tick"}, {"userData", 7}, {"onEnd", logger("end")}});
    module.get("newTimer")(100, logger("fire"), 2, params);
    runTo(*t, 500);
    // The end call comes after the second and last firing, not in its place.
    EXPECT_EQ(log, (std::vector<std::string>{"fire tick 7", "fire tick 7", "end tick 7"}));
}

TEST(TimerModule, ACallbackThatCannotBeCalledIsSkippedAndItsFiringsStillCount) {
    testing_support::TestApp t;
    Value module = vl::vlRequire(*t).require("vllibrary.VLTimer");
    for (Value callback : {Value(42), Value("not a function")}) {
        Value h = module.get("performWithDelay")(100, callback, 2);
        // Holding the handle here keeps its counter readable after the timer has ended.
        auto handle = h.asObjectOf<PausableTimer>();
        // Times are taken relative to the clock because it runs on from one callback to the next.
        // After 150 ms the firing at 100 has passed and the one at 200 has not, so the counter
        // reads 1; another 100 ms takes it past the second.
        runTo(*t, t->runtime().now() + 150);
        EXPECT_FALSE(handle->shouldRemove()) << callback.toString();
        EXPECT_EQ(handle->counter(), 1) << callback.toString();
        runTo(*t, t->runtime().now() + 100);
        EXPECT_TRUE(handle->shouldRemove()) << callback.toString();
        EXPECT_EQ(handle->counter(), 2) << callback.toString();
    }
}

}  // namespace

namespace {

using testing_support::errorOf;

// The module's value is generated from the typed API: the same results and the same errors,
// and its fields are live.
TEST(TimerModule, TheDynamicFunctionsGiveTheTypedResultsAndErrors) {
    testing_support::TestApp t;
    Value module = vl::vlRequire(*t).require("vllibrary.VLTimer");
    EXPECT_EQ(errorOf([] { vl::timer::pause(nullptr); }), "ERROR : VLTimer : pause - no timer to pause");
    // A missing argument arrives as a null timer, so the dynamic call must fail with the same
    // words as the typed one.
    EXPECT_EQ(errorOf([&] { module.get("pause")(); }), errorOf([] { vl::timer::pause(nullptr); }));
    // A value of the wrong type is refused before the pause itself runs, with a message that gives
    // the argument's position and both types.
    EXPECT_EQ(errorOf([&] { module.get("pause")("soon"); }),
              "ERROR : VLTimer : pause - argument #1 expected userdata, got string");
    EXPECT_EQ(errorOf([&] { module.get("performWithDelay")("soon"); }),
              "ERROR : VLTimer : performWithDelay - argument #1 expected number, got string");

    // An empty callback is allowed, and its dynamic counterpart is nil; only the handles' settings
    // are compared here.
    auto typed = vl::timer::performWithDelay(*t, 100, {}, 2);
    auto dynamic = module.get("performWithDelay")(100, Value(), 2).asObjectOf<PausableTimer>();
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(dynamic->duration(), typed->duration());
    EXPECT_EQ(dynamic->count(), typed->count());
    // No frame has run, so both timers are still registered, and the typed and the dynamic list
    // show the same registry.
    EXPECT_EQ(module.get("timerArray")().asTable()->length(), vl::timer::timerArray(*t).size());

    // The speed factor: one field of the pausable timers' module, read and written live.
    Value pausable = vl::vlRequire(*t).require("vllibrary.VLPausableTimer");
    auto& timers = t->get<vl::PausableTimerModule>();
    // The speed is written on the typed side and read as 2 through the dynamic module, then
    // written the other way round; a copied field would fail one of the two checks.
    timers.speed = vl::PausableTimerModule::SLOW;
    EXPECT_EQ(pausable.get("speed"), Value(2));
    pausable.set("speed", pausable.get("FAST"));
    EXPECT_EQ(timers.speed, 0.5);
    // A new timer takes the speed the module holds when it is started.
    EXPECT_EQ(vl::timer::performWithDelay(*t, 100, {})->speed(), 0.5);
}

}  // namespace

namespace {
// Room made for fewer timers than then run at once: none of the room fires, and every timer of
// the larger burst fires when it should.
TEST(PausableTimer, RoomMadeForTimersFiresNothingAndABurstPastItStillFires) {
    // Room is made for two, then five timers run at once, due 100 ms apart. Exactly five readings
    // are expected, so an unused reserved place that fired would show as an extra one, and a timer
    // lost while the room grew as a missing one.
    testing_support::TestApp t;
    vl::reserveTimers(*t, 2);
    Firings fired;
    std::vector<std::shared_ptr<PausableTimer>> handles;
    for (int i = 1; i <= 5; ++i) handles.push_back(vl::newTimer(*t, 100.0 * i, fired.callback(*t)));
    runTo(*t, 1000);
    expectTimes(fired.at, {100, 200, 300, 400, 500});
}
}  // namespace
