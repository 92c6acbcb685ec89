// Native information over a scripted VLNNativeInfo (and without it): the user agent's fallbacks,
// the identifiers, the content-to-native scale per device and the conversions built on it; the
// plug-in loader's plug-in or printing mock; and the install report through the Facebook plug-in
// (VLRegister) and through the app's native module (VLFBInstall).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Letterbox.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNativeInfo.hpp"
#include "vllibrary/VLNativePluginLoader.hpp"
#include "vllibrary/VLNatives/VLFBInstall.hpp"
#include "vllibrary/VLRegister.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

namespace lib = vl::modules;
using engine::ScriptedModule;
using vl::Value;
using vl::VLNativeInfo;
using Lines = std::vector<std::string>;
using Pair = std::pair<double, double>;

// A device: its platform and model, with VLNNativeInfo installed or not.
struct Device {
    // `t` and `info` are declared further down but are both built before this body runs, so the
    // native can be installed here, ahead of the first nativeInfo() call. Without `native` the
    // scripted module exists but the app cannot find it.
    explicit Device(const char* platform, const char* model = "Phone", bool native = false) {
        auto& facts = t->get<engine::DeviceInfo>().facts();
        facts.platformName = platform;
        facts.model = model;
        if (native) t->get<engine::NativeModules>().install(info.name(), info.value());
    }
    // Both axes get the same scale. The default of 160 dpi is Android's baseline density, where
    // one density-independent unit is one pixel. Returning the device lets the call be chained.
    Device& scale(double contentScale, double dpi = 160) {
        auto& facts = t->get<engine::DeviceInfo>().facts();
        facts.contentScaleX = facts.contentScaleY = contentScale;
        facts.dpi = dpi;
        return *this;
    }
    VLNativeInfo& nativeInfo() { return t->get<VLNativeInfo>(); }
    testing_support::TestApp t;
    ScriptedModule info{"VLNNativeInfo"};
};

TEST(VLNativeInfo, TheUserAgentFallsBackToTheAndroidOrTheIphoneText) {
    struct Case {
        const char* platform;
        bool native;
        // nullptr leaves getUserAgent unscripted, as in the row that has no native to answer.
        const char* answer;
        const char* expected;
    };
    // The choice between the two texts by platform is made only with the native present: the third
    // row is an android device without it, and it gets the iPhone text.
    const Case cases[] = {
        {"android", true, "", VLNativeInfo::kAndroidUserAgent},
        {"iphone os", true, "", VLNativeInfo::kIphoneUserAgent},
        {"android", false, nullptr, VLNativeInfo::kIphoneUserAgent},
        {"android", true, "UA/1", "UA/1"},
    };
    for (const Case& c : cases) {
        // Each row has a new app, so the native is bound afresh and the console holds the lines of
        // this row only.
        Device d(c.platform, "Phone", c.native);
        if (c.answer) d.info.returns("getUserAgent", c.answer);
        EXPECT_EQ(d.nativeInfo().getUserAgent(), c.expected) << c.platform << " " << (c.answer ? c.answer : "-");
        // An absent native costs one line. With the native present the console must stay empty,
        // also when the answer is one of the fallback texts.
        EXPECT_EQ(d.t->console().lines(), c.native ? Lines{} : Lines{"Sollex Enterprise: VLNNativeInfo missing."});
    }
}

TEST(VLNativeInfo, IdentifiersComeFromTheNativeOrTheEngineOnIosOnly) {
    Device withNative("android", "Phone", true);
    withNative.info.on("getAdvertisingId", [](const vl::Args&) { return Value("ad-1"); });
    withNative.info.returns("getDeviceId", "dev-1").returns("hasAppInstalled", true);
    EXPECT_EQ(withNative.nativeInfo().getAdvertisingId(), std::optional<std::string>("ad-1"));
    EXPECT_EQ(withNative.nativeInfo().getDeviceId(), std::optional<std::string>("dev-1"));
    EXPECT_TRUE(withNative.nativeInfo().hasAppInstalled("sollex-app://"));
    // callsOf lists the arguments of each recorded call, so this is the first argument of the
    // first call: the address reaches the native unchanged.
    EXPECT_EQ(withNative.info.callsOf("hasAppInstalled").at(0).at(0), Value("sollex-app://"));

    // A native without those operations, and no native at all.
    Device bare("iphone os", "iPhone", true);
    // The engine's identifier stands in for the device id on iOS only: the same value on the
    // android device below gives nothing. It never stands in for the advertising id, which stays
    // empty here.
    bare.t->get<engine::DeviceInfo>().facts().deviceId = "engine-id";
    EXPECT_EQ(bare.nativeInfo().getAdvertisingId(), std::nullopt);
    EXPECT_EQ(bare.nativeInfo().getDeviceId(), std::optional<std::string>("engine-id"));
    EXPECT_FALSE(bare.nativeInfo().hasAppInstalled("x"));
    Device android("android");
    android.t->get<engine::DeviceInfo>().facts().deviceId = "engine-id";
    EXPECT_EQ(android.nativeInfo().getDeviceId(), std::nullopt);
    EXPECT_TRUE(bare.t->console().lines().empty());  // the operations it lacks are asked for first
}

