#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/display/Group.hpp"
#include "engine/transition/Transitions.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCompatibleTransition.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTransition.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace {

namespace TI = vl::VLTransitionImproved;
using vl::Tween;
using vl::Value;

constexpr double kFrame = engine::Runtime::kFrameMs;

// Hosts carrying one registry each.
struct OwnHost : vl::Object, vl::ImprovedTransitionControls {};
struct EngineHost : vl::Object, vl::TransitionControls {
    explicit EngineHost(engine::App& app) : TransitionControls(app) {}
};

struct Log {
    std::vector<std::string> calls;
    vl::TweenCallback cb(const std::string& name) {
        return [this, name](const Value&) { calls.push_back(name); };
    }
};

TEST(OwnRegistry, AnIdInUseCancelsAndReplacesItsTween) {
    testing_support::TestApp t;
    OwnHost host;
    Log log;
    auto g = engine::Group::create();
    auto first = TI::to(*t, g, {.time = 500, .onStop = log.cb("first stop"), .onCancel = log.cb("first cancel")});
    EXPECT_EQ(host.startTransition("a", first), Value("a"));
    t->runtime().advanceFrames(2);
    auto second = TI::to(*t, g, {.x = 10, .time = 500});
    host.startTransition("a", second);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first stop", "first cancel"}));
    host.pauseTransition("a");
    EXPECT_FALSE(second->isActive());
    host.resumeTransition("a");
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(host.transition("a"), second);

    // Replacing a tween that already completed calls none of its callbacks.
    log.calls.clear();
    auto done = TI::to(*t, g, {.time = 10, .onStop = log.cb("done stop"), .onCancel = log.cb("done cancel")});
    host.startTransition("b", done);
    t->runtime().runFrame(kFrame);
    log.calls.clear();
    host.startTransition("b", TI::to(*t, g, {.time = 500}));
    EXPECT_TRUE(log.calls.empty());
}

TEST(OwnRegistry, AssignedIndicesAreTheLowestFreeOnesAndEntriesAreWeak) {
    testing_support::TestApp t;
    OwnHost host;
    auto g = engine::Group::create();
    EXPECT_EQ(host.startTransition(TI::to(*t, g, {.time = 10})), Value(1));
    EXPECT_EQ(host.startTransition(TI::to(*t, g, {.time = 500})), Value(2));
    // The first tween ends; nothing holds it any more, so its entry vanishes and 1 is free.
    t->runtime().runFrame(kFrame);
    EXPECT_FALSE(host.transition(1));
    EXPECT_EQ(host.startTransition(TI::to(*t, g, {.time = 500})), Value(1));
    EXPECT_EQ(host.transitionIds().size(), 2u);
    host.pauseAllTransitions();
    for (const auto& id : host.transitionIds()) EXPECT_FALSE(host.transition(id)->isActive());
    host.resumeAllTransitions();
    host.cancelAllTransitions();
    EXPECT_TRUE(TI::transitionStack(*t).empty());
    EXPECT_TRUE(host.transitionIds().empty());
}

// The operations on all of a host's tweens reach every tween held when they begin, in id order,
// however many (more than a host usually holds, past the room taken in place), and none that a
// callback starts meanwhile; one that a callback ended meanwhile calls nothing more.
TEST(OwnRegistry, AllOperationsReachEveryTweenHeldWhenTheyBegin) {
    for (const int count : {1, 8, 9, 12}) {
        SCOPED_TRACE(count);
        testing_support::TestApp t;
        OwnHost host;
        Log log;
        auto g = engine::Group::create();
        std::shared_ptr<Tween> startedMeanwhile;
        for (int i = 1; i <= count; ++i) {
            vl::TweenParams p{.time = 500, .onCancel = log.cb(std::to_string(i))};
            if (i == 1)  // the first one's cancel ends the last one and starts another
                p.onCancel = [&, count](const Value&) {
                    log.calls.push_back("1");
                    if (count > 1) host.cancelTransition(count);
                    startedMeanwhile = TI::to(*t, g, {.time = 500});
                    host.startTransition("meanwhile", startedMeanwhile);
                };
            EXPECT_EQ(host.startTransition(TI::to(*t, g, p)), Value(i));
        }
        host.pauseAllTransitions();
        for (int i = 1; i <= count; ++i) EXPECT_FALSE(host.transition(i)->isActive());
        host.resumeAllTransitions();
        for (int i = 1; i <= count; ++i) EXPECT_TRUE(host.transition(i)->isActive());
        host.cancelAllTransitions();
        std::vector<std::string> expected{"1"};
        if (count > 1) expected.push_back(std::to_string(count));
        for (int i = 2; i < count; ++i) expected.push_back(std::to_string(i));
        EXPECT_EQ(log.calls, expected);
        EXPECT_EQ(host.transitionIds(), std::vector<Value>{Value("meanwhile")});
        EXPECT_FALSE(startedMeanwhile->canceled());
    }
}

