// The engagement service over a scripted "plugin.omniata" (or, where the plug-in is missing,
// its mock and a loopback server for the channel): when the service counts as available, the
// channel's records merged and kept for the next run, the typed tag readings, the load and
// alias events, the Facebook profile and push token, and that its key and the player's
// identifiers never reach the console.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Files.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLOmniata.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLTableToDisk.hpp"
#include "vllibrary/VLTagsManager.hpp"

namespace {

using engine::ScriptedModule;
using vl::Value;
using vl::VLOmniata;
namespace lib = vl::modules;

// Configured for both stores in production, while development has a different one. The HTTP test
// expects exactly this text in the request and then checks that it is absent from every console
// line.
constexpr const char* kKey = "OMNIATA-KEY-0001";

// Keys are nested by environment, then by store. The run set up below is a production one on the
// Google store, so the lookup goes omniataApiKey, production, google.
Value keys() {
    return Value::record({{"omniataApiKey", Value::record({{"production", Value::record({{"google", kKey}, {"apple", kKey}})},
                                                           {"development", Value::record({{"google", "DEV"}})}})}});
}

// One start of the app on an Android phone of the Google store.
struct Start {
    // Everything the service reads while loading has to be in place before a test first calls
    // omniata() or gets the tags manager. Tests that change a platform fact, an identifier or the
    // debug switch therefore do so after this constructor but before that first call.
    explicit Start(persistence_testing::Installation& install, Value analytics = keys(), bool withPlugin = true) {
        run = install.start();
        // The version here is what the load event test later expects as om_bundle_version, so the
        // two must change together.
        EXPECT_TRUE(engine::Files::writeAtomic(install.resources() + "/VLBuildSettings.json",
                                               R"({"appName": "Skyhopper", "version": "0.1.40", "versionCode": "140"})"));
        engine::App& a = app();
        // Store and platform are separate settings: this flag selects the "google" entry of the
        // keys and of the channel id, and the platform name below makes the device an Android one.
        vl::VLStore(a).google = true;
        auto& facts = a.get<engine::DeviceInfo>().facts();
        facts.platformName = "android";
        info.returns("getDeviceId", "device-7f3a").returns("getAdvertisingId", "ad-91c2");
        a.get<engine::NativeModules>().install(info.name(), info.value());
        // The factory outlives this constructor, so it captures the configuration by value; a
        // reference to the parameter would dangle by the time the module is loaded.
        a.modules().installFactory(lib::VLConfig::VLAnalyticsConfig, [analytics](engine::App&) { return analytics; });
        a.modules().installFactory(lib::VLConfig::VLTagsManagerConfig, [](engine::App&) {
            return Value::record({{"omniataChannelId", Value::record({{"google", 42}})}});
        });
        // Scripts the operations that the tests count or whose arguments they read. None is given
        // a result, so the tests look only at what the service sends.
        for (const char* op : {"init", "track", "trackLoad", "trackRevenue", "channel", "setChannelCallback",
                               "enablePushNotifications"})
            plugin.returns(op);
        // With withPlugin false the scripted module exists but is never installed, so the service
        // has to fall back to its mock and the HTTP channel.
        if (withPlugin) a.get<engine::NativeModules>().install(plugin.name(), plugin.value());
    }
    engine::App& app() { return run->app(); }
    VLOmniata& omniata() { return app().get<VLOmniata>(); }
    // The channel callback the service gave its plug-in.
    void channel(const std::string& contents) { plugin.argument("setChannelCallback", 0).call({Value(contents)}); }
    // Joins event name and JSON text with a space, giving lines such as om_alias
    // {"om_idfa":"ad-91c2"}. The JSON is compared as text, so the order of its keys matters to the
    // tests.
    std::vector<std::string> tracked() const {
        std::vector<std::string> out;
        for (const auto& c : plugin.callsOf("track")) out.push_back(c.at(0).asString() + " " + c.at(1).asString());
        return out;
    }
    // Assigned in the constructor body, when the two scripted modules below have already been
    // built by their initialisers and can be installed into the app.
    std::unique_ptr<persistence_testing::Run> run;
    ScriptedModule info{"VLNNativeInfo"};
    ScriptedModule plugin{VLOmniata::kPlugin};
};

// Two runs share one installation: the first receives the channel and writes it to disk, the
// second starts from that file. The inner block ends the first run before the second begins.
TEST(VLOmniata, ChannelRecordsAreMergedEarlierFirstAndAreTheNextRunsTagValues) {
    persistence_testing::Installation install;
    {
        Start s(install);
        s.app().get<vl::VLTagsManager>();  // its load starts the source
        EXPECT_EQ(s.plugin.callsOf("channel"), (std::vector<vl::Args>{{Value(42)}}));
        // The records overlap on purpose. For a the earlier 1 beats the later 2; b is a table in
        // both, so its keys are joined into x = 1 and y = 2; c is only in the second record and is
        // added.
        s.channel(R"([{"a": 1, "b": {"x": 1}}, {"a": 2, "b": {"y": 2}, "c": 3}])");
        const Value saved = s.app().get<vl::VLTableToDisk>().read(std::string(VLOmniata::kChannelFileName));
        EXPECT_EQ(saved["a"], Value(1));
        EXPECT_EQ(saved["b"]["x"], Value(1));
        EXPECT_EQ(saved["b"]["y"], Value(2));
        EXPECT_EQ(saved["c"], Value(3));
        EXPECT_FALSE(s.omniata().hasLoadedData()) << "this run keeps the data it started with";
        EXPECT_TRUE(s.omniata().getNumber("a").isNil());
        // Contents that cannot be parsed, or are empty, must not overwrite what was saved: a is
        // still 1 in the file afterwards.
        s.channel("not json");
        s.channel("");
        EXPECT_EQ(s.app().get<vl::VLTableToDisk>().read(std::string(VLOmniata::kChannelFileName))["a"], Value(1));
        // The event is only queued here and is handled during the next frame, hence the single
        // frame. The count of 2 is the request made at load plus the one for the resume.
        s.app().runtime().queueSystemEvent("applicationResume");
        s.app().runtime().advanceFrames(1);
        EXPECT_EQ(s.plugin.count("channel"), 2u) << "asked again at every resume";
    }
    // Started on the same installation, so it finds the merged file. Values that were nil in the
    // first run now read through both the tags manager and the service itself.
    Start next(install);
    auto& tags = next.app().get<vl::VLTagsManager>();
    EXPECT_TRUE(next.omniata().hasLoadedData());
    EXPECT_EQ(tags.getNumber("a"), 1);
    EXPECT_EQ(next.omniata().getTable("b")["y"], Value(2));
    EXPECT_TRUE(next.omniata().getString("a").isNil()) << "a number is no text";
    // The saved c is the number 3; a typed reading gives nil for a value of another type and does
    // not convert it.
    EXPECT_TRUE(next.omniata().getBoolean("c").isNil());
}

TEST(VLOmniata, TheAliasEventTiesTheInstallationToItsIdentifiersOnce) {
    struct Case {
        const char* what;
        const char* platform;
        bool advertisingId;
        std::vector<std::string> tracked;
    };
    // On Android both identifiers are needed, so a missing advertising id holds back the whole
    // event. iOS sends the advertising id alone under its own name, and any other platform sends
    // nothing, even with both identifiers present.
    const std::vector<Case> cases = {
        {"Android on the Google store", "android", true,
         {R"(om_alias {"om_android_id":"device-7f3a","om_google_aid":"ad-91c2"})"}},
        {"no advertising id on the Google store", "android", false, {}},
        {"iOS", "iphone os", true, {R"(om_alias {"om_idfa":"ad-91c2"})"}},
        {"another platform", "linux", true, {}},
    };
    for (const auto& c : cases) {
        persistence_testing::Installation install;
        Start s(install);
        s.app().get<engine::DeviceInfo>().facts().platformName = c.platform;
        if (!c.advertisingId) s.info.returns("getAdvertisingId", Value());
        auto& omniata = s.omniata();
        // Loading twice separates the two events: trackLoad reaches the plug-in both times, while
        // the alias event is tracked at most once.
        omniata.trackLoad();
        omniata.trackLoad();
        EXPECT_EQ(s.tracked(), c.tracked) << c.what;
        // The marker file is what records that the alias was sent. It must stay unset when nothing
        // went out, or the later load that does have the identifier would be skipped.
        const Value marker = s.app().get<vl::VLTableToDisk>().read(std::string(VLOmniata::kAliasFileName));
        EXPECT_EQ(marker["sent"], c.tracked.empty() ? Value() : Value(true)) << c.what;
        EXPECT_EQ(s.plugin.count("trackLoad"), 2u) << c.what;
        if (!c.advertisingId) {
            // The next load, once the identifier is there, sends it.
            s.info.returns("getAdvertisingId", "ad-91c2");
            omniata.trackLoad();
            EXPECT_EQ(s.tracked().size(), 1u) << c.what;
        }
    }
}

TEST(VLOmniata, LoadEventsCarryTheBuildsVersionUnlessTheCallerGivesOne) {
    persistence_testing::Installation install;
    Start s(install);
    auto& omniata = s.omniata();
    // The start event alone has to produce a load event. The count is asserted before the explicit
    // trackLoad below, which is why that one is read at index 1.
    s.app().runtime().queueSystemEvent("applicationStart");
    s.app().runtime().advanceFrames(1);
    ASSERT_EQ(s.plugin.count("trackLoad"), 1u);
    EXPECT_EQ(s.plugin.callsOf("trackLoad")[0].at(0), Value(R"({"om_bundle_version":"0.1.40"})"));
    // A version from the caller replaces the build's own, and the caller's other fields are kept
    // beside it.
    omniata.trackLoad(Value::record({{"om_bundle_version", "9.9"}, {"level", 3}}));
    EXPECT_EQ(s.plugin.callsOf("trackLoad")[1].at(0), Value(R"({"om_bundle_version":"9.9","level":3})"));
    // Purchases as revenue, the Facebook profile, the push token.
    omniata.logPurchase("x.coins", 1.99, "EUR");
    EXPECT_EQ(s.plugin.callsOf("trackRevenue")[0], (vl::Args{Value(1.99), Value("EUR"), Value(R"({"product_id":"x.coins"})")}));
    // The profile is flattened on its way out: age_range.min becomes age_min and id becomes fb_id.
    // The last tracked event is read because the load above has already tracked the alias on this
    // Android device.
    vl::defaultNotificationCentre(s.app())
        ->notify(vl::Signal({"kFacebookService", "userInfo"}),
                 {Value::record({{"gender", "female"}, {"age_range", Value::record({{"min", 21}})}, {"id", "fb-1"}})});
    EXPECT_EQ(s.tracked().back(), R"(om_user {"gender":"female","age_min":21,"fb_id":"fb-1"})");
    s.app().runtime().dispatchEvent(Value::record({{"name", "notification"}, {"type", "remoteRegistration"}, {"token", "tok-1"}}));
    EXPECT_EQ(s.plugin.callsOf("enablePushNotifications"), (std::vector<vl::Args>{{Value("tok-1")}}));
}

TEST(VLOmniata, WithoutAKeyOrAUserTheServiceStaysSilent) {
    struct Case {
        const char* what;
        Value analytics;
        // When true, the analytics facade is loaded before the service and error hits are
        // captured. When false, the global that sends error hits is cleared, so the missing key
        // has to pass without a report.
        bool facadeFirst;
        std::vector<std::string> hits;
    };
    // Only the middle row reports: its key record has a production entry for apple but the run is
    // on google. Without any key record the integration counts as not configured and no hit is
    // expected.
    const std::vector<Case> cases = {
        {"no keys record", Value::table(), true, {}},
        {"no key for the store, the facade loaded",
         Value::record({{"omniataApiKey", Value::record({{"production", Value::record({{"apple", "A"}})}})}}), true,
         {"Omniata: Missing ApiKey for environment 'production' in store 'google'."}},
        {"no key, before the facade", Value::record({{"omniataApiKey", Value::table()}}), false, {}},
    };
    for (const auto& c : cases) {
        persistence_testing::Installation install;
        Start s(install, c.analytics);
        if (c.facadeFirst) {
            s.app().get<vl::VLAnalytics>();
            s.run->captureHits();
        } else {
            vl::setGlobal(s.app(), "__vlSendErrorHit", Value());
        }
        auto& omniata = s.omniata();
        EXPECT_FALSE(omniata.available()) << c.what;
        s.app().get<vl::VLAnalytics>().logEvent("startGame");
        omniata.trackLoad();
        omniata.initGTM();
        // The counts are unsigned, so a sum of zero means each of the four operations was left
        // alone, although an event, a load and a channel start were all asked for.
        EXPECT_EQ(s.plugin.count("init") + s.plugin.count("track") + s.plugin.count("trackLoad") + s.plugin.count("channel"),
                  0u)
            << c.what;
        EXPECT_EQ(s.plugin.count("setChannelCallback"), 1u) << c.what;
        EXPECT_EQ(s.run->takeHits(), c.hits) << c.what;
    }
    // No user id: not available either.
    persistence_testing::Installation install;
    Start s(install);
    // Clears the identifier before the service is first created; the key is valid here, so the
    // missing user id alone makes it unavailable.
    s.info.returns("getDeviceId", Value());
    EXPECT_FALSE(s.omniata().available());
}

TEST(VLOmniata, ADebugBuildOnTheSimulatorStartsWithTheSimulatorsKeyAndId) {
    persistence_testing::Installation install;
    Start s(install);
    // Both conditions are set before the service is created. The real key and device id are still
    // configured, so the expected init arguments show that neither of them is used.
    s.app().get<engine::DeviceInfo>().facts().environment = "simulator";
    vl::configVL(s.app()).debug = true;
    ASSERT_TRUE(s.omniata().available());
    EXPECT_EQ(s.plugin.callsOf("init")[0], (vl::Args{Value("<SIMULATOR>"), Value("<SIMULATOR>"), Value("vellorgames")}));
}

#ifdef SKYHOPPER_HAVE_HTTPLIB
// Where the plug-in is missing (the desktop) the channel comes over HTTP, and the mock's lines
// show neither the key nor the player's id.
TEST(VLOmniata, WithoutThePluginTheChannelComesOverHttpAndNoIdentifierIsPrinted) {
    testing_support::LoopbackServer srv;
    std::mutex mutex;
    std::string query;
    // The handler runs on a server thread while the test pumps frames, so query is written and
    // read under the mutex.
    srv.server().Get("/channel", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex);
        query = "api_key=" + req.get_param_value("api_key") + " uid=" + req.get_param_value("uid") +
                " channel_id=" + req.get_param_value("channel_id");
        res.set_content(R"([{"MinimumVersionCode": 140}])", "application/json");
    });
    srv.start();
    persistence_testing::Installation install;
    Start s(install, keys(), false);
    // The address has to be replaced before the tags manager loads, because that load starts the
    // channel request.
    s.app().get<vl::ServiceAddresses>().engagementChannel = srv.url("/channel");
    s.app().get<vl::VLTagsManager>();
    auto& disk = s.app().get<vl::VLTableToDisk>();
    const std::string file(VLOmniata::kChannelFileName);
    // The reply arrives asynchronously, so frames are run until the merged channel file can be
    // read as a table. That is the visible end of request, parsing and saving.
    ASSERT_TRUE(testing_support::runFramesUntil(s.app(), [&] { return disk.read(file).isTable(); }));
    EXPECT_EQ(disk.read(file)["MinimumVersionCode"], Value(140));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(query, std::string("api_key=") + kKey + " uid=device-7f3a channel_id=42");
    }
    // Sends a load event and a push token through the mock, so that the console scan below also
    // covers calls that carry identifiers.
    s.omniata().trackLoad();
    s.omniata().enablePushNotifications(std::string("push-token-5"));
    // Guards against an empty success: a console with no lines would pass the search for secrets,
    // so the mock's init line must also be seen, with key and user id shown as hidden.
    bool sawInit = false;
    for (const auto& line : s.app().console().lines()) {
        for (const char* secret : {kKey, "device-7f3a", "ad-91c2", "push-token-5"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        sawInit = sawInit || line.rfind("plugin.omniata: Calling method 'init': \t<hidden>\t<hidden>\tvellorgames", 0) == 0;
    }
    EXPECT_TRUE(sawInit);
}
#endif

}  // namespace
