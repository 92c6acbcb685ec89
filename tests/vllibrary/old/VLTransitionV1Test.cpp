// The first transition registry, reached by its versioned name: the wrapped calls of the global
// `transition` and the kept engine calls in VL.old, cancel-all sparing what was started with add
// false, harmless cancels of nothing, the mixin's positions and ids, and the plain name keeping
// the current registry.
#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/transition/Transitions.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/old/VLTransition-v1.hpp"

namespace {

using vl::Value;

// The module is loaded by a member initializer, so the app has to be declared above it. Loading is
// what puts `transition` into the globals, where library() looks it up at each call.
struct Legacy {
    testing_support::TestApp t;
    Value module = vl::require(*t, "VLTransition-v1");
    Value library() { return vl::global(*t, "transition"); }
    // Moves a plain table's x over 100 ms. Leaving `add` out passes nil, which lists the
    // transition for cancel-all; only an explicit false keeps it off that list.
    Value move(const Value& target, double x, Value add = {}) {
        return library().get("to").call({target, Value::record({{"x", x}, {"time", 100}}), add});
    }
    // Asks the engine itself and not the registry, so the answer doesn't depend on what the
    // registry has listed.
    bool live(const Value& id) { return t->get<engine::Transitions>().isLive(static_cast<engine::TransitionId>(id.asNumber())); }
};

TEST(VLTransitionV1, CancelAllSparesWhatWasStartedWithAddFalse) {
    Legacy s;
    const Value a = Value::record({{"x", 0}}), b = Value::record({{"x", 0}});
    const Value listed = s.move(a, 100);
    // The two moves differ only in their last argument, so that argument alone explains why one of
    // them outlives cancel-all.
    const Value apart = s.move(b, 100, false);
    ASSERT_TRUE(listed.isNumber());
    s.library().get("cancelAll").call();
    EXPECT_FALSE(s.live(listed));
    EXPECT_TRUE(s.live(apart));
    EXPECT_NO_THROW(s.library().get("cancel").call()) << "cancelling nothing is harmless";
    // 120 ms exceed the 100 ms of the move, so the spared one ends exactly at 100. The other was
    // cancelled before any frame ran and can't get there.
    s.t->runtime().runFrame(120);
    EXPECT_EQ(b.get("x"), Value(100));
    EXPECT_NE(a.get("x"), Value(100));

    // The engine's own calls stay reachable.
    const Value old = vl::global(*s.t, "VL").get("old");
    for (const char* name : {"transitionTo", "transitionFrom", "transitionDissolve", "transitionCancel"})
        EXPECT_TRUE(old.get(name).isFunction()) << name;
    // No frame runs after this call, so its 10 ms can't elapse. Were it to end as live no longer,
    // only cancel-all could be the reason.
    const Value kept = old.get("transitionTo").call({a, Value::record({{"x", 5}, {"time", 10}})});
    s.library().get("cancelAll").call();
    EXPECT_TRUE(s.live(kept)) << "the kept call lists nothing";
}

TEST(VLTransitionV1, TheMixinHoldsTransitionsByPositionAndById) {
    Legacy s;
    const Value host = Value::table();
    vl::global(*s.t, "addTransitionControlsToTable").call({host});
    EXPECT_TRUE(host.get("transitions").isTable());
    const Value target = Value::record({{"x", 0}});
    // The mixin's functions take the table they work on as their first argument, which this puts
    // in front of the others.
    auto start = [&](vl::Args args) {
        args.insert(args.begin(), host);
        return host.get("startTransition").call(args);
    };
    // Without an id the transition takes the next free position, and that position is returned.
    // The moves are started with false, so the mixin alone keeps track of them.
    EXPECT_EQ(start({s.move(target, 1, false)}), Value(1));
    EXPECT_EQ(start({s.move(target, 2, false)}), Value(2));
    const Value first = s.move(target, 3, false);
    EXPECT_EQ(start({Value("fade"), first}), Value("fade"));
    const Value second = s.move(target, 4, false);
    start({Value("fade"), second});
    EXPECT_FALSE(s.live(first)) << "the id's earlier transition is cancelled";
    EXPECT_TRUE(s.live(second));
    EXPECT_EQ(host.get("transitions").get("fade"), second);
    EXPECT_NO_THROW(host.get("cancelTransition").call({host, Value("nothing here")}));
    host.get("cancelTransition").call({host, Value("fade")});
    EXPECT_FALSE(s.live(second));
    EXPECT_TRUE(host.get("transitions").get("fade").isNil());
    host.get("cancelAllTransitions").call({host});
    // The entry can still be read after cancel-all, but its transition has ended. Cancelling by
    // id, as above, clears the entry too.
    EXPECT_FALSE(s.live(host.get("transitions").get(1)));
    EXPECT_FALSE(host.get("transitions").get(2).isNil()) << "cancel-all keeps the entries";
}

TEST(VLTransitionV1, OnlyTheVersionedNameLoadsIt) {
    testing_support::TestApp t;
    vl::require(*t, vl::modules::VLTransition);
    // This has to be checked in an app that never loaded the first registry. The fixture below
    // brings an app of its own, with its own globals.
    EXPECT_TRUE(vl::global(*t, "transition").isNil()) << "the current registry wraps nothing";
    Legacy s;
    EXPECT_TRUE(vl::objectOf<vl::TransitionV1>(s.module));
    EXPECT_FALSE(vl::objectOf<vl::TransitionV1>(vl::require(*s.t, "VLTransition")));
}

}  // namespace