TEST(OwnRegistry, OnCompleteMayStoreANewTweenUnderItsOwnId) {
    testing_support::TestApp t;
    OwnHost host;
    Log log;
    auto g = engine::Group::create();
    std::shared_ptr<Tween> replacement;
    host.startTransition("a", TI::to(*t, g, {.x = 5, .time = 10, .onComplete = [&](const Value&) {
                                                 replacement = TI::to(*t, g, {.x = 50, .time = 10});
                                                 host.startTransition("a", replacement);
                                             },
                                             .onStop = log.cb("stop"), .onCancel = log.cb("cancel")}));
    t->runtime().advanceFrames(3);
    EXPECT_EQ(log.calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(g->x(), 50);
    EXPECT_EQ(host.transition("a"), replacement);
}

TEST(EngineRegistry, IdsAndReplacement) {
    testing_support::TestApp t;
    EngineHost host(*t);
    auto g = engine::Group::create();
    auto& engineTransitions = t->get<engine::Transitions>();
    int cancelled = 0;
    engine::TransitionParams p{.time = 500, .values = {{"x", 100}}};
    EXPECT_EQ(host.transitionTo(g, p), Value(1));
    EXPECT_EQ(host.transitionTo(g, p), Value(2));
    engine::TransitionParams counted = p;
    counted.onCancel = [&](const auto&) { ++cancelled; };
    host.transitionTo(g, counted, Value("x"));
    const auto firstX = *host.transition("x");
    host.transitionTo(g, p, Value("x"));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(engineTransitions.isLive(firstX));

    // A cancelled id is forgotten: pausing it afterwards does nothing.
    const auto one = *host.transition(1);
    host.cancelTransition(1);
    host.pauseTransition(1);
    EXPECT_FALSE(engineTransitions.isLive(one));
    EXPECT_FALSE(host.transition(1));

    host.pauseAllTransitions();
    EXPECT_TRUE(engineTransitions.isPaused(*host.transition("x")));
    host.resumeAllTransitions();
    EXPECT_FALSE(engineTransitions.isPaused(*host.transition("x")));
    host.cancelAllTransitions();
    EXPECT_EQ(engineTransitions.liveCount(), 0u);
    EXPECT_TRUE(host.transitionIds().empty());

    // A handle started elsewhere joins the registry.
    auto h = engineTransitions.to(g, p);
    EXPECT_EQ(host.addTransitionHandle(h), Value(1));
    EXPECT_EQ(host.addTransitionHandle(engineTransitions.to(g, p), Value("y")), Value("y"));
    host.addTransitionHandle(engineTransitions.to(g, p), Value(1));
    EXPECT_FALSE(engineTransitions.isLive(h));
}

TEST(Installers, EachModuleInstallsItsOwnRegistryUnderAllThreeNames) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    Value improved = vl::vlRequire(*t).require("vllibrary.VLTransitionImproved");
    Value engineBacked = vl::vlRequire(*t).require("vllibrary.VLTransition");
    // Loading the engine-backed module sets its installer as a global function.
    EXPECT_TRUE(vl::global(*t, "addTransitionControlsToTable").isFunction());
    for (const char* name : {"addImprovedTransitionControlsToTable", "addTransitionControlsToTable", "addControlsToTable"}) {
        // Installing again gives a new empty map; the tweens of the old one run on.
        auto own = std::make_shared<OwnHost>();
        auto tween = TI::to(*t, g, {.time = 500});
        own->startTransition("a", tween);
        improved.get(name)(Value(own));
        EXPECT_TRUE(own->transitionIds().empty()) << name;
        EXPECT_FALSE(tween->canceled()) << name;
        TI::cancel(tween);

        auto host = std::make_shared<EngineHost>(*t);
        const auto handle = host->transitionTo(g, engine::TransitionParams{.time = 500, .values = {{"x", 1}}});
        const auto id = *host->transition(handle);
        engineBacked.get(name)(Value(host));
        EXPECT_TRUE(host->transitionIds().empty()) << name;
        EXPECT_TRUE(t->get<engine::Transitions>().isLive(id)) << name;
        // A module's installers leave a host of the other registry alone.
        host->transitionTo(g, engine::TransitionParams{.time = 500, .values = {{"x", 1}}}, Value("kept"));
        improved.get(name)(Value(host));
        EXPECT_TRUE(host->transition("kept")) << name;
    }
    engineBacked.get("cancelAll")();
    EXPECT_EQ(t->get<engine::Transitions>().liveCount(), 0u);
}

