#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Events.hpp"

namespace {

using engine::EventDispatcher;
using engine::makeEvent;

TEST(Events, ListenersRunInRegistrationOrderAndReportHandling) {
    EventDispatcher d;
    std::vector<int> calls;
    d.add("x", [&](const vl::Value&) { calls.push_back(1); return false; });
    d.add("x", [&](const vl::Value&) { calls.push_back(2); return true; });
    d.add("x", [&](const vl::Value&) { calls.push_back(3); return false; });
    EXPECT_TRUE(d.dispatch(makeEvent("x")));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    calls.clear();
    EXPECT_TRUE(d.dispatchUntilHandled(makeEvent("x")));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(d.dispatch(makeEvent("other")));
}

TEST(Events, AddAndRemoveDuringDispatch) {
    EventDispatcher d;
    std::vector<std::string> calls;
    engine::ListenerId second = 0;
    d.add("x", [&](const vl::Value&) {
        calls.push_back("first");
        d.remove("x", second);  // removed before its turn: not called
        d.add("x", [&](const vl::Value&) { calls.push_back("added"); return false; });
        return false;
    });
    second = d.add("x", [&](const vl::Value&) { calls.push_back("second"); return false; });
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Events, ListenerRemovingItselfAndThenClearingAll) {
    EventDispatcher d;
    int a = 0, b = 0;
    engine::ListenerId self = 0;
    self = d.add("x", [&](const vl::Value&) { ++a; d.remove("x", self); return false; });
    d.add("x", [&](const vl::Value&) { ++b; d.clear(); return false; });
    d.add("x", [&](const vl::Value&) { ADD_FAILURE() << "cleared listener ran"; return false; });
    d.dispatch(makeEvent("x"));
    d.dispatch(makeEvent("x"));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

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
    d.add("touch", r);
    d.add("touch", r);  // once per name
    vl::Value e = makeEvent("touch");
    e.set("phase", "began");
    d.dispatch(e);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"touch:began"}));
    r.reset();
    EXPECT_EQ(d.count("touch"), 0u);
    EXPECT_FALSE(d.dispatch(e));
}

TEST(Events, RemovingAnObjectListener) {
    EventDispatcher d;
    auto r = std::make_shared<Recorder>();
    d.add("a", r);
    EXPECT_TRUE(d.remove("a", r.get()));
    EXPECT_FALSE(d.remove("a", r.get()));
    d.dispatch(makeEvent("a"));
    EXPECT_TRUE(r->seen.empty());
}

}  // namespace
