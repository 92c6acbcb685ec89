/*
 * Checks the event dispatcher by registering listeners that write into local vectors and counters,
 * dispatching events, and comparing what was written. The first tests cover the order of calls and
 * changes made to the listener list while a dispatch is walking it. The next ones cover how a
 * registration ends: by its connection, its object, its owner or the end of the dispatcher. The
 * last ones send typed structs and records under the same names and count the conversions between
 * them. Each test builds its own dispatcher, so the state that crosses tests is the static record
 * counter of the typed event.
 */
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Events.hpp"

namespace {

using engine::EventDispatcher;
using engine::makeEvent;

TEST(Events, ListenersRunInRegistrationOrderAndReportHandling) {
    EventDispatcher d;
    std::vector<int> calls;
    (void)d.add("x", [&](const vl::Value&) { calls.push_back(1); return false; });
    (void)d.add("x", [&](const vl::Value&) { calls.push_back(2); return true; });
    (void)d.add("x", [&](const vl::Value&) { calls.push_back(3); return false; });
    // Listener 2 returns true, yet 3 still runs: plain dispatch visits the whole list, and its
    // result says that a listener handled the event.
    EXPECT_TRUE(d.dispatch(makeEvent("x")));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    calls.clear();
    // Here the walk ends at the first true, so listener 3 is skipped.
    EXPECT_TRUE(d.dispatchUntilHandled(makeEvent("x")));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(d.dispatch(makeEvent("other")));
}

TEST(Events, AddAndRemoveDuringDispatch) {
    EventDispatcher d;
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference, and filled in once the
    // second listener is registered.
    engine::Connection second;
    (void)d.add("x", [&](const vl::Value&) {
        calls.push_back("first");
        second.disconnect();  // removed before its turn: not called
        (void)d.add("x", [&](const vl::Value&) { calls.push_back("added"); return false; });
        return false;
    });
    second = d.add("x", [&](const vl::Value&) { calls.push_back("second"); return false; });
    // The listener appended during this walk is not visited by it; it joins from the next dispatch
    // on.
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // This round adds another listener, which again has to wait, so "added" is heard once although
    // two such listeners are registered by the end.
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Events, ListenerRemovingItselfAndThenClearingAll) {
    EventDispatcher d;
    int a = 0, b = 0;
    engine::Connection self;
    // The listener is still running when it removes its own entry, so the dispatcher has to keep
    // the callable alive until it returns.
    self = d.add("x", [&](const vl::Value&) { ++a; self.disconnect(); return false; });
    // Clears the list in the middle of the walk; the third listener, not yet reached, must then be
    // skipped.
    auto clearing = d.add("x", [&](const vl::Value&) { ++b; d.clear(); return false; });
    auto cleared = d.add("x", [&](const vl::Value&) { ADD_FAILURE() << "cleared listener ran"; return false; });
    d.dispatch(makeEvent("x"));
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    for (const auto* c : {&self, &clearing, &cleared}) EXPECT_FALSE(c->connected());
}

TEST(Events, ANestedDispatchOfTheSameNameLeavesTheOuterWalkIntact) {
    // A listener adds one and dispatches again (the inner walk hears the new one), then removes
    // one the outer walk has not reached; the outer walk goes on without it and without the
    // new one.
    EventDispatcher d;
    std::vector<std::string> calls;
    int depth = 0;
    engine::Connection later;
    (void)d.add("x", [&](const vl::Value&) {
        calls.push_back("outer-or-inner " + std::to_string(depth));
        // The outer call finds depth 0 and raises it to 1; the inner call finds 1, skips this
        // branch and goes straight to the decrement, which stops the recursion after one level.
        if (depth++ == 0) {
            (void)d.add("x", [&](const vl::Value&) { calls.push_back("added"); return false; });
            // This walk starts after the add, so its list ends with the new listener:
            // "outer-or-inner 1", "middle 1", "later 1", "added". Depth is back at 1 when it
            // returns.
            d.dispatch(makeEvent("x"));
            later.disconnect();
        }
        --depth;
        return false;
    });
    (void)d.add("x", [&](const vl::Value&) { calls.push_back("middle " + std::to_string(depth)); return false; });
    later = d.add("x", [&](const vl::Value&) { calls.push_back("later " + std::to_string(depth)); return false; });
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"outer-or-inner 0", "outer-or-inner 1", "middle 1", "later 1",
                                               "added", "middle 0"}));
    calls.clear();
    // With depth at 1 the test for 0 fails, so the first listener neither adds nor dispatches and
    // the count below stays at three: first, middle and added.
    depth = 1;  // no more nesting
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"outer-or-inner 1", "middle 1", "added"}));
    EXPECT_EQ(d.count("x"), 3u);
}

