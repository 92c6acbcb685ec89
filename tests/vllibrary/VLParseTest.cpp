// The hosted backend over a scripted plug-in and over its stand-in: the loading order and the
// required user version, the installation and its push token, the stand-in's delayed failures
// and the Facebook fallbacks, the paged query, the callback utilities and the field proxies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLParse.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Args;
using vl::Function;
using vl::Value;
namespace lib = vl::modules;

// Wraps a C++ lambda as a callable Value, the form in which the doubles below hand functions to
// the module.
Value fn(std::function<Value(const Args&)> f) { return Value(Function(std::move(f))); }

struct ParseApp {
    explicit ParseApp(Value config = Value::record({{"userVersion", 2}, {"appId", "APP"}, {"clientKey", "CLIENT-KEY"}}),
                      const char* platform = "linux") {
        t->get<engine::DeviceInfo>().facts().platformName = platform;
        // A nil configuration installs no factory at all, which lets a test load the module with
        // its configuration module absent.
        if (!config.isNil())
            t->modules().installFactory(lib::VLConfig::VLParseConfig, [config](engine::App&) { return config; });
    }
    // Installs the scripted plug-in: init, User, Installation (its installation records its calls).
    void withPlugin(Value installation = Value()) {
        // A caller may pass an installation of its own, such as a malformed one; otherwise the
        // recording double is used.
        if (installation.isNil()) installation = installationDouble();
        plugin.returns("init").returns("enableLocalDatastore");
        plugin.field("User", Value::record({{"enableAutomaticUser", fn([this](const Args&) {
                                                 order.push_back("enableAutomaticUser");
                                                 return Value();
                                             })}}));
        plugin.field("Installation",
                     Value::record({{"getCurrentInstallation", fn([installation](const Args&) { return installation; })}}));
        t->get<engine::NativeModules>().install("plugin.parse", plugin.value());
    }
    Value installationDouble() {
        // The module calls this as a method, so argument 0 is the object itself and the token is
        // argument 1. The other method doubles in these tests count their arguments the same way.
        return Value::record({{"setDeviceToken", fn([this](const Args& a) {
                                   order.push_back("setDeviceToken " + a.at(1).stringOr("?"));
                                   return Value();
                               })},
                              {"save", fn([this](const Args&) {
                                   order.push_back("save");
                                   return Value();
                               })}});
    }
    // Goes through the module loader, which gives nil when loading fails, whereas parse() gets the
    // typed object directly and lets the error through. The result is kept in module for later
    // checks.
    Value load() { return module = vl::require(*t, lib::VLParse); }
    vl::Parse& parse() { return t->get<vl::Parse>(); }

    testing_support::TestApp t;
    engine::ScriptedModule plugin{"plugin.parse"};
    // Calls on the user and installation doubles, in sequence. The plug-in's own operations, such
    // as init, are recorded separately in plugin.calls().
    std::vector<std::string> order;
    Value module;
};

// A callbacks record counting its calls and keeping the last argument of each.
struct Callbacks {
    int successes = 0, errors = 0;
    Value lastSuccess, lastError;
    Value record() {
        return Value::record({{"success", fn([this](const Args& a) {
                                   ++successes;
                                   lastSuccess = a.empty() ? Value() : a[0];
                                   return Value();
                               })},
                              {"error", fn([this](const Args& a) {
                                   ++errors;
                                   lastError = a.empty() ? Value() : a[0];
                                   return Value();
                               })}});
    }
};