TEST(PerformTransition, TakesTheRegistryTheHostCarries) {
    testing_support::TestApp t;
    auto g = engine::Group::create();
    // A game object: the engine-backed branch; the easing name becomes the engine's function.
    auto content = vl::GameObjectGroup::create(*t);
    Value params = Value::record({{"xScale", 2}, {"time", 300}, {"delay", 200}, {"transition", "outBack"}});
    vl::performTransition(*t, Value(content), Value(g), params, "scaleTransition");
    EXPECT_TRUE(params.get("transition").isFunction());
    EXPECT_TRUE(content->transition("scaleTransition"));
    t->runtime().advanceTime(600);
    EXPECT_NEAR(g->xScale(), 2, 1e-9);

    // The own registry: a tween of the library's engine under the id, or under the next index.
    auto own = std::make_shared<OwnHost>();
    Value ownParams = Value::record({{"alpha", 0}, {"time", 90}, {"transition", "outBack"}});
    vl::performTransition(*t, Value(own), Value(g), ownParams, "alphaTransition");
    vl::performTransition(*t, *own, Value(g), Value::record({{"time", 90}}));
    EXPECT_TRUE(ownParams.get("transition").isString());
    ASSERT_TRUE(own->transition("alphaTransition"));
    EXPECT_EQ(own->transition("alphaTransition")->transitionEasing(), "outBack");
    EXPECT_TRUE(own->transition(1));

    // Neither: nothing, without a message.
    auto neither = engine::Group::create();
    vl::performTransition(*t, Value(neither), Value(g), Value::record({{"x", 3}}));
    t->runtime().advanceFrames(10);
    EXPECT_EQ(g->x(), 0);
    EXPECT_TRUE(t->console().lines().empty());
}

}  // namespace

// Entries of long text ids made ahead and left by hosts that went are taken by the next hosts
// that hold a tween under those ids: each of those hosts behaves as a fresh registry (its own
// tween under the id, cancel and the list of ids), whatever the store holds, and a short id or a
// host with more hosts than the room made works as before.
TEST(OwnRegistry, HostsTakingKeptLongIdsActAsFreshRegistries) {
    testing_support::TestApp t;
    const std::string longId = "aRatherLongTransitionIdentifier";
    TI::reserveIds(longId, 2);
    TI::reserveIds("short", 2);  // fits in place: nothing to keep
    auto g = engine::Group::create();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<OwnHost>> hosts;
        std::vector<std::shared_ptr<Tween>> tweens;
        for (int i = 0; i < 3; ++i) {  // one more host than the room made
            hosts.push_back(std::make_unique<OwnHost>());
            tweens.push_back(TI::to(*t, g, {.time = 500}));
            EXPECT_EQ(hosts.back()->startTransition(longId, tweens.back()), Value(longId));
            hosts.back()->startTransition("short", TI::to(*t, g, {.time = 500}));
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hosts[i]->transition(Value(longId)), tweens[i]);
            EXPECT_EQ(hosts[i]->transitionIds(), (std::vector<Value>{Value(longId), Value("short")}));
        }
        hosts[1]->cancelTransition(Value(longId));
        EXPECT_TRUE(tweens[1]->canceled());
        EXPECT_FALSE(tweens[0]->canceled());
        EXPECT_FALSE(tweens[2]->canceled());
        hosts[0]->cancelAllTransitions();
        EXPECT_TRUE(tweens[0]->canceled());
        hosts.clear();  // the hosts go with tweens still running: the next round's take their entries
        EXPECT_FALSE(tweens[2]->canceled());
        for (auto& tween : tweens) tween->cancel();
    }
}