TEST(VLNativeInfo, TheScaleFollowsTheDevice) {
    struct Case {
        const char* what;
        const char* platform;
        const char* model;
        double contentScale, dpi;
        Pair scale;
    };
    // The Android rows follow content scale times dpi / 160: 0.5 * 320 / 160 = 1 and 0.5 * 240 /
    // 160 = 0.75. An iPhone is 1 whatever its content scale. The iPad at 264 dpi gets 0.25 * 2 =
    // 0.5, while the one at 132 dpi keeps its 0.4. Windows Phone keeps its content scale even at
    // 320 dpi.
    const Case cases[] = {
        {"an iPhone keeps 1", "iphone os", "iPhone", 0.5, 326, {1, 1}},
        {"Android at 320 dpi", "android", "Nexus", 0.5, 320, {1, 1}},
        {"Android at 240 dpi", "android", "Nexus", 0.5, 240, {0.75, 0.75}},
        {"a high-density iPad doubles", "iphone os", "iPad", 0.25, 264, {0.5, 0.5}},
        {"an iPad", "iphone os", "iPad", 0.4, 132, {0.4, 0.4}},
        {"Windows Phone", "winphone", "Lumia", 0.5, 320, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        // No row installs a native, so the scale is worked out from the device's facts alone.
        Device d(c.platform, c.model);
        d.scale(c.contentScale, c.dpi);
        EXPECT_EQ(d.nativeInfo().calculateSollexToNativeScale(), c.scale) << c.what;
    }

    // Sizes are multiplied, points divided, from the screen's top-left corner; Windows Phone
    // keeps its sizes.
    Device phone("iphone os", "iPhone");
    // The 320 x 480 content is doubled to fill the width of 640, and 1136 / 2 = 568 units of
    // height leave 88 over, 44 on each side. With an iPhone's scale of 1, the point (10, 20)
    // becomes (10, 20 + 44) = (10, 64), while a size is not shifted at all.
    phone.t->get<engine::Display>().setLetterbox(engine::Letterbox::fit(640, 1136));  // 44 more units above and below
    EXPECT_EQ(phone.nativeInfo().convertSollexSizeToNative(320, 50), Pair(320, 50));
    EXPECT_EQ(phone.nativeInfo().convertSollexPointToNative(10, 20), Pair(10, 64));
    Device wp("winphone", "Lumia");
    // The point is divided by the scale: 10 / 0.5 = 20 and 20 / 0.5 = 40. Multiplying the size
    // would have given 160 x 25, so 320 x 50 shows that Windows Phone is left out of that step.
    wp.scale(0.5);
    EXPECT_EQ(wp.nativeInfo().convertSollexSizeToNative(320, 50), Pair(320, 50));
    EXPECT_EQ(wp.nativeInfo().convertSollexPointToNative(10, 20), Pair(20, 40));

    // The native's own point conversion is used when it offers one.
    Device native("android", "Nexus", true);
    // The answer is an array of x, then y. It is returned as it stands, with no scale or offset
    // applied on top.
    native.info.returns("convertSollexPointToNative", Value::array({7, 8}));
    EXPECT_EQ(native.nativeInfo().convertSollexPointToNative(1, 2), Pair(7, 8));
}

TEST(VLNativePluginLoader, AMissingPluginBecomesAMockThatPrintsItsCalls) {
    testing_support::TestApp t;
    // The listed names become the operations of the mock, so "other" is not offered. The mock
    // counts as present, which lets callers use the result in the same way whether or not the
    // plug-in was found.
    vl::Native omniata = vl::loadPlugin(*t, "plugin.omniata", {"init", "track"});
    ASSERT_TRUE(omniata.present());
    EXPECT_TRUE(omniata.offers("init") && omniata.offers("track"));
    EXPECT_FALSE(omniata.offers("other"));
    // take() also empties the console, so each check that follows sees only the lines printed
    // since the one before.
    EXPECT_EQ(t->console().take(), (Lines{"Error loading 'plugin.omniata': module 'plugin.omniata' not found"}));
    EXPECT_TRUE(omniata.call("track", "a", "{}"));
    // A tab goes before each argument, so a call without arguments ends right after the colon and
    // its space, as the init call below shows.
    EXPECT_EQ(t->console().take(), (Lines{"plugin.omniata: Calling method 'track': \ta\t{}"}));
    omniata.call("init");
    EXPECT_EQ(t->console().take(), (Lines{"plugin.omniata: Calling method 'init': "}));

    // A plug-in that loads is the plug-in; one that fails says why.
    ScriptedModule parse("plugin.parse");
    parse.returns("init", true);
    t->get<engine::NativeModules>().install(parse.name(), parse.value());
    // Found under the name the double was installed with. The answer and the recorded call show
    // that the plug-in itself was reached, as a mock would only have printed.
    vl::Native found = vl::loadPlugin(*t, "plugin.parse", {"init"});
    EXPECT_EQ(found.call<bool>("init"), std::optional<bool>(true));
    EXPECT_EQ(parse.count("init"), 1u);
    // A module that exists but throws while loading is handled like a missing one: a mock with the
    // listed names comes back, and the text of the error takes the place of "not found".
    t->modules().installFactory("plugin.crashlytics", [](engine::App&) -> Value { throw vl::Error("no SDK"); });
    vl::Native failing = vl::loadPlugin(*t, "plugin.crashlytics", {"logNonFatalError"});
    EXPECT_TRUE(failing.offers("logNonFatalError"));
    const Lines lines = t->console().take();
    // Guards the back() below, which is undefined on an empty vector. Only the last line is
    // compared, so other lines may come before it.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Error loading 'plugin.crashlytics': no SDK");

    // The dynamic face takes {plugin_name, functions}.
    const Value loader = vl::require(*t, vl::libModule(*t, lib::VLNativePluginLoader));
    const Value mock =
        loader.get("loadPlugin")
            .call({Value::record({{"plugin_name", "plugin.leadbolt"}, {"functions", Value::array({"loadAd"})}})});
    ASSERT_TRUE(mock.get("loadAd").isFunction());
    // Drops the line about the failed load, so that only the line of the mock's call is left to
    // compare.
    t->console().take();
    mock.get("loadAd").call({Value(3)});
    EXPECT_EQ(t->console().take(), (Lines{"plugin.leadbolt: Calling method 'loadAd': \t3"}));
}

TEST(VLNativePluginLoader, InADebugBuildTheFailureIsAnErrorHit) {
    // A recording crash reporter. As a vl::Object it can be wrapped in the Value its module
    // factory returns, and as a vl::CrashReporter it receives the hits. It keeps the message and
    // drops the second argument.
    struct Reports : vl::Object, vl::CrashReporter {
        Lines lines;
        void logNonFatalError(const std::optional<std::string>& m, const std::optional<std::string>&) override {
            lines.push_back(m.value_or(""));
        }
    };
    engine::AppOptions options;
    // The options are read when the app is built, so debug has to be set before TestApp is
    // constructed.
    options.debug = true;
    testing_support::TestApp t(options);
    auto reports = std::make_shared<Reports>();
    t->modules().installFactory(lib::VLCrashlytics, [reports](engine::App&) { return Value(reports); });
    // The result is dropped on purpose: the call is there to have analytics in place, with the
    // reporter's factory already installed, before the plug-in fails to load.
    t->get<vl::VLAnalytics>();
    (void)vl::loadPlugin(*t, "plugin.omniata", {"track"});
    EXPECT_EQ(reports->lines, Lines{"Error loading 'plugin.omniata': module 'plugin.omniata' not found"});
}

TEST(VLRegister, TheInstallIsReportedOnceFromATimerWhenThePluginIsThere) {
    testing_support::TestApp t;
    ScriptedModule plugin("plugin.facebook.v4");
    plugin.returns("publishInstall");
    t->get<engine::NativeModules>().install(plugin.name(), plugin.value());
    t->get<vl::VLRegister>().registerInstall();
    // registerInstall() has only set a timer so far. Nothing reaches the plug-in until frames run,
    // and the count of 1 after three frames shows that the timer does not repeat.
    EXPECT_EQ(plugin.count("publishInstall"), 0u);
    t->runtime().advanceFrames(3);
    EXPECT_EQ(plugin.count("publishInstall"), 1u);

    testing_support::TestApp desktop;
    // Without the plug-in the request ends silently, whereas VLFBInstall below prints a line for
    // its missing native.
    desktop->get<vl::VLRegister>().registerInstall();
    desktop->runtime().advanceFrames(3);
    EXPECT_TRUE(desktop->console().lines().empty());
}

TEST(VLFBInstall, TheNativeHearsTheAppIdAndWithoutItNothingHappens) {
    testing_support::TestApp t;
    t->get<vl::VLFBInstall>().registerInstall();
    EXPECT_EQ(t->console().lines(), Lines{"Sollex Enterprise: VLNFacebook missing."});

    testing_support::TestApp n;
    ScriptedModule native("VLNFacebook");
    native.returns("registerInstall");
    n->get<engine::NativeModules>().install(native.name(), native.value());
    // The configuration has to be installed before registerInstall() is called, as that is where
    // the app id comes from.
    n->modules().installFactory(lib::VLConfig::VLFBConfig, [](engine::App&) {
        return Value::record({{"appId", "123"}});
    });
    n->get<vl::VLFBInstall>().registerInstall();
    // The whole list of calls is compared, so this checks for exactly one call with the id as its
    // only argument. No frame is advanced first: unlike VLRegister, this path calls the native
    // directly.
    EXPECT_EQ(native.callsOf("registerInstall"), std::vector<vl::Args>{vl::Args{Value("123")}});
}

}  // namespace