TEST(VLParse, WithoutThePluginTheStandInFailsEveryRequestHalfASecondLater) {
    ParseApp a;
    const Value parse = a.load();
    EXPECT_TRUE(a.t->console().contains("VLParse: plugin.parse is unavaiable, using DummyVLParse"));
    EXPECT_TRUE(a.parse().usingStandIn());
    EXPECT_TRUE(parse.get("User").get("current").call().isNil());

    Callbacks cloud, login, fbLogin, unlink;
    // The callbacks travel in two ways: Cloud.run takes them as its second argument, the login and
    // unlink calls take one parameter record with a callbacks field. Both forms must reach the
    // same delayed failure.
    parse.get("Cloud").get("run").call({Value("score"), cloud.record()});
    parse.get("User").get("logInWithFacebook").call({Value::record({{"callbacks", login.record()}})});
    parse.get("FacebookUtils").get("logIn").call({Value::record({{"callbacks", fbLogin.record()}})});
    parse.get("FacebookUtils").get("unlink").call({Value::record({{"callbacks", unlink.record()}})});
    EXPECT_EQ(parse.get("FacebookUtils").get("isLinked").call({Value::table()}), Value(false));
    // No callbacks at all: nothing to call, nothing raised.
    parse.get("Cloud").get("run").call({Value("score")});

    // Brackets the half-second delay: at 480 ms nobody has been called, and 40 ms later, at 520
    // ms, each error callback has run exactly once with an empty table.
    a.t->runtime().advanceTime(480);
    EXPECT_EQ(cloud.errors + login.errors + fbLogin.errors + unlink.errors, 0);
    a.t->runtime().advanceTime(40);
    for (const Callbacks* c : {&cloud, &login, &fbLogin, &unlink}) {
        EXPECT_EQ(c->errors, 1);
        EXPECT_EQ(c->successes, 0);
        ASSERT_TRUE(c->lastError.isTable());
        EXPECT_TRUE(c->lastError.asTable()->empty());
    }
    // The utilities are there over the stand-in too.
    EXPECT_TRUE(parse.get("Query").get("findAll").isFunction());
    EXPECT_TRUE(parse.get("Object").get("createProxy").isFunction());
    EXPECT_EQ(parse.get("ErrorCodes").get("InvalidSessionToken"), Value(209));
    EXPECT_EQ(parse.get("ErrorCodes").get("OtherCause"), Value(-1));
}

// A missing configuration and one without the field both report nil. The text "3" is refused
// rather than converted, and the message names the type that was found.
TEST(VLParse, LoadingRequiresANumericUserVersion) {
    struct Case {
        Value config;
        const char* kind;
    } cases[] = {{Value(), "nil"},
                 {Value::table(), "nil"},
                 {Value::record({{"userVersion", "3"}}), "string"},
                 {Value::record({{"userVersion", true}}), "boolean"}};
    for (const auto& c : cases) {
        ParseApp a(c.config);
        const std::string expected =
            std::string("VLParse :: ERROR :: Bad VLParseConfig.userVersion, expected number, got ") + c.kind + " instead.";
        // The typed access raises the error itself, so the whole message can be compared.
        EXPECT_EQ(testing_support::errorOf([&] { a.t->get<vl::Parse>(); }), expected);
        // Through the loader the module fails to load, with that message.
        EXPECT_TRUE(a.load().isNil());
        // The loader keeps the failure under the module's full name and may put text around it, so
        // the message is searched for and not compared whole.
        const auto failure = vl::vlRequire(*a.t).failureOf(std::string(lib::VLParse.full()));
        ASSERT_TRUE(failure.has_value());
        EXPECT_NE(failure->find(expected), std::string::npos) << *failure;
    }
}