// A listener that is an object instead of a function: it logs "name:phase", with "-" where the
// record has no phase string.
struct Recorder : engine::EventListenerObject {
    std::vector<std::string> seen;
    bool onEvent(const std::string& name, const vl::Value& e) override {
        seen.push_back(name + ":" + e["phase"].stringOr("-"));
        return false;
    }
};

TEST(Events, ObjectListenersAreHeldWeakly) {
    EventDispatcher d;
    auto r = std::make_shared<Recorder>();
    auto first = d.add("touch", r);
    auto again = d.add("touch", r);  // once per name
    vl::Value e = makeEvent("touch");
    e.set("phase", "began");
    d.dispatch(e);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"touch:began"}));
    // This drops the last strong reference. The count falls to 0 without a dispatch in between, so
    // ended objects are left out even before a walk meets them.
    r.reset();
    EXPECT_EQ(d.count("touch"), 0u);
    EXPECT_FALSE(first.connected());
    EXPECT_FALSE(d.dispatch(e));
}

TEST(Events, RemovingAnObjectListener) {
    EventDispatcher d;
    auto r = std::make_shared<Recorder>();
    auto c = d.add("a", r);
    // Removal goes by the object's address and reports whether a registration was found, which is
    // why the same call gives false the second time.
    EXPECT_TRUE(d.remove("a", r.get()));
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(d.remove("a", r.get()));
    d.dispatch(makeEvent("a"));
    EXPECT_TRUE(r->seen.empty());
}

TEST(Events, OwnerBoundListenersEndWithTheirOwner) {
    EventDispatcher d;
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    // The owner's value is unused; what counts is its lifetime. The comma expression raises the
    // counter and then yields false as the listener's answer.
    auto c = d.add("x", owner, [&](const vl::Value&) { return ++calls, false; });
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c.connected());
    owner.reset();
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(d.count("x"), 0u);
    EXPECT_FALSE(d.has("x"));
    EXPECT_FALSE(d.dispatch(makeEvent("x")));
    EXPECT_EQ(calls, 1);  // dropped, never called again
    c.disconnect();       // nothing left to end
}

TEST(Events, ConnectionsOutliveTheirDispatcher) {
    // Both handles stand outside the block so that the dispatcher is destroyed first; they must
    // notice that instead of reaching into it.
    engine::Connection kept;
    engine::ScopedConnection scoped;
    {
        EventDispatcher d;
        kept = d.add("x", [](const vl::Value&) { return false; });
        scoped = d.add("y", [](const vl::Value&) { return false; });
        EXPECT_TRUE(kept.connected());
        EXPECT_TRUE(scoped.connected());
    }
    EXPECT_FALSE(kept.connected());
    kept.disconnect();  // the dispatcher is gone: nothing to do
    EXPECT_FALSE(scoped.connected());
}  // the scoped one ends nothing when it goes

TEST(Events, ScopedConnectionsEndTheirListenerAndMoveTheirHold) {
    EventDispatcher d;
    int calls = 0;
    // Each call registers one more listener on the same counter; the caller decides how long it
    // lives by how it holds the connection.
    auto listen = [&] { return d.add("x", [&](const vl::Value&) { return ++calls, false; }); };
    {
        engine::ScopedConnection a = listen();
        d.dispatch(makeEvent("x"));
        engine::ScopedConnection b = std::move(a);  // the hold moves: a's end ends nothing
    }
    // The listener ended with b at the brace above, so the counter keeps the 1 from the dispatch
    // inside the block.
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, 1);
    engine::ScopedConnection c = listen();
    // The right-hand side registers before the assignment ends the old listener, so there are
    // briefly two and then one.
    c = listen();  // assigning over ends the first
    EXPECT_EQ(d.count("x"), 1u);
    // The registration passes to a plain connection and c is left holding nothing, so the end of
    // the object that c is moved into leaves the listener in place.
    engine::Connection released = c.release();
    { engine::ScopedConnection gone = std::move(c); }
    EXPECT_TRUE(released.connected());  // released: no longer ended by the scope
}

// A typed event of these tests; counts the records made from it.
struct Ping {
    // The name joins the two kinds of listener: on<Ping> and add("ping") share one list.
    static constexpr std::string_view kName = "ping";
    // Static and so shared by the tests; a test that reads it sets it to 0 just before
    // dispatching.
    static inline int recordsMade = 0;
    int n = 0;
    vl::Value toValue() const {
        ++recordsMade;
        vl::Value e = makeEvent(kName);
        e.set("n", n);
        return e;
    }
    // A record without a number under "n" reads as -1, which differs from the default of 0.
    static Ping fromValue(const vl::Value& r) { return Ping{static_cast<int>(r["n"].numberOr(-1))}; }
};

