#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Args;
using vl::Function;
using vl::NotificationCentre;
using vl::Signal;
using vl::Value;

// Callbacks that log their name when called and return it as their result.
struct Log {
    std::vector<std::string> calls;
    Value listener(const std::string& name, std::function<void()> also = {}) {
        return Function([this, name, also](const Args&) {
            calls.push_back(name);
            if (also) also();
            return Value(name);
        });
    }
};

engine::AppOptions withDebug(bool debug) {
    engine::AppOptions o;
    o.debug = debug;
    return o;
}

std::vector<std::string> texts(const Args& results) {
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.toString());
    return out;
}

TEST(Notification, APathIsHeardByItsPrefixesShallowFirstAndNeverByLongerPaths) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    (void)centre->registerCallback("A", log.listener("A"));
    (void)centre->registerCallback({"A", "B"}, log.listener("AB"));
    (void)centre->registerCallback({"A", "B", "C"}, log.listener("ABC"));
    (void)centre->registerCallback("7", log.listener("seven-text"));
    (void)centre->registerCallback(8, log.listener("eight-number"));

    struct Case {
        Signal signal;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {Signal("A"), {"A"}},
        {Signal{"A", "B"}, {"A", "AB"}},
        {Signal{"A", "B", "C"}, {"A", "AB", "ABC"}},
        {Signal{"A", "X", "C"}, {"A"}},
        {Signal{"Z", "B"}, {}},
        {Signal(7), {"seven-text"}},
        {Signal("8"), {"eight-number"}},
        {Signal(), {}},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        Args results = centre->notify(c.signal);
        EXPECT_EQ(log.calls, c.heard) << vl::toValue(c.signal).toString();
        EXPECT_EQ(texts(results), c.heard);
    }
    // The path form of a value: a list of names, numbers by their text.
    log.calls.clear();
    centre->notify(vl::fromValue<Signal>(Value::array({"A", "B"})));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"A", "AB"}));
}

TEST(Notification, NewestFirstAndARemovalMovesTheLastEntryIntoTheGap) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    Value a = log.listener("a"), b = log.listener("b"), c = log.listener("c");
    for (const auto& f : {a, b, c}) (void)centre->registerCallback("S", f);
    centre->notify("S");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"c", "b", "a"}));
    // a's place takes c: the list is (c, b), so b is now the newest.
    centre->deregisterCallback("S", a);
    log.calls.clear();
    centre->notify("S");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"b", "c"}));
}

TEST(Notification, ListenersChangingTheirLevelDuringANotification) {
    // Three listeners a, b, c registered in this order; one of them acts when called.
    struct Case {
        const char* what;
        std::string actor;
        std::function<void(NotificationCentre&, const std::map<std::string, Value>&)> action;
        std::vector<std::string> firstPass, secondPass;
    };
    auto dereg = [](const char* name) {
        return [name](NotificationCentre& n, const std::map<std::string, Value>& f) { n.deregisterCallback("S", f.at(name)); };
    };
    const std::vector<Case> cases = {
        // c removes a: c moves to position 1 and is not called twice.
        {"newest removes the oldest", "c", dereg("a"), {"c", "b"}, {"b", "c"}},
        // b removes c, already called: a is still reached.
        {"a removal behind the walk", "b", dereg("c"), {"c", "b", "a"}, {"b", "a"}},
        // b removes a before it is reached: c moves into a's position, already called.
        {"a removal ahead of the walk", "b", dereg("a"), {"c", "b"}, {"b", "c"}},
        // c registers d: appended beyond the walk, heard from the next notification on.
        {"a registration during the walk", "c",
         [](NotificationCentre& n, const std::map<std::string, Value>& f) { (void)n.registerCallback("S", f.at("d")); },
         {"c", "b", "a"}, {"d", "c", "b", "a"}},
        // c removes a and registers d: d fills no position still to come.
        {"removal then registration", "c",
         [](NotificationCentre& n, const std::map<std::string, Value>& f) {
             n.deregisterCallback("S", f.at("a"));
             (void)n.registerCallback("S", f.at("d"));
         },
         {"c", "b"}, {"d", "b", "c"}},
    };
    for (const auto& c : cases) {
        testing_support::TestApp t;
        auto centre = NotificationCentre::create(*t);
        Log log;
        std::map<std::string, Value> fns;
        bool acted = false;
        for (const char* name : {"a", "b", "c", "d"}) {
            std::string n = name;
            fns[n] = log.listener(n, [&, n] {
                if (n == c.actor && !acted) {
                    acted = true;
                    c.action(*centre, fns);
                }
            });
        }
        for (const char* name : {"a", "b", "c"}) (void)centre->registerCallback("S", fns[name]);
        centre->notify("S");
        EXPECT_EQ(log.calls, c.firstPass) << c.what;
        log.calls.clear();
        centre->notify("S");
        EXPECT_EQ(log.calls, c.secondPass) << c.what;
    }
}