TEST(VLParse, LoadingConfiguresAndStartsThePluginAndKeepsTheInstallation) {
    ParseApp a(Value::record({{"userVersion", 1},
                              {"appId", "APP"},
                              {"clientKey", "CLIENT-KEY"},
                              {"enableLocalDatastore", true},
                              {"enableAutomaticUser", true}}),
               "iphone os");
    a.withPlugin();
    a.load();
    EXPECT_FALSE(a.parse().usingStandIn());
    std::vector<std::string> calls;
    for (const auto& c : a.plugin.calls()) calls.push_back(c.operation);
    // The local datastore has to be switched on before init, so the sequence is compared and not
    // just the counts.
    EXPECT_EQ(calls, (std::vector<std::string>{"enableLocalDatastore", "init"}));
    EXPECT_EQ(a.plugin.argument("init", 0), Value("APP"));
    EXPECT_EQ(a.plugin.argument("init", 1), Value("CLIENT-KEY"));
    EXPECT_EQ(a.order, (std::vector<std::string>{"enableAutomaticUser"}));
    EXPECT_FALSE(a.parse().installation().isNil());
    EXPECT_FALSE(a.t->console().contains("CLIENT-KEY"));

    // On iOS the registration event hands its token to the current installation, then saves it. A
    // save placed first would store the installation without the new token.
    a.t->runtime().dispatchEvent(
        Value::record({{"name", "notification"}, {"type", "remoteRegistration"}, {"token", "tok-1"}}));
    EXPECT_EQ(a.order, (std::vector<std::string>{"enableAutomaticUser", "setDeviceToken tok-1", "save"}));
}

TEST(VLParse, WithoutTheSwitchesNeitherDatastoreNorAutomaticUserIsTouched) {
    ParseApp a;  // not iOS: the push token is not the backend's business
    a.withPlugin();
    a.load();
    // The default configuration has neither switch, so init is the only one of the two start-up
    // operations expected.
    EXPECT_EQ(a.plugin.count("enableLocalDatastore"), 0u);
    EXPECT_EQ(a.plugin.count("init"), 1u);
    a.t->runtime().dispatchEvent(
        Value::record({{"name", "notification"}, {"type", "remoteRegistration"}, {"token", "tok-1"}}));
    EXPECT_TRUE(a.order.empty());
}

TEST(VLParse, AnInstallationFailingItsChecksIsReportedAndLoadingGoesOn) {
    // Two ways to fail the check: something that is no object at all, and a record that has save
    // but lacks setDeviceToken.
    for (const Value& installation : {Value("a text"), Value::record({{"save", fn([](const Args&) { return Value(); })}})}) {
        ParseApp a;
        int unhandled = 0;
        auto listening = a.t->runtime().addEventListener("unhandledError", [&](const Value& e) {
            EXPECT_NE(e.get("errorMessage").stringOr("").find("VLParse: the current installation"), std::string::npos);
            return ++unhandled, false;
        });
        a.withPlugin(installation);
        // The bad installation costs exactly one unhandled error and is dropped, leaving
        // installation() nil, while the module and its utilities still load.
        EXPECT_FALSE(a.load().isNil());
        EXPECT_EQ(unhandled, 1);
        EXPECT_TRUE(a.parse().installation().isNil());
        EXPECT_TRUE(a.module.get("Query").get("findAll").isFunction());
    }
}

// The module supplies Facebook functions for a plug-in without them; where the plug-in has its
// own, these must not be replaced. The "own" result tells which of the two was called.
TEST(VLParse, ThePluginsOwnFacebookOperationsAreKept) {
    ParseApp a;
    const Value own = fn([](const Args&) { return Value("own"); });
    a.plugin.field("FacebookUtils", Value::record({{"isLinked", own}}));
    a.withPlugin();
    // Set after withPlugin(), which writes a User field itself and would otherwise overwrite this
    // one.
    a.plugin.field("User", Value::record({{"logInWithFacebook", own}}));
    const Value parse = a.load();
    EXPECT_EQ(parse.get("FacebookUtils").get("isLinked").call(), Value("own"));
    EXPECT_EQ(parse.get("User").get("logInWithFacebook").call(), Value("own"));
}

TEST(VLParse, RegisteringForPushByPlatform) {
    {
        ParseApp a(Value::record({{"userVersion", 1}}), "android");
        std::vector<Value> channels;
        a.withPlugin();
        // Records nil when called without an argument, so a subscription that names no channel
        // would fail the comparison below and not raise inside the double.
        a.plugin.field("Push", Value::record({{"subscribe", fn([&](const Args& args) {
                                                   channels.push_back(args.empty() ? Value() : args[0]);
                                                   return Value();
                                               })}}));
        a.load().get("registerPush").call();
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(channels[0], Value(""));
    }
    {
        ParseApp a(Value::record({{"userVersion", 1}}), "iphone os");
        engine::ScriptedModule notifications("plugin.notifications");
        notifications.returns("registerForPushNotifications");
        a.t->get<engine::NativeModules>().install("plugin.notifications", notifications.value());
        a.load().get("registerPush").call();
        EXPECT_EQ(notifications.count("registerForPushNotifications"), 1u);
    }
}

