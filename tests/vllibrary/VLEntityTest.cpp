/*
 * Runs entities through their life by posting named signals to the app's default notification
 * centre and comparing the hooks that were called, in order. An entity listens from its first
 * initialisation until it finishes or is dropped; a restart is a finish followed by a new
 * initialisation. Its timers follow the same signals, held on pause and dropped at the end. The
 * same rules are then checked on a script record which the module extends with the operations, the
 * flags and the caller's hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLEntity.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Entity;
using vl::Value;

void post(engine::App& app, const char* signal) { vl::defaultNotificationCentre(app)->notify(vl::Signal(signal)); }

// The callbacks hold a pointer to this recorder, so it has to outlive the calls the entity makes.
// The tests declare it before the entity, which is therefore destroyed first.
struct Recorder {
    std::vector<std::string> calls;
    Entity::Callbacks callbacks() {
        return {[this](Entity&) { calls.push_back("init"); }, [this](Entity&) { calls.push_back("pause"); },
                [this](Entity&) { calls.push_back("resume"); }, [this](Entity&) { calls.push_back("finish"); }};
    }
};

TEST(Entity, InitOnceThenFollowsTheGameSignals) {
    testing_support::TestApp t;
    Recorder r;
    auto e = Entity::create(*t, r.callbacks());
    post(*t, "pauseEvent");  // not initialised: not listening
    e->init();
    // The second call adds no further "init" and no second set of listeners, as the single "pause"
    // for each signal below shows.
    e->init();
    post(*t, "pauseEvent");
    // Repeated pauses are not filtered: each signal calls the hook again, even when the entity is
    // already paused.
    post(*t, "pauseEvent");
    post(*t, "resumeEvent");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"init", "pause", "pause", "resume"}));
    EXPECT_TRUE(e->initialized());
    EXPECT_FALSE(e->finished());
}

TEST(Entity, RestartFinishesAndInitialisesAfreshAndStillHearsTheSignals) {
    testing_support::TestApp t;
    Recorder r;
    auto e = Entity::create(*t, r.callbacks());
    e->init();
    // One signal gives both "finish" and "init". The finished flag is cleared again on the way,
    // and the pause that follows is heard once, so the listeners are neither lost nor doubled.
    post(*t, "restartEvent");
    post(*t, "pauseEvent");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"init", "finish", "init", "pause"}));
    EXPECT_TRUE(e->initialized());
    EXPECT_FALSE(e->finished());
}

TEST(Entity, AfterTheEndSignalsItHearsNothingAndFinishesOnce) {
    // Both signals end the entity in the same way; each gets a new app and recorder so that no
    // calls carry over.
    for (const char* end : {"kGameOverNotification", "kExitGameNotification"}) {
        testing_support::TestApp t;
        Recorder r;
        auto e = Entity::create(*t, r.callbacks());
        e->init();
        post(*t, end);
        for (const char* s : {"pauseEvent", "resumeEvent", "restartEvent", "kGameOverNotification"}) post(*t, s);
        // The end signal has already finished the entity, so this direct call must not run the
        // hook a second time.
        e->finish();
        EXPECT_EQ(r.calls, (std::vector<std::string>{"init", "finish"})) << end;
        EXPECT_TRUE(e->finished());
    }
}

TEST(Entity, APauseHoldsItsTimersWithTheirTimeLeftAndFinishStopsThem) {
    testing_support::TestApp t;
    Recorder r;
    auto e = Entity::create(*t, r.callbacks());
    e->init();
    int fired = 0;
    // Of the 100, 50 pass before the pause, leaving 50. The 500 during the pause count for
    // nothing; after the resume 40 still leaves 10, and the next 30 passes the end, so the timer
    // fires once.
    e->startTimer("t", 100, [&fired](const vl::TimerEvent&) { ++fired; });
    t->runtime().advanceTime(50);
    post(*t, "pauseEvent");
    // A second pause must leave the timer already held in place, with the time it had left.
    post(*t, "pauseEvent");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"init", "pause", "pause"}));
    ASSERT_TRUE(e->pausedTimer(Value("t")));
    t->runtime().advanceTime(500);
    EXPECT_EQ(fired, 0);
    post(*t, "resumeEvent");
    t->runtime().advanceTime(40);
    EXPECT_EQ(fired, 0);
    t->runtime().advanceTime(30);
    EXPECT_EQ(fired, 1);

    e->startTimer("u", 100, [&fired](const vl::TimerEvent&) { ++fired; });
    // Finishing drops the running timer "u", so the count stays at 1 after its 100 have long
    // passed.
    e->finish();
    t->runtime().advanceTime(500);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(e->timerIds().empty());
}

TEST(Entity, FinishingANewEntityCallsOnFinishAndItCannotBeInitialised) {
    testing_support::TestApp t;
    Recorder r;
    auto e = Entity::create(*t, r.callbacks());
    e->finish();
    // Finishing is final for a direct init, even if the entity was never initialised: no hook runs
    // and the later pause is not heard.
    e->init();
    post(*t, "pauseEvent");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"finish"}));
    EXPECT_FALSE(e->initialized());
    EXPECT_TRUE(e->finished());
}

TEST(Entity, ARecordExtendedByTheModuleCarriesTheOperationsHooksAndFlags) {
    testing_support::TestApp t;
    Value module = vl::require(*t, vl::libModule(*t, vl::modules::VLEntity));
    std::vector<std::string> calls;
    Value record = Value::table();
    // The hooks must not hold the record (it holds them).
    const void* id = record.identity();
    const auto hook = [&calls, id](const char* name) {
        return Value(vl::Function([&calls, id, name](const vl::Args& a) {
            EXPECT_EQ(a.at(0).identity(), id);  // the entity alone: the record
            calls.push_back(name);
            return Value();
        }));
    };
    Value callbacks = Value::record({{"onInit", hook("init")}, {"onPause", hook("pause")}, {"onFinish", hook("finish")}});
    // The module extends the caller's record in place and returns that same record, not a copy.
    EXPECT_EQ(module.get("extend").call({record, callbacks}), record);
    EXPECT_EQ(record.get("initialized"), Value(false));
    record.get("init").call({record});
    EXPECT_EQ(record.get("initialized"), Value(true));
    post(*t, "pauseEvent");
    post(*t, "resumeEvent");  // no onResume: nothing
    post(*t, "kGameOverNotification");
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "pause", "finish"}));
    EXPECT_EQ(record.get("finished"), Value(true));
    EXPECT_TRUE(record.get("startTimer").isFunction());
    EXPECT_TRUE(record.get("cancelAllTransitions").isFunction());
}

TEST(Entity, ADroppedEntityStopsHearing) {
    testing_support::TestApp t;
    Recorder r;
    auto e = Entity::create(*t, r.callbacks());
    e->init();
    // Destroying the entity calls no "finish" hook, but it must end the listening, or the next
    // signal would reach an object that is gone.
    e.reset();
    EXPECT_NO_THROW(post(*t, "pauseEvent"));
    EXPECT_EQ(r.calls, std::vector<std::string>{"init"});
}

}  // namespace