TEST(Notification, DebugModeWarnsOfOrderDependentSignals) {
    testing_support::TestApp t(withDebug(true));
    auto centre = NotificationCentre::create(*t);
    Log log;
    Value a = log.listener("a"), b = log.listener("b");
    // c leaves the level shorter than the walk began: (c) alone.
    Value c = log.listener("c", [&] {
        centre->deregisterCallback("S", a);
        centre->deregisterCallback("S", b);
    });
    for (const auto& f : {a, b, c}) (void)centre->registerCallback("S", f);
    t->console().take();
    centre->notify("S");
    EXPECT_TRUE(t->console().contains(
        "VLNotification :: Warning :: notify tried to call a listener that does not exist. This probably means the "
        "following signal is order-dependent at index \t1"));
    EXPECT_EQ(log.calls, std::vector<std::string>{"c"});
    // The same plain callback twice on a level: called once, with the other warning.
    (void)centre->registerCallback("T", a);
    (void)centre->registerCallback("T", a);
    log.calls.clear();
    centre->notify("T");
    EXPECT_EQ(log.calls, std::vector<std::string>{"a"});
    EXPECT_TRUE(t->console().contains("notify tried to call a listener twice in the same loop. This probably means the "
                                      "following signal is order-dependent at index 1"));
}

TEST(Notification, ResultsAndErrorsOfPlainCallbacksAndObservers) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    std::vector<std::string> errors;
    (void)t->runtime().addEventListener("unhandledError", [&](const Value& e) {
        errors.push_back(e.get("errorMessage").toString());
        EXPECT_TRUE(e.get("safeCall").truthy());
        return true;
    });
    Value observer = Value::table();
    // Oldest to newest: a result, no result, a failing observer, an observer's result.
    (void)centre->registerCallback("S", Function([](const Args&) { return Value(1); }));
    (void)centre->registerCallback("S", Function([](const Args&) { return Value(); }));
    (void)centre->registerObserver("S", observer, Function([](const Args&) -> Value { throw vl::Error("observer failed"); }));
    (void)centre->registerObserver("S", observer, Function([](const Args& a) {
                                 // (observer, subject, payload...)
                                 return Value(a.at(2).toString() + "+" + a.at(3).toString());
                             }));
    Args results = centre->notify("S", {Value("p"), Value(2)});
    EXPECT_EQ(texts(results), (std::vector<std::string>{"p+2", "1"}));
    EXPECT_EQ(errors, std::vector<std::string>{"observer failed"});

    // A plain callback's error ends the notification in the poster.
    (void)centre->registerCallback("S", Function([](const Args&) -> Value { throw vl::Error("plain failed"); }));
    EXPECT_THROW(centre->notify("S"), vl::Error);
}

TEST(Notification, PlainCallbacksReceiveTheCentreAndObserversThemselves) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Value observer = Value::record({{"name", "obs"}});
    Value seenSubject, seenObserver;
    (void)centre->registerCallback("S", Function([&](const Args& a) {
                                 seenSubject = a.at(0);
                                 return Value();
                             }));
    (void)centre->registerObserver("S", observer, Function([&](const Args& a) {
                                 seenObserver = a.at(0);
                                 return Value();
                             }));
    centre->notify("S");
    EXPECT_EQ(seenSubject, centre->subject());
    EXPECT_EQ(seenObserver, observer);
}

TEST(Notification, ADroppedObserverIsNotCalledAndLeavesOnlyItsOwnLevel) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    Value kept = Value::table();
    {
        Value dropped = Value::table();
        (void)centre->registerObserver({"A", "B"}, dropped, log.listener("dropped"));
    }
    (void)centre->registerObserver({"A", "B"}, kept, log.listener("kept"));
    (void)centre->registerCallback("A", log.listener("A"));
    EXPECT_EQ(centre->entryCount({"A", "B"}), 2u);
    centre->notify({"A", "B"});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"A", "kept"}));
    EXPECT_EQ(centre->entryCount({"A", "B"}), 1u);
    EXPECT_EQ(centre->entryCount("A"), 1u);
}