// A query over `total` numbered matches answering each find at once, counting the pages.
struct QueryDouble {
    // The module sets limit and skip through the query's own methods before each find, so they
    // hold the latest page request when find reads them.
    int total = 0, limit = 0, skip = 0, pages = 0;
    bool failOnPage2 = false;
    Value value() {
        return Value::record({{"limit", fn([this](const Args& a) { return limit = static_cast<int>(a.at(1).asNumber()), Value(); })},
                              {"skip", fn([this](const Args& a) { return skip = static_cast<int>(a.at(1).asNumber()), Value(); })},
                              {"find", fn([this](const Args& a) {
                                   // Answers before returning, so a whole findAll finishes inside
                                   // one call and the test needs no clock. The page is counted
                                   // before the failure check, which makes the second find the
                                   // failing one.
                                   ++pages;
                                   const Value callbacks = a.at(1);
                                   if (failOnPage2 && pages == 2)
                                       return callbacks.get("error").call({Value::record({{"code", 124}})});
                                   Value page = Value::table();
                                   // Records are numbered from 1, so each value equals its place
                                   // in the full result. With total 250, skip 200 and limit 100
                                   // the page holds 201 to 250.
                                   for (int i = skip; i < total && i < skip + limit; ++i) page.asTable()->push(i + 1);
                                   return callbacks.get("success").call({page});
                               })}});
    }
};

TEST(VLParse, FindAllGathersEveryPage) {
    // A page shorter than the step ends the search, while a full one always leads to another
    // request. So 250 by 100 takes 3 pages (100, 100, 50), 200 by 100 also takes 3 (100, 100, 0),
    // and 250 by 50 takes 6, the last one empty.
    struct Case {
        int total;
        Value step;
        int pages;
    } cases[] = {{250, 100, 3}, {200, 100, 3}, {0, 100, 1}, {7, Value(), 1}, {250, 50, 6}};
    for (const auto& c : cases) {
        ParseApp a;
        const Value parse = a.load();
        QueryDouble q;
        q.total = c.total;
        Callbacks cb;
        Value params = Value::record({{"query", q.value()}, {"callbacks", cb.record()}});
        // Left out when nil, so that row exercises the default step, which the limit check below
        // expects to be 100.
        if (!c.step.isNil()) params.set("step", c.step);
        parse.get("Query").get("findAll").call({params});
        EXPECT_EQ(q.pages, c.pages) << c.total;
        EXPECT_EQ(q.limit, c.step.isNil() ? 100 : static_cast<int>(c.step.asNumber()));
        ASSERT_EQ(cb.successes, 1);
        ASSERT_EQ(cb.lastSuccess.asTable()->length(), static_cast<std::size_t>(c.total));
        if (c.total > 0) {
            // Tables count from 1, so the entry at index total is the last one. Together with the
            // length check this shows that the pages were appended in order.
            EXPECT_EQ(cb.lastSuccess.get(c.total), Value(c.total));
        }
    }
}

TEST(VLParse, APageErrorEndsFindAllWithTheCallersError) {
    ParseApp a;
    const Value parse = a.load();
    QueryDouble q;
    q.total = 250;
    q.failOnPage2 = true;
    Callbacks cb;
    parse.get("Query").get("findAll").call({Value::record({{"query", q.value()}, {"callbacks", cb.record()}})});
    // The first page brought 100 records, yet success is never called with a partial result. The
    // search stops at the failing page without a retry, and the caller gets the backend's error
    // record unchanged.
    EXPECT_EQ(q.pages, 2);
    EXPECT_EQ(cb.successes, 0);
    EXPECT_EQ(cb.errors, 1);
    EXPECT_EQ(cb.lastError.get("code"), Value(124));
}

