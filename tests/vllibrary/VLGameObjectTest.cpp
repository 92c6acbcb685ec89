/*
 * Drives game objects through their three states, dead, alive and paused, and compares the exact
 * sequence of hooks each input produces. World owns the app and a log that the hooks of its groups
 * write to; a test sends inputs, then takes the log, which also empties it for the next step.
 * Inputs travel from a parent to its children, and an insertion brings the child to the parent's
 * state. Timers, transitions and notification signals follow the same states, and the last tests
 * repeat the behaviour through the dynamic form made by addFeaturesTo.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Group.hpp"
#include "engine/transition/Transitions.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"

namespace {

using vl::Args;
using vl::GameObject;
using vl::GameObjectGroup;
using vl::Value;

constexpr const char* kDead = "kStateDead";
constexpr const char* kAlive = "kStateAlive";
constexpr const char* kPaused = "kStatePaused";

// Joins the arguments with commas, so {1, 2} logs as "1,2" and no arguments as an empty text. That
// makes "C.start()" proof that a child was sent nothing.
std::string argsText(const Args& a) {
    std::string s;
    for (const auto& v : a) {
        if (!s.empty()) s += ',';
        s += v.toString();
    }
    return s;
}

// Game objects whose hooks log "<name>.<hook>(<args>)".
struct World {
    // Declared first, so the app outlives the log. Tests declare their objects after the World, so
    // that these go before both.
    testing_support::TestApp t;
    std::vector<std::string> log;

    vl::GameObject::Callbacks hooks(const std::string& name) {
        // Two steps: the outer lambda fixes the object's name, the inner one the hook's. The
        // result captures this, so a World must not move while its objects live, and it keeps what
        // as a bare pointer, which holds because string literals are passed.
        auto hook = [this, name](const char* what) {
            return [this, name, what](GameObject&, const Args& a) {
                log.push_back(name + "." + what + "(" + argsText(a) + ")");
            };
        };
        // Positional, so the order must match the fields of Callbacks: start, stop, pause, resume.
        return {hook("start"), hook("stop"), hook("pause"), hook("resume")};
    }
    std::shared_ptr<GameObjectGroup> make(const std::string& name, vl::GameObject::Notifications n = {}) {
        return GameObjectGroup::create(*t, hooks(name), std::move(n));
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// Expects a freshly made, dead object. Paused can be reached through alive alone, since a dead
// object ignores pause, hence both inputs for that state. The hooks run on the way, so callers
// empty the log afterwards.
void bring(GameObject& o, const std::string& state) {
    if (state != kDead) o.gameObject_start();
    if (state == kPaused) o.gameObject_pause();
}

TEST(GameObject, TheTransitionTable) {
    struct Case {
        std::string from;
        std::string input;
        std::string to;
        std::vector<std::string> hooks;
    };
    // All twelve pairs of state and input. An input that does not apply leaves the state as it is
    // and runs no hook; it is not an error.
    const std::vector<Case> cases = {
        {kDead, "start", kAlive, {"o.start(1)"}},
        {kDead, "pause", kDead, {}},
        {kDead, "resume", kDead, {}},
        {kDead, "stop", kDead, {}},
        {kAlive, "start", kAlive, {}},
        {kAlive, "pause", kPaused, {"o.pause(1)"}},
        {kAlive, "resume", kAlive, {}},
        {kAlive, "stop", kDead, {"o.stop(1)"}},
        {kPaused, "start", kPaused, {}},
        {kPaused, "pause", kPaused, {}},
        {kPaused, "resume", kAlive, {"o.resume(1)"}},
        // Stopping a paused object resumes it first, both with the stop's arguments.
        {kPaused, "stop", kDead, {"o.resume(1)", "o.stop(1)"}},
    };
    for (const auto& c : cases) {
        World w;
        auto o = w.make("o");
        bring(*o, c.from);
        // Removes the hooks logged by bring(), leaving those of the tested input.
        w.take();
        const Args one{Value(1)};
        if (c.input == "start") o->gameObject_start(one);
        if (c.input == "pause") o->gameObject_pause(one);
        if (c.input == "resume") o->gameObject_resume(one);
        if (c.input == "stop") o->gameObject_stop(one);
        EXPECT_EQ(o->gameObject_state(), c.to) << c.from << " + " << c.input;
        EXPECT_EQ(w.take(), c.hooks) << c.from << " + " << c.input;
    }
}

TEST(GameObject, HookOrderWithChildrenAndTheObjectsTimers) {
    World w;
    auto parent = w.make("P");
    auto child = w.make("C");
    auto grandchild = w.make("G");
    // Linked while all three are dead, so the insertions send no inputs and the log starts with
    // the parent's start.
    parent->gameObject_insert(child);
    child->gameObject_insert(grandchild);
    // The parent's own timer halts after its pause hook and goes on again before its resume hook.
    parent->startTimer("tick", 1000, [](const vl::TimerEvent&) {}, 0);
    // timer() finds running timers and gives null for a paused one, which is how a hook can tell
    // whether the halt has already taken place.
    auto timerState = [](GameObject& o) { return std::string(o.timer("tick") ? "running" : "paused"); };
    // Replaces the hooks given by make("P"); the child and grandchild keep theirs.
    parent->setCallbacks({.onStart = [&](GameObject&, const Args& a) { w.log.push_back("P.start(" + argsText(a) + ")"); },
                          .onStop = [&](GameObject&, const Args&) { w.log.push_back("P.stop"); },
                          .onPause = [&](GameObject& o, const Args&) { w.log.push_back("P.pause, timer " + timerState(o)); },
                          .onResume = [&](GameObject& o, const Args&) { w.log.push_back("P.resume, timer " + timerState(o)); }});
    parent->gameObject_start({Value("go")});
    parent->gameObject_pause();
    parent->gameObject_resume();
    parent->gameObject_stop();
    // Children receive their inputs without arguments.
    EXPECT_EQ(w.take(), (std::vector<std::string>{
                            "P.start(go)", "C.start()", "G.start()",                // start: the object, then its children
                            "G.pause()", "C.pause()", "P.pause, timer running",     // pause: the children first
                            "P.resume, timer running", "C.resume()", "G.resume()",  // resume: the object first
                            "G.stop()", "C.stop()", "P.stop",                       // stop: the children first
                        }));
    // Stopping ends the repeating timer for good: it is gone from the object and from the runtime,
    // not just paused.
    EXPECT_TRUE(parent->timerIds().empty());
    EXPECT_EQ(w.t->runtime().timerCount(), 0u);
}

TEST(GameObject, StoppingAPausedObjectResumesItFirst) {
    World w;
    auto parent = w.make("P");
    auto child = w.make("C");
    parent->gameObject_insert(child);
    parent->gameObject_start();
    parent->startTimer("t", 1000, [](const vl::TimerEvent&) {});
    auto& transitions = w.t->get<engine::Transitions>();
    auto g = engine::Group::create();
    // Tagged "move" so that the object can find it again. It belongs to the parent, although the
    // thing being moved is a separate group.
    parent->transitionTo(g, engine::TransitionParams{.time = 1000, .values = {{"x", 10}}}, Value("move"));
    parent->gameObject_pause();
    EXPECT_TRUE(parent->pausedTimer("t"));
    // Pausing the object reached its transition as well as its timer, so both are halted when the
    // stop arrives.
    EXPECT_TRUE(transitions.isPaused(*parent->transition("move")));
    w.take();
    bool timerRunningInResume = false;
    // Set after the pause, since the hooks are replaced as a whole and from here on only the stop
    // and resume hooks matter.
    parent->setCallbacks({.onStop = [&](GameObject&, const Args& a) { w.log.push_back("P.stop(" + argsText(a) + ")"); },
                          .onResume = [&](GameObject& o, const Args& a) {
                              // Has to be read inside the hook: by the time gameObject_stop()
                              // returns, the timers have been removed.
                              timerRunningInResume = o.timer("t") != nullptr;
                              w.log.push_back("P.resume(" + argsText(a) + ")");
                          }});
    parent->gameObject_stop({Value("bye")});
    // The stop is a complete resume, parent then child, followed by a complete stop, child then
    // parent. The argument "bye" reaches both of the parent's hooks and neither of the child's.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"P.resume(bye)", "C.resume()", "C.stop()", "P.stop(bye)"}));
    EXPECT_TRUE(timerRunningInResume);
    EXPECT_TRUE(parent->timerIds().empty() && parent->pausedTimerIds().empty());
    EXPECT_EQ(transitions.liveCount(), 0u);
    EXPECT_EQ(child->gameObject_state(), kDead);
}

TEST(GameObject, AChildInsertedByAStartHookIsStartedByTheIterationThatFollows) {
    World w;
    auto parent = w.make("P");
    std::shared_ptr<GameObjectGroup> child;
    // Runs before the parent's children are walked, so a child added here is picked up by that
    // same walk.
    parent->setCallbacks({.onStart = [&](GameObject& o, const Args& a) {
        w.log.push_back("P.start(" + argsText(a) + ")");
        child = w.make("C");
        // The parent still reports dead: the child is sent a stop, which it ignores.
        o.gameObject_insert(child);
        w.log.push_back("child " + child->gameObject_state());
    }});
    parent->gameObject_start({Value(7)});
    // One "C.start()" in all: the insertion did not start the child, and the walk did so once.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"P.start(7)", "child kStateDead", "C.start()"}));
    EXPECT_EQ(child->gameObject_state(), kAlive);
}

TEST(GameObject, InsertBringsTheChildToTheParentsState) {
    struct Case {
        std::string parent, child;
        std::vector<std::string> inputs;  // the child's hooks
        std::string after;
    };
    // The child takes the shortest legal path to the parent's state. From dead to paused it needs
    // start and then pause; from paused to dead, resume and then stop. Equal states give no
    // inputs.
    const std::vector<Case> cases = {
        {kDead, kDead, {}, kDead},
        {kDead, kAlive, {"C.stop()"}, kDead},
        {kDead, kPaused, {"C.resume()", "C.stop()"}, kDead},
        {kAlive, kDead, {"C.start()"}, kAlive},
        {kAlive, kPaused, {"C.resume()"}, kAlive},
        {kAlive, kAlive, {}, kAlive},
        {kPaused, kDead, {"C.start()", "C.pause()"}, kPaused},
        {kPaused, kAlive, {"C.pause()"}, kPaused},
        {kPaused, kPaused, {}, kPaused},
    };
    for (const auto& c : cases) {
        for (bool again : {false, true}) {
            World w;
            auto parent = w.make("P");
            auto child = w.make("C");
            bring(*parent, c.parent);
            bring(*child, c.child);
            // noAutoSync links the child and leaves its state alone, so the tested insertion below
            // finds a child that is already a member but may be out of step.
            if (again) parent->gameObject_insert(child, {.noAutoSync = true});
            w.take();
            // Inserting a child again synchronises it just the same.
            parent->gameObject_insert(child);
            EXPECT_EQ(w.take(), c.inputs) << c.parent << " / " << c.child << (again ? " again" : "");
            EXPECT_EQ(child->gameObject_state(), c.after);
            // make() returns groups, while the parent is kept as a GameObject, hence the cast
            // before the pointers are compared.
            EXPECT_EQ(child->gameObject_parent().get(), static_cast<GameObject*>(parent.get()));
        }
    }
}

TEST(GameObject, MovingAChildToAnotherParent) {
    for (bool noAutoSync : {false, true}) {
        World w;
        auto first = w.make("A");
        auto second = w.make("B");
        auto child = w.make("C");
        // The first parent is alive and the second stays dead, so the move shows whether the child
        // is synchronised.
        first->gameObject_start();
        first->gameObject_insert(child);
        w.take();
        second->gameObject_insert(child, {.noAutoSync = noAutoSync});
        // Unlinked from the first parent without a change of state, then synchronised.
        EXPECT_TRUE(first->gameObject_children().empty());
        EXPECT_EQ(second->gameObject_children().size(), 1u);
        // Synchronised with the dead parent the alive child is stopped; with noAutoSync it stays
        // alive under a dead parent.
        EXPECT_EQ(child->gameObject_state(), noAutoSync ? kAlive : kDead);
        EXPECT_EQ(w.take(), noAutoSync ? std::vector<std::string>{} : std::vector<std::string>{"C.stop()"});
    }
}

TEST(GameObject, ATimerStartedWhilePausedRunsUntilTheNextPause) {
    World w;
    auto o = w.make("o");
    int fired = 0;
    o->gameObject_start();
    o->gameObject_pause();
    // The pause has already halted the timers that existed, so one started now is not caught by
    // it.
    o->startTimer("late", 100, [&](const vl::TimerEvent&) { ++fired; }, 0);
    w.t->runtime().advanceTime(250);
    // Fires at 100 and 200 of the 250 ms that passed.
    EXPECT_EQ(fired, 2);
    o->gameObject_resume();
    w.t->runtime().advanceTime(100);
    // The resume left the running timer alone: 250 + 100 = 350 ms passes the third firing at 300.
    EXPECT_EQ(fired, 3);
    o->gameObject_pause();
    w.t->runtime().advanceTime(500);
    // This pause does find the timer, and 500 ms go by without a firing.
    EXPECT_EQ(fired, 3);
    o->gameObject_stop();
    EXPECT_EQ(w.t->runtime().timerCount(), 0u);
}

TEST(GameObject, SignalsPauseResumeAndStopItByState) {
    World w;
    auto centre = vl::NotificationCentre::create(*w.t);
    auto o = w.make("o", {.notificationsObserver = centre, .pause = vl::Signal("kPause"), .resume = vl::Signal("kResume"),
                          .teardown = vl::Signal{"game", "over"}});
    // Posts with one argument, which must arrive in the hook that the signal causes.
    auto post = [&](vl::Signal s) { centre->notify(s, {Value("why")}); };
    // Dead: no signal reaches it.
    post("kPause");
    post("kResume");
    post({"game", "over"});
    EXPECT_EQ(o->gameObject_state(), kDead);
    o->gameObject_start();
    // Registration comes with the start, and there is one entry for the signal.
    EXPECT_EQ(centre->entryCount("kPause"), 1u);
    // An alive object has nothing to resume, so the signal causes no hook.
    post("kResume");
    EXPECT_EQ(o->gameObject_state(), kAlive);
    post("kPause");
    EXPECT_EQ(o->gameObject_state(), kPaused);
    // Paused: the pause signal does nothing, the resume signal resumes.
    post("kPause");
    post("kResume");
    EXPECT_EQ(o->gameObject_state(), kAlive);
    // The teardown signal stands for the stop signal; a path is heard through its prefix too.
    post({"game", "over"});
    EXPECT_EQ(o->gameObject_state(), kDead);
    // Eight signals were posted, and three of them fitted the state they met: one pause, one
    // resume and one stop.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"o.start()", "o.pause(why)", "o.resume(why)", "o.stop(why)"}));
    // The stop takes the registrations away again, down to the levels they created in the centre.
    EXPECT_FALSE(centre->hasLevel("kPause"));
    EXPECT_FALSE(centre->hasLevel("kResume"));
    EXPECT_FALSE(centre->hasLevel({"game", "over"}));
}

TEST(GameObject, TheDefaultCentreIsTheGlobalOneAndADroppedObjectHearsNothing) {
    World w;
    auto centre = vl::defaultNotificationCentre(*w.t);
    {
        // No observer is named here, so the object falls back to the app's global centre, which
        // outlives it. That is why leftover registrations would show.
        auto o = w.make("o", {.pause = vl::Signal("kPause")});
        o->gameObject_start();
        EXPECT_EQ(o->gameObject_notificationsObserver(), centre);
        EXPECT_EQ(centre->entryCount("kPause"), 1u);
    }
    // Its registrations end with it.
    EXPECT_EQ(centre->entryCount("kPause"), 0u);
    centre->notify("kPause");
    // The notify above must not reach a hook of the dropped object; the log still holds the start
    // alone.
    EXPECT_EQ(w.take(), std::vector<std::string>{"o.start()"});
    EXPECT_EQ(centre->entryCount("kPause"), 0u);
}

TEST(GameObject, InputsSentDuringARoutineWaitForIt) {
    World w;
    auto parent = w.make("P");
    auto child = w.make("C");
    parent->gameObject_insert(child);
    // The child's start hook pauses the parent: queued until the parent's start is complete.
    child->setCallbacks({.onStart = [&](GameObject&, const Args&) {
        // The parent's state changes once its children have been started, so it still reads as
        // dead here.
        w.log.push_back("C.start, parent " + parent->gameObject_state());
        // Run at once, this would meet a dead parent and be ignored. Being queued, it finds the
        // parent alive and takes effect, with its argument kept.
        parent->gameObject_pause({Value("from child")});
        w.log.push_back("parent still " + parent->gameObject_state());
    }});
    parent->gameObject_start();
    // The pause reaches the child as well, but setCallbacks() left it with a start hook alone, so
    // nothing is logged for it.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"P.start()", "C.start, parent kStateDead", "parent still kStateDead",
                                                  "P.pause(from child)"}));
    EXPECT_EQ(parent->gameObject_state(), kPaused);
    EXPECT_EQ(child->gameObject_state(), kPaused);
}

TEST(GameObject, ADroppedChildLeavesTheSetWithoutBeingStopped) {
    World w;
    auto parent = w.make("P");
    parent->gameObject_start();
    {
        // The test holds the one strong reference: a parent does not keep its children alive, and
        // the set shrinks when this goes.
        auto child = w.make("C");
        parent->gameObject_insert(child);
        EXPECT_EQ(parent->gameObject_children().size(), 1u);
    }
    EXPECT_TRUE(parent->gameObject_children().empty());
    parent->gameObject_stop();
    // No "C.stop()": destroying a child is not an input, so anything that must happen at a stop
    // needs an explicit stop or removal beforehand.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"P.start()", "C.start()", "P.stop()"}));
}

// A child holds its parent unless the parent owns it (a member or part of its display tree),
// where a hold back would keep both alive for ever.
TEST(GameObject, AChildHoldsItsParentUnlessTheParentOwnsIt) {
    World w;
    auto child = w.make("C");
    std::weak_ptr<GameObjectGroup> held;
    {
        auto parent = w.make("P");
        held = parent;
        // The child takes a strong reference to the parent, which therefore survives the end of
        // this block.
        parent->gameObject_insert(child);
    }
    ASSERT_FALSE(held.expired()) << "a plain child keeps its parent";
    EXPECT_EQ(child->gameObject_parent().get(), static_cast<GameObject*>(held.lock().get()));
    // Unlinking gives up that reference, which was the last one, so the parent is destroyed here.
    child->gameObject_removeSelf();
    EXPECT_TRUE(held.expired());

    std::weak_ptr<GameObjectGroup> owner, owned;
    {
        auto parent = w.make("P");
        auto member = w.make("M");
        parent->insert(member);  // the parent's display tree holds it
        // Without owned there would be a cycle: the parent holds the member through its display
        // tree, and the member would hold the parent. With it, the member can still find its
        // parent but does not keep it alive.
        parent->gameObject_insert(member, {.owned = true});
        EXPECT_EQ(member->gameObject_parent().get(), static_cast<GameObject*>(parent.get()));
        owner = parent;
        owned = member;
    }
    // Both go once the local pointers do, which shows that neither side keeps the other.
    EXPECT_TRUE(owner.expired());
    EXPECT_TRUE(owned.expired());
}

TEST(GameObject, RemoveAndRemoveSelf) {
    World w;
    auto parent = w.make("P");
    auto child = w.make("C");
    parent->gameObject_start();
    parent->gameObject_insert(child);
    child->gameObject_removeSelf();
    EXPECT_FALSE(child->gameObject_parent());
    // Removal unlinks and no more: the child stays in the state its parent had given it.
    EXPECT_EQ(child->gameObject_state(), kAlive);
    // Clears earlier output, so that the comparison below holds the two warnings alone.
    w.t->console().take();
    // Removing an object that has no parent, or a child that is not in the set, is reported as a
    // warning and changes nothing.
    child->gameObject_removeSelf();
    parent->gameObject_remove(child);
    EXPECT_EQ(w.t->console().take(), (std::vector<std::string>{"WARNING : VLGameObject : removeSelf - no parent",
                                                                 "WARNING : VLGameObject : remove - no such child"}));
    // A child holds its parent: the parent lives while only its child holds it.
    std::weak_ptr<GameObjectGroup> weakParent = parent;
    parent->gameObject_insert(child);
    parent.reset();
    EXPECT_FALSE(weakParent.expired());
    child->gameObject_removeSelf();
    EXPECT_TRUE(weakParent.expired());
    // No object is its own ancestor.
    auto a = w.make("a"), b = w.make("b");
    // With b under a, inserting a into b would close a loop, in which inputs sent down to the
    // children would never end. Both this and inserting an object into itself throw.
    a->gameObject_insert(b);
    EXPECT_THROW(b->gameObject_insert(a), vl::Error);
    EXPECT_THROW(a->gameObject_insert(a), vl::Error);
}

TEST(GameObject, TheRecordFormAndItsArgumentChecks) {
    World w;
    Value module = vl::vlRequire(*w.t).require("vllibrary.VLGameObject");
    Value addFeaturesTo = module.get("addFeaturesTo");
    struct Bad {
        Value object, callbacks, notifications;
        std::string message;
    };
    // The empty braces stand for nil, which is accepted for the callbacks and the notifications.
    // Each row has a single wrong argument, so its message names that one.
    const std::vector<Bad> bad = {
        {Value(5), {}, {}, "ERROR : VLGameObject : addFeaturesTo - trying to extend non-table object 5"},
        {Value::table(), Value("x"), {},
         "ERROR : VLGameObject : addFeaturesTo - argument 'callbacks' expected nil or table, got type string value x "
         "instead."},
        {Value::table(), {}, Value(true),
         "ERROR : VLGameObject : addFeaturesTo - argument 'notifications' expected nil or table, got type boolean value "
         "true instead."},
    };
    for (const auto& b : bad) {
        try {
            addFeaturesTo(b.object, b.callbacks, b.notifications);
            // Reached when the call did not throw. The failure is recorded and the loop goes on to
            // the next row.
            ADD_FAILURE() << b.message;
        } catch (const vl::Error& e) {
            EXPECT_EQ(e.what(), b.message);
        }
    }

    // A record: the operations are its fields, hooks receive it first, its machine's state follows.
    std::vector<std::string> log;
    Value parent = Value::record({{"name", "parent"}});
    Value child = Value::record({{"name", "child"}});
    auto hook = [&](const char* what) {
        return vl::Function([&log, what](const Args& a) {
            // The first argument is the record itself, used here for its name; the arguments of
            // the input follow from the second on.
            log.push_back(a.at(0).get("name").toString() + "." + what + "(" + argsText(Args(a.begin() + 1, a.end())) + ")");
            return Value();
        });
    };
    // addFeaturesTo gives back the record it was handed, extended in place, and not a copy.
    EXPECT_EQ(addFeaturesTo(parent, Value::record({{"onStart", hook("start")}, {"onPause", hook("pause")}}), Value()), parent);
    addFeaturesTo(child, Value::record({{"onStart", hook("start")}}));
    parent.get("gameObject_insert")(parent, child);
    parent.get("gameObject_start")(parent, 1, 2);
    parent.get("gameObject_pause")(parent);
    // The child has no pause hook, so its pause leaves no line, though its machine's state below
    // shows that it was paused.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.start(1,2)", "child.start()", "parent.pause()"}));
    EXPECT_EQ(parent.get("gameObject_machine").get("state"), Value(kPaused));
    EXPECT_EQ(child.get("gameObject_machine").get("state"), Value(kPaused));
    // An owner may replace a hook field afterwards.
    parent.set("gameObject_onResume", hook("resume"));
    parent.get("gameObject_resume")(parent);
    EXPECT_EQ(log.back(), "parent.resume()");
    child.get("gameObject_removeSelf")(child);
    // The record's gameObject field leads to the native object, whose parent link is checked
    // directly.
    EXPECT_TRUE(child.get("gameObject").asObjectOf<GameObject>()->gameObject_parent() == nullptr);
}

TEST(GameObject, TheRecordFormCarriesTimerControlsThatFollowTheObject) {
    World w;
    Value module = vl::vlRequire(*w.t).require("vllibrary.VLGameObject");
    // Callbacks and notifications can be left out altogether; the record still gets all the
    // operations.
    Value record = module.get("addFeaturesTo")(Value::table());
    for (const char* field : {"startTimer", "pauseTimer", "resumeTimer", "stopTimer", "pauseAllTimers",
                              "resumeAllTimers", "stopAllTimers", "transitionTo", "transitionFrom", "pauseTransition",
                              "resumeTransition", "cancelTransition", "pauseAllTransitions", "resumeAllTransitions",
                              "cancelAllTransitions"})
        EXPECT_TRUE(record.get(field).isFunction()) << field;
    int named = 0, anonymous = 0;
    auto counter = [](int& n) {
        return vl::Function([&n](const Args&) {
            ++n;
            return Value();
        });
    };
    record.get("gameObject_start")(record);
    record.get("startTimer")(record, "tick", 100, counter(named), 0);
    // Without a name the delay comes first, and the timer is given a number as its id, here 1,
    // which the call returns.
    EXPECT_EQ(record.get("startTimer")(record, 100, counter(anonymous), 0), Value(1));
    // Advances frame by frame until at least ms have passed, so it can overrun by part of a frame.
    // The small tolerance keeps rounding in now() from adding one frame too many.
    auto run = [&](double ms) {
        const double end = w.t->runtime().now() + ms;
        while (w.t->runtime().now() < end - 1e-6) w.t->runtime().runFrame(engine::Runtime::kFrameMs);
    };
    run(250);
    // Both timers repeat every 100 ms, so 250 ms give two firings each.
    EXPECT_EQ(named, 2);
    EXPECT_EQ(anonymous, 2);
    record.get("gameObject_pause")(record);
    run(500);
    // Still 2 + 2: named and unnamed timers alike are halted by the object's pause.
    EXPECT_EQ(named + anonymous, 4);
    record.get("gameObject_resume")(record);
    // Ends one timer by its name; the other has to go on, as the counts below show.
    record.get("stopTimer")(record, "tick");
    run(500);
    EXPECT_EQ(named, 2);
    EXPECT_GT(anonymous, 2);
    record.get("gameObject_stop")(record);
    // The count reached so far depends on frame steps, so it is noted here and compared, not
    // written as a fixed number.
    const int before = anonymous;
    run(500);
    EXPECT_EQ(anonymous, before);
}

TEST(GameObject, TheDynamicFormReadsHooksAndSignalsFromRecordsAndWarnsAboutWrongKinds) {
    World w;
    Value module = vl::vlRequire(*w.t).require("vllibrary.VLGameObject");
    Value centre = vl::vlRequire(*w.t).require("vllibrary.VLNotification");
    // Built directly and not through make(), so its hooks and signals come from the records given
    // to addFeaturesTo.
    auto group = std::make_shared<GameObjectGroup>(*w.t);
    std::vector<std::string> log;
    Value onStart = vl::Function([&](const Args& a) {
        // The group itself must arrive as the first argument, just as a record does in the record
        // form.
        log.push_back(std::string(a.at(0) == Value(group) ? "the group" : "?") + " started with " + argsText(Args(a.begin() + 1, a.end())));
        return Value();
    });
    // The global centre given as its module's value; a hook of the wrong kind is dropped with a warning.
    module.get("addFeaturesTo")(group, Value::record({{"onStart", onStart}, {"onStop", 5}}),
                                Value::record({{"notificationsObserver", centre}, {"pause", "kPause"}, {"stop", true}}));
    // The signals are read before the hooks, hence this order. Each wrong field is dropped by
    // itself: the rest of both records still takes effect.
    EXPECT_EQ(w.t->console().take(),
              (std::vector<std::string>{"WARNING : VLGameObject : addFeaturesTo - field 'stop' expected signal, got boolean",
                                        "WARNING : VLGameObject : addFeaturesTo - field 'onStop' expected function, got number"}));
    Value g(group);
    g.get("gameObject_start")(g, 1);
    EXPECT_EQ(log, std::vector<std::string>{"the group started with 1"});
    EXPECT_EQ(g.get("gameObject_state"), Value(kAlive));
    // Posted through the module's own notify, which reaches the group since that module value was
    // accepted as the observer.
    centre.get("notify")(centre, "kPause");
    EXPECT_EQ(group->gameObject_state(), kPaused);
    // The onStop of the wrong kind was discarded, so the stop runs without a hook and still
    // changes the state.
    g.get("gameObject_stop")(g);
    EXPECT_EQ(group->gameObject_state(), kDead);
}

TEST(GameObject, AGameObjectGroupIsADisplayObjectForTheUtilities) {
    World w;
    auto content = w.make("content");
    auto stage = engine::Group::create();
    stage->insert(content);
    EXPECT_TRUE(vl::isDisplayObject(Value(content)));
    // The test still holds the group, so the change in the next check comes from removeSelf() and
    // not from destruction.
    content->removeSelf();
    EXPECT_FALSE(vl::isDisplayObject(Value(content)));
}

}  // namespace