TEST(Notification, TheSameObserverAndMethodTwiceAreTwoEntries) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    Value observer = Value::table();
    Value method = log.listener("m");
    (void)centre->registerObserver("S", observer, method);
    (void)centre->registerObserver("S", observer, method);
    centre->notify("S");
    EXPECT_EQ(log.calls.size(), 2u);
    // Deregistering the pair removes both.
    centre->deregisterObserver("S", observer, method);
    EXPECT_FALSE(centre->hasLevel("S"));
}

TEST(Notification, MethodNamesAreLookedUpOnTheObserverAtEachCall) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    Value observer = Value::table();
    observer.set("onSignal", log.listener("first"));
    // The nested definition form, with an observer: every leaf is an observer entry.
    centre->registerDefinition(Value::record({{"VLFB", Value::record({{"requestBegan", Value::record({{"feed", "onSignal"}})}})}}),
                               observer);
    centre->notify({"VLFB", "requestBegan", "feed"});
    observer.set("onSignal", log.listener("second"));
    centre->notify({"VLFB", "requestBegan", "feed"});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first", "second"}));
    // A deregistration on the level keeps the entry of a live observer that lacks its method for
    // now; the name is looked up when the entry is called.
    Value other = log.listener("other");
    (void)centre->registerCallback({"VLFB", "requestBegan", "feed"}, other);
    observer.set("onSignal", Value());
    centre->deregisterCallback({"VLFB", "requestBegan", "feed"}, other);
    EXPECT_EQ(centre->entryCount({"VLFB", "requestBegan", "feed"}), 1u);
    observer.set("onSignal", log.listener("third"));
    centre->notify({"VLFB", "requestBegan", "feed"});
    EXPECT_EQ(log.calls.back(), "third");
}

TEST(Notification, DeregisterAllRemovesTheWholeSubtree) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    (void)centre->registerCallback("A", log.listener("A"));
    (void)centre->registerCallback({"A", "B"}, log.listener("AB"));
    (void)centre->registerCallback("B", log.listener("B"));
    centre->deregisterAll("A");
    centre->notify({"A", "B"});
    centre->notify("B");
    EXPECT_EQ(log.calls, std::vector<std::string>{"B"});
    EXPECT_FALSE(centre->hasLevel({"A", "B"}));
}

TEST(Notification, DynamicFormsAndTheirArgumentChecks) {
    for (bool debug : {false, true}) {
        testing_support::TestApp t(withDebug(debug));
        auto centre = NotificationCentre::create(*t);
        Log log;
        // (signal, callable) and (signal, observer, method) and (definition, observer).
        centre->registerArgs({Value("S"), log.listener("plain")});
        Value observer = Value::record({{"m", log.listener("named")}});
        centre->registerArgs({Value(5), observer, Value("m")});
        centre->notify("S");
        centre->notify(5);
        EXPECT_EQ(log.calls, (std::vector<std::string>{"plain", "named"}));

        // A name without a method: nothing outside debug mode, an error in it.
        if (debug) {
            EXPECT_THROW(
                {
                    try {
                        centre->registerArgs({Value("X")});
                    } catch (const vl::Error& e) {
                        EXPECT_STREQ(e.what(),
                                     "VLNotification :: Error :: Trying to register without a signal nor listener "
                                     "definition.");
                        throw;
                    }
                },
                vl::Error);
            EXPECT_TRUE(t->console().contains(
                "VLNotification :: Warning :: registration or deregistration parameters without a callable method"));
        } else {
            centre->registerArgs({Value("X")});
            EXPECT_FALSE(centre->hasLevel("X"));
        }
        // A second parameter that is neither a signal nor a definition.
        try {
            centre->registerArgs({Value(true)});
            ADD_FAILURE();
        } catch (const vl::Error& e) {
            EXPECT_STREQ(e.what(),
                         "VLNotification :: register / deregister :: Error :: second parameter must be either a signal "
                         "string or a listener definition table.");
        }
        // A method name without an observer skips the rest of its map; invalid leaves warn always.
        t->console().take();
        centre->registerDefinition(Value::record({{"Q", 3}}));
        EXPECT_TRUE(t->console().contains("VLNotification :: register :: Warning :: Invalid listener definition table."));
        // The deprecated deregistration of a whole signal.
        centre->deregisterArgs({Value("S")});
        EXPECT_FALSE(centre->hasLevel("S"));
        EXPECT_EQ(t->console().contains("This is deprecated. Use :deregisterAll(S) instead."), debug);
    }
}