TEST(Events, TypedAndDynamicListenersShareOneOrderAndOneRecord) {
    EventDispatcher d;
    std::vector<std::string> calls;
    vl::Value seen;
    (void)d.on<Ping>([&](const Ping& p) { calls.push_back("typed " + std::to_string(p.n)); });
    (void)d.add("ping", [&](const vl::Value& e) {
        calls.push_back("dynamic " + e["n"].toString());
        seen = e;
        // Writing to the record during the walk lets the next listener by name prove that it was
        // handed the same record and not a fresh conversion.
        e.set("mark", true);
        return false;
    });
    (void)d.add("ping", [&](const vl::Value& e) {
        EXPECT_EQ(e, seen);  // the same record
        EXPECT_TRUE(e["mark"].truthy());
        return false;
    });
    (void)d.on<Ping>([&](const Ping& p) {
        calls.push_back("typed again " + std::to_string(p.n));
        // A typed listener may return nothing, as the first one does, or a bool; this true is what
        // makes dispatch report the event as handled.
        return true;
    });
    Ping::recordsMade = 0;
    Ping p{7};
    EXPECT_TRUE(d.dispatch(p));
    EXPECT_EQ(calls, (std::vector<std::string>{"typed 7", "dynamic 7", "typed again 7"}));
    EXPECT_EQ(Ping::recordsMade, 1);
    // A record dispatched by name reaches the typed listeners as the struct it reads as.
    calls.clear();
    vl::Value r = makeEvent("ping");
    r.set("n", 3);
    d.dispatch(r);
    EXPECT_EQ(calls, (std::vector<std::string>{"typed 3", "dynamic 3", "typed again 3"}));
    EXPECT_EQ(seen, r);
}

TEST(Events, ATypedEventOnlyTypedListenersHearMakesNoRecord) {
    EventDispatcher d;
    int heard = 0;
    auto owner = std::make_shared<int>(0);
    (void)d.on<Ping>(owner, [&](const Ping&) { ++heard; });
    Ping::recordsMade = 0;
    Ping p{1};
    d.dispatch(p);
    EXPECT_EQ(heard, 1);
    // With no listener by name on the list, the struct is passed on as it is and toValue is not
    // called.
    EXPECT_EQ(Ping::recordsMade, 0);
    owner.reset();
    d.dispatch(p);
    EXPECT_EQ(heard, 1);
}

// Typed events of several kinds sent to one dispatcher, in turn and before any of them has a
// listener: each reaches exactly the listeners of its own name, those added after it was first
// sent without a listener included, and after clear() none.
template <int K>
struct Kind {
    // The last branch is a plain else, so a K above 5 would share the name "kind5"; the tests stay
    // within 0 to 5.
    static constexpr std::string_view kName = K == 0 ? "kind0" : K == 1 ? "kind1" : K == 2 ? "kind2" : K == 3 ? "kind3" : K == 4 ? "kind4" : "kind5";
    vl::Value toValue() const { return makeEvent(kName); }
    static Kind fromValue(const vl::Value&) { return {}; }
};

template <int K>
void sendKind(EventDispatcher& d) {
    Kind<K> e;
    d.dispatch(e);
}

TEST(Events, TypedEventsOfManyKindsReachTheirOwnListenersWhateverWasSentBefore) {
    EventDispatcher d;
    std::vector<std::string> heard;
    auto sendAll = [&] {
        heard.clear();
        // A fold over the comma operator runs from left to right, so the kinds go out as 0 to 5
        // and the order in heard is fixed.
        [&]<int... K>(std::integer_sequence<int, K...>) { (..., sendKind<K>(d)); }(std::make_integer_sequence<int, 6>{});
        return heard;
    };
    EXPECT_TRUE(sendAll().empty());  // no lists yet
    [&]<int... K>(std::integer_sequence<int, K...>) {
        (..., (void)d.on<Kind<K>>([&](const Kind<K>&) { heard.emplace_back(Kind<K>::kName); }));
    }(std::make_integer_sequence<int, 6>{});
    const std::vector<std::string> all{"kind0", "kind1", "kind2", "kind3", "kind4", "kind5"};
    EXPECT_EQ(sendAll(), all);
    EXPECT_EQ(sendAll(), all);  // the remembered lists again
    (void)d.add("kind3", [&](const vl::Value&) {
        heard.emplace_back("kind3 by name");
        return false;
    });
    // The listener by name joins the list of kind3 behind the typed one, so it is heard before
    // kind4 is sent.
    EXPECT_EQ(sendAll(), (std::vector<std::string>{"kind0", "kind1", "kind2", "kind3", "kind3 by name", "kind4", "kind5"}));
    d.clear();
    EXPECT_TRUE(sendAll().empty());
    (void)d.on<Kind<5>>([&](const Kind<5>&) { heard.emplace_back("kind5 after clear"); });
    EXPECT_EQ(sendAll(), std::vector<std::string>{"kind5 after clear"});
}

}  // namespace
