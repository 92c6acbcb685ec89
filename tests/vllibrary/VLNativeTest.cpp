// The typed bridge to natives, over the scripted module double: binding and the absent native's
// one line, typed arguments and answers, the one warning of each fault, and callbacks that end
// with the bridge's owner.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLNative.hpp"

namespace {

using engine::ScriptedModule;
using vl::Native;
using vl::Value;
using Lines = std::vector<std::string>;

// An app with a scripted VLNNativeInfo installed but still without operations: each test scripts
// the ones it needs. Members are built before the constructor's body, so `info` is ready when it
// is handed over.
struct Bridge {
    Bridge() { t->get<engine::NativeModules>().install(info.name(), info.value()); }
    testing_support::TestApp t;
    ScriptedModule info{"VLNNativeInfo"};
};

TEST(VLNative, AnAbsentNativeIsOneLineAtBindingAndNoResultAfter) {
    testing_support::TestApp t;
    Native absent(*t, "VLNNativeInfo");
    EXPECT_FALSE(absent.present());
    EXPECT_FALSE(absent.offers("getUserAgent"));
    // call() without a type gives a bool and call<T>() an optional, so "no result" reads as false
    // in both forms.
    EXPECT_FALSE(absent.call("init"));
    EXPECT_FALSE(absent.call<std::string>("getUserAgent"));
    EXPECT_FALSE(absent.call<bool>("hasAppInstalled", "fb://"));
    EXPECT_FALSE(absent.call("registerLoadedCallback", [](bool) {}));
    // The line comes from the binding. None of the five uses above adds another, so callers may go
    // on using an absent native without flooding the console.
    EXPECT_EQ(t->console().lines(), Lines{"Sollex Enterprise: VLNNativeInfo missing."});

    // Bound quietly, a plug-in loaded by name, a stand-in that is nil, and no binding at all.
    t->console().take();
    Native quiet(*t, "plugin.dialogue.progressbar", Native::Missing::Quiet);
    Native plugin = Native::plugin(*t, "plugin.supersonic", Native::Missing::Quiet);
    EXPECT_FALSE(quiet.present() || plugin.present() || Native().present());
    EXPECT_FALSE(Native().call<int>("anything"));
    EXPECT_TRUE(t->console().lines().empty());
    Native said = Native::plugin(*t, "plugin.leadbolt");
    // The third argument is the native object itself, given directly instead of being looked up by
    // name. Nil there counts as missing and is reported, since nothing asks for quiet.
    Native wrapper(*t, "InMobiWrapper", Value());
    EXPECT_EQ(t->console().lines(), (Lines{"Sollex Enterprise: plugin.leadbolt missing.", "Sollex Enterprise: InMobiWrapper missing."}));
}

TEST(VLNative, ArgumentsAndAnswersGoThroughTheBindingsConversion) {
    Bridge b;
    b.info.returns("getUserAgent", "UA/1").returns("convertSollexPointToNative", Value::record({{"x", 10}, {"y", 20}}));
    // returns("init") without a value still creates the operation. It answers nil, which is not
    // the same as an operation the native lacks.
    b.info.returns("getDeviceId", 42).returns("hasAppInstalled", true).returns("init");
    Native native(*b.t, "VLNNativeInfo");
    ASSERT_TRUE(native.present());
    EXPECT_TRUE(native.offers("getUserAgent"));
    EXPECT_EQ(native.call<std::string>("getUserAgent"), std::optional<std::string>("UA/1"));
    EXPECT_EQ(native.call<bool>("hasAppInstalled", "fb://", std::string("x")), std::optional<bool>(true));
    EXPECT_EQ(native.call<Value>("convertSollexPointToNative", 1.5, 2).value().get("y"), Value(20));
    // A nil answer is an answer where nil fits.
    EXPECT_EQ(native.call<std::optional<std::string>>("init"),
              std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
    EXPECT_TRUE(native.call("init", std::vector<std::string>{"a", "b"}, std::optional<double>()));
    EXPECT_TRUE(native.call("init", 1, vl::Args{Value(2), Value(3)}));  // spread
    EXPECT_EQ(b.info.callsOf("hasAppInstalled").at(0), (vl::Args{Value("fb://"), Value("x")}));
    EXPECT_EQ(b.info.callsOf("convertSollexPointToNative").at(0), (vl::Args{Value(1.5), Value(2)}));
    // Index 1 is the second call of init, as the nil check above made the first. The vector
    // arrives as an array counted from 1, so get(2) is "b". The empty optional arrives as nil but
    // keeps its place, which is why the size is 2.
    const vl::Args init = b.info.callsOf("init").at(1);
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[0].get(2), Value("b"));
    EXPECT_TRUE(init[1].isNil());
    // The 1 and the two values inside vl::Args arrive as three separate arguments, not as 1 and a
    // list.
    EXPECT_EQ(b.info.callsOf("init").at(2), (vl::Args{Value(1), Value(2), Value(3)}));
    EXPECT_TRUE(b.t->console().lines().empty());
}

TEST(VLNative, EachFaultOfAPresentNativeIsOneLineAndNoResult) {
    Bridge b;
    b.info.returns("getDeviceId", 42).raises("getAdvertisingId", "no identifier");
    Native native(*b.t, "VLNNativeInfo");
    int unhandled = 0;
    // An error raised by the native arrives as an unhandledError event and not as a bridge
    // warning, so the row for it expects no console line and one event.
    auto listening = b.t->runtime().addEventListener("unhandledError", [&](const Value& e) {
        EXPECT_EQ(e.get("errorMessage"), Value("no identifier"));
        ++unhandled;
        return true;
    });
    // The first three rows each provoke one fault. The last shows how to avoid the warning:
    // offers() is false, so && stops before the call is made and nothing is printed.
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when it gave a result
        const char* line;            // the one console line, "" for none
        int unhandled;
    } cases[] = {
        {"a wrong kind", [&] { return native.call<std::string>("getDeviceId").has_value(); },
         "WARNING : VLNNativeInfo : getDeviceId - answer expected string, got number", 0},
        {"no such operation", [&] { return native.call("getUserAgent"); },
         "WARNING : VLNNativeInfo : getUserAgent - the native has no such operation", 0},
        {"a raise", [&] { return native.call<Value>("getAdvertisingId").has_value(); }, "", 1},
        {"asked first", [&] { return native.offers("getUserAgent") && native.call("getUserAgent"); }, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one bridge, so the console and the event count are both cleared before
        // each call.
        b.t->console().take();
        unhandled = 0;
        EXPECT_FALSE(c.call());
        EXPECT_EQ(b.t->console().lines(), *c.line ? Lines{c.line} : Lines{});
        EXPECT_EQ(unhandled, c.unhandled);
    }
}

TEST(VLNative, CallbacksTakeTypedArgumentsAndEndWithTheBridgesOwner) {
    Bridge b;
    b.info.returns("registerBannerLoadedCallback").returns("loadItems");
    // An owner that holds the bridge as a member, so destroying it destroys the Native too. The
    // test uses this to end the callbacks at a chosen moment.
    struct Adapter {
        explicit Adapter(engine::App& app) : native(app, "VLNNativeInfo") {}
        Native native;
    };
    auto adapter = std::make_unique<Adapter>(*b.t);
    std::vector<std::string> heard;
    // A probe for the callable's lifetime: once the local pointer is reset below, only the copy
    // captured by the callable keeps the int alive, so `watch` expires exactly when the callable
    // is destroyed.
    auto captured = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = captured;
    ASSERT_TRUE(adapter->native.call("registerBannerLoadedCallback",
                                     [&heard, captured](bool loaded, std::optional<std::string> name) {
                                         heard.push_back((loaded ? "loaded " : "none ") + name.value_or("-"));
                                     }));
    captured.reset();
    // This is the function as the native received it. Calling it plays the native reporting back.
    const Value loaded = b.info.argument("registerBannerLoadedCallback");
    ASSERT_TRUE(loaded.isFunction());
    loaded.call({Value(true), Value("amazon")});
    // Trailing arguments may be left out when their parameter is optional: `name` is empty here
    // and gives "none -".
    loaded.call({Value(false)});
    EXPECT_EQ(heard, (Lines{"loaded amazon", "none -"}));
    // Arguments of another kind: one warning, not called.
    b.t->console().take();
    loaded.call({Value("yes")});
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(b.t->console().lines(),
              Lines{"WARNING : VLNNativeInfo : registerBannerLoadedCallback - callback argument #1 expected boolean, got string"});

    // The owner goes; the native still holds the function and calls it: nothing is called, and
    // the callable with what it captured is gone already.
    adapter.reset();
    // `loaded` still holds the function at this point, so it is the end of the owner that released
    // the callable, not the native letting go.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(loaded.call({Value(true), Value("amazon")}).isNil());
    EXPECT_EQ(heard.size(), 2u);

    // A callback the native lets go of is let go of by the bridge too.
    Native native(*b.t, "VLNNativeInfo");
    auto probe = std::make_shared<int>(0);
    const std::weak_ptr<int> watchProbe = probe;
    // A callable that takes vl::Args gets the whole argument list, however long, instead of having
    // each argument converted to a parameter.
    ASSERT_TRUE(native.call("loadItems", std::vector<std::string>{"coins"}, [probe](const vl::Args& products) {
        EXPECT_EQ(products.size(), 2u);
    }));
    probe.reset();
    // Index 1 is the callback, since index 0 is the vector of names.
    Value items = b.info.argument("loadItems", 1);
    items.call({Value::record({{"productIdentifier", "coins"}}), Value::record({{"productIdentifier", "hero"}})});
    EXPECT_FALSE(watchProbe.expired());
    // The function has two holders here, the double's record of calls and `items`. Both must let
    // go before the probe expires, while `native` itself is still alive, so this release does not
    // depend on the owner.
    b.info.clearCalls();
    items = Value();
    EXPECT_TRUE(watchProbe.expired());
}

}  // namespace