TEST(Notification, ARegistrationEndsByItsConnectionItsScopeOrItsOwner) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    // disconnect: the entry leaves, and the levels it leaves empty with it.
    engine::Connection c = centre->registerCallback({"A", "B"}, log.listener("AB"));
    EXPECT_TRUE(c.connected());
    c.disconnect();
    c.disconnect();
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(centre->hasLevel("A"));
    // The scoped form ends with its holder.
    {
        engine::ScopedConnection scoped = centre->registerCallback("S", log.listener("scoped"));
        centre->notify("S");
    }
    EXPECT_EQ(centre->entryCount("S"), 0u);
    // An owner-bound entry ends with its owner: never called again, gone at the next pass.
    auto owner = std::make_shared<int>(0);
    engine::Connection owned = centre->registerCallback("S", log.listener("owned"), owner);
    centre->notify("S");
    owner.reset();
    EXPECT_FALSE(owned.connected());
    centre->notify("S");
    EXPECT_EQ(centre->entryCount("S"), 0u);
    // A deregistration by value ends the connection too, and so does an observer's end.
    Value f = log.listener("byValue");
    engine::Connection byValue = centre->registerCallback("T", f);
    centre->deregisterCallback("T", f);
    EXPECT_FALSE(byValue.connected());
    engine::Connection observed;
    {
        Value observer = Value::table();
        observed = centre->registerObserver("T", observer, log.listener("observer"));
        EXPECT_TRUE(observed.connected());
    }
    EXPECT_FALSE(observed.connected());
    observed.disconnect();
    EXPECT_EQ(centre->entryCount("T"), 0u);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"scoped", "owned"}));
}

TEST(Notification, ListenersMayPostFromInsideANotification) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    Log log;
    (void)centre->registerCallback("inner", log.listener("inner"));
    (void)centre->registerCallback("outer", log.listener("outer", [&] { centre->notify("inner"); }));
    centre->notify("outer");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"outer", "inner"}));
}

// The argument lists a post builds are reused between posts: a nested post must not touch the
// outer one's, and a post must not keep its payload alive once it returns.
TEST(Notification, NestedPostsKeepTheirOwnArgumentsAndLetThemGoAfterwards) {
    testing_support::TestApp t;
    auto centre = NotificationCentre::create(*t);
    std::vector<std::string> seen;
    (void)centre->registerCallback("inner", Function([&](const Args& a) {
                                       seen.push_back("inner " + a.at(1).toString());
                                       return Value();
                                   }));
    (void)centre->registerCallback("outer", Function([&](const Args& a) {
                                       seen.push_back("outer " + a.at(1).toString());
                                       centre->notify("inner", {Value("in"), Value(2)});
                                       seen.push_back("outer again " + a.at(1).toString() + " " +
                                                      std::to_string(a.size()));
                                       return Value();
                                   }));
    auto token = NotificationCentre::create(*t);
    const std::weak_ptr<NotificationCentre> watched = token;
    centre->notify("outer", {Value("out")});
    centre->notify("outer", {Value(token)});
    token.reset();
    EXPECT_TRUE(watched.expired());
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], "outer out");
    EXPECT_EQ(seen[1], "inner in");
    EXPECT_EQ(seen[2], "outer again out 2");
    EXPECT_EQ(seen[4], "inner in");
}

TEST(Notification, TheModuleRecordIsTheDefaultCentreWithNewCreateAndSignal) {
    testing_support::TestApp t;
    Value module = vl::vlRequire(*t).require("vllibrary.VLNotification");
    ASSERT_TRUE(module.isObject());
    EXPECT_EQ(vl::global(*t, "kVLWillBlockUI"), Value("kVLWillBlockUI"));
    Log log;
    // register(subject, signal, callable) on the global centre is heard through the C++ centre.
    module.get("register")(module, "S", log.listener("S"));
    vl::defaultNotificationCentre(*t)->notify("S");
    EXPECT_EQ(log.calls, std::vector<std::string>{"S"});

    // create: unbound operations over one tree; the subject is the caller's.
    Value ops = module.get("create")();
    Value subject = Value::record({{"id", "mine"}});
    Value seen;
    ops.get("register")(subject, "E", Function([&](const Args& a) {
                            seen = a.at(0);
                            return Value("r");
                        }));
    Value emitter = module.get("signal")(subject, ops.get("notify"), "E");
    Value results = emitter(1);
    EXPECT_EQ(seen, subject);
    EXPECT_EQ(results.get(1), Value("r"));
    // new: a separate centre.
    Value other = module.get("new")();
    EXPECT_EQ(other.get("notify")(other, "S").asTable()->length(), 0u);
}

}  // namespace