TEST(VLParse, CallbackUtilities) {
    ParseApp a;
    const Value parse = a.load();
    int seen = 0;
    const Value second = Value::record({{"success", fn([&](const Args& args) {
                                             ++seen;
                                             return Value(args.at(0).asNumber() * 10);
                                         })}});
    // A nil in the list is skipped, so the combined record behaves like the second one alone and
    // passes its result back: 4 gives 40.
    const Value combined = parse.get("combineCallbacks").call({Value(), second});
    EXPECT_EQ(combined.get("success").call({Value(4)}), Value(40));
    EXPECT_EQ(combined.get("success").call({Value(5)}), Value(50));
    EXPECT_EQ(seen, 2);
    // Neither record has an error handler, yet the combined one can still be called and gives nil.
    EXPECT_TRUE(combined.get("error").call({Value::table()}).isNil());

    std::vector<std::string> order;
    const Value first = Value::record({{"error", fn([&](const Args& args) {
                                            order.push_back("first " + args.at(0).stringOr(""));
                                            return Value("first");
                                        })}});
    const Value last = Value::record({{"error", fn([&](const Args& args) {
                                           order.push_back("second " + args.at(0).stringOr(""));
                                           return Value("second");
                                       })}});
    // With two handlers both run, in the order given and with the same argument, and the result of
    // the last one is returned.
    EXPECT_EQ(parse.get("combineCallbacks").call({first, last}).get("error").call({Value("x")}), Value("second"));
    EXPECT_EQ(order, (std::vector<std::string>{"first x", "second x"}));

    // callCallback does not run anything by itself: it returns a function bound to a callback name
    // and a record. A missing handler or a missing record makes that function return nil.
    EXPECT_EQ(parse.get("callCallback").call({Value("success"), second}).call({Value(2)}), Value(20));
    EXPECT_TRUE(parse.get("callCallback").call({Value("error"), second}).call({Value(2)}).isNil());
    EXPECT_TRUE(parse.get("callCallback").call({Value("success"), Value()}).call().isNil());
}

TEST(VLParse, ProxiesReadAndWriteThroughTheBackendObject) {
    ParseApp a;
    const Value parse = a.load();
    // Stands for a backend object whose fields are reached only through get and set methods; the
    // field name is argument 1 and the value to write is argument 2, after the object itself.
    auto objectDouble = [](Value fields) {
        return Value::record({{"get", fn([fields](const Args& x) { return fields.get(x.at(1)); })},
                              {"set", fn([fields](const Args& x) { return fields.set(x.at(1), x.at(2)), Value(); })}});
    };
    const Value fields = Value::record({{"score", 12}});
    const Value proxy = parse.get("Object").get("createProxy").call({objectDouble(fields)});
    EXPECT_EQ(proxy.get("score"), Value(12));
    // The write has to pass through the object's set method, so the new 13 is looked for in the
    // underlying fields as well as through the proxy.
    proxy.set("score", 13);
    EXPECT_EQ(fields.get("score"), Value(13));
    EXPECT_EQ(proxy.get("score"), Value(13));

    const Value list = Value::array({objectDouble(Value::record({{"name", "ana"}})),
                                     objectDouble(Value::record({{"name", "rui"}}))});
    // Wraps a list so that each element reads as a field proxy. Indices start at 1, so 2 is "rui"
    // and 3 lies past the end and gives nil.
    const Value proxies = parse.get("Object").get("createTableProxy").call({list});
    EXPECT_EQ(proxies.get(2).get("name"), Value("rui"));
    EXPECT_TRUE(proxies.get(3).isNil());
    proxies.set(1, Value("dropped"));  // read-only: the write does not reach the list
    EXPECT_TRUE(list.get(1).isTable());
    EXPECT_EQ(proxies.get(1).get("name"), Value("ana"));
}

}  // namespace
