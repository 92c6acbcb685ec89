// The analytics side's bridges over scripted natives and plug-ins: the Facebook app-events
// module (the deferred link's attribution event, the parameter encoding, debug builds), the tag
// manager's source (empty texts, the table memo, the value check, the container id per store),
// the install tracker's purchase log (the product id's form, when it logs) and the tracker
// bridge (its native, and on the Windows Phone store the host's tracker in its place).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/PersistenceRun.hpp"
#include "tests/vllibrary/TagSourceDouble.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNatives/VLAppTracker.hpp"
#include "vllibrary/VLNatives/VLFacebookAppEvents.hpp"
#include "vllibrary/VLNatives/VLGTM.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTagsManager.hpp"
#include "vllibrary/VLWPWrappers/VLGAWrapper.hpp"

namespace {

using engine::ScriptedModule;
using vl::Value;
namespace lib = vl::modules;

std::string raised(const std::function<void()>& f) { return vl::protectedCall(f).value_or("<none>"); }

// Registers the double under its own name. The tests do this before they first fetch the module
// under test, since fetching it already runs the native's init.
void install(engine::App& app, const ScriptedModule& native) {
    app.get<engine::NativeModules>().install(native.name(), native.value());
}

// ---- Facebook app events ----

TEST(VLFacebookAppEvents, TheDeferredLinksQueryBecomesTheAttributionEvent) {
    testing_support::TestApp t;
    ScriptedModule plugin(vl::VLFacebookAppEvents::kPlugin);
    plugin.returns("init").returns("fetchDeferredAppLink").returns("track").returns("logPurchase");
    install(*t, plugin);
    t->get<vl::VLFacebookAppEvents>();
    ASSERT_EQ(plugin.count("init"), 1u);
    // The module hands its plug-in a function to call back; the test takes it from the recorded
    // arguments and plays the plug-in's answer itself.
    const Value callback = plugin.argument("fetchDeferredAppLink", 0);
    ASSERT_TRUE(callback.isFunction());
    // Of the four pieces, "utm_source=ads" and "utm_campaign=" survive, the second with an empty
    // value. "x" has no equals sign and "=y" has no name, so both are dropped from the event.
    callback.call({Value::record({{"query", "utm_source=ads&utm_campaign=&x&=y"}})});
    ASSERT_EQ(plugin.count("track"), 1u);
    EXPECT_EQ(plugin.callsOf("track")[0].at(0), Value("vl_attribution"));
    EXPECT_EQ(plugin.callsOf("track")[0].at(1), Value(R"({"utm_source":"ads","utm_campaign":""})"));
    callback.call({Value()});
    EXPECT_EQ(plugin.count("track"), 1u) << "a callback without a link does nothing";

    // As an analytics module: every event, the parameters as JSON; purchases as they are.
    auto& analytics = t->get<vl::VLAnalytics>();
    // No addModule call is needed here: the facade reaches the app-events module by itself. Call 0
    // of track was the attribution event, so these two events are calls 1 and 2, and an event
    // without parameters is sent as "{}".
    analytics.logEvent("startGame");
    analytics.logEvent("shop", Value::record({{"coins", 30}, {"first", true}}));
    EXPECT_EQ(plugin.callsOf("track")[1].at(1), Value("{}"));
    EXPECT_EQ(plugin.callsOf("track")[2].at(1), Value(R"({"coins":30,"first":true})"));
    // Parameters must be flat. A table inside them, or a text in place of the table, raises an
    // error that passes through the facade to the caller.
    EXPECT_EQ(raised([&] { analytics.logEvent("bad", Value::record({{"nested", Value::table()}})); }),
              "parameters contents must be {number,string,boolean}, not table");
    EXPECT_EQ(raised([&] { analytics.logEvent("bad", Value("text")); }), "parameters must be nil or a table");
    analytics.logPurchase("x.coins", 0.99, "EUR");
    ASSERT_EQ(plugin.count("logPurchase"), 1u);
    EXPECT_EQ(plugin.callsOf("logPurchase")[0], (vl::Args{Value("x.coins"), Value(0.99), Value("EUR")}));
}

TEST(VLFacebookAppEvents, DebugBuildsTrackNothingButStillLogPurchases) {
    engine::AppOptions options;
    options.debug = true;
    testing_support::TestApp t(options);
    ScriptedModule plugin(vl::VLFacebookAppEvents::kPlugin);
    // fetchDeferredAppLink is left out of the script on purpose: the module has to start with a
    // plug-in that lacks this function.
    plugin.returns("init").returns("track").returns("logPurchase");
    install(*t, plugin);
    auto& events = t->get<vl::VLFacebookAppEvents>();
    events.track("startGame", Value());
    events.logPurchase("x.coins", 1, "USD");
    EXPECT_EQ(plugin.count("track"), 0u);
    EXPECT_EQ(plugin.count("logPurchase"), 1u);
    EXPECT_EQ(plugin.count("fetchDeferredAppLink"), 0u) << "the plug-in offers none";
}

// ---- the tag manager's source ----

struct Gtm {
    // Prepares a Google store run with the omniata source replaced by a double that has nothing
    // loaded. A nil config installs no configuration module. The native is scripted but not yet
    // registered, so a test can add answers, or leave it out, before it fetches a module.
    explicit Gtm(Value config = Value()) {
        run = install.start();
        vl::VLStore(run->app()).google = true;
        omniata = persistence_testing::TagSourceDouble::install(run->app(), lib::VLOmniata, "omniata", &log);
        omniata->loaded = false;
        if (!config.isNil())
            run->app().modules().installFactory(lib::VLConfig::VLTagsManagerConfig, [config](engine::App&) { return config; });
        native.returns("init", true).returns("pushValue");
    }
    void withNative() { run->app().get<engine::NativeModules>().install(native.name(), native.value()); }
    engine::App& app() { return run->app(); }
    persistence_testing::Installation install;
    // Declared after the installation it is started from, so it is destroyed before it.
    std::unique_ptr<persistence_testing::Run> run;
    std::vector<std::string> log;
    std::shared_ptr<persistence_testing::TagSourceDouble> omniata;
    ScriptedModule native{vl::VLGTM::kNative};
};

TEST(VLGTM, AnEmptyTextIsNoAnswerAndTheTagManagerGoesOnToItsDefaults) {
    Gtm g(Value::record({{"googleId", "GTM-1"}, {"fileList", Value::array({"tags.json"})}}));
    // The default file has to exist before the tag manager is fetched; "fileList" in the
    // configuration names it.
    ASSERT_TRUE(engine::Files::writeAtomic(g.install.resources() + "/tags.json", R"({"greeting": "hello", "level": 2})"));
    // GTM answers the greeting with an empty text, so "hello" comes from the file. Its number 7 is
    // a real answer and wins over the file's level 2.
    g.native.returns("getString", "").returns("getNumber", 7).returns("getBoolean", false);
    g.withNative();
    auto& tags = g.app().get<vl::VLTagsManager>();
    // Fetching the tag manager was enough to start the container; the test makes no init call of
    // its own.
    EXPECT_EQ(g.native.callsOf("init").at(0), (vl::Args{Value("GTM-1")}));
    EXPECT_EQ(tags.getString("greeting"), "hello");
    EXPECT_EQ(tags.getNumber("level"), 7);
    auto& gtm = g.app().get<vl::VLGTM>();
    EXPECT_TRUE(gtm.hasLoadedData());
    // Only the empty text counts as no answer: a false from the native is passed on as a value.
    EXPECT_EQ(gtm.getBoolean("x"), Value(false));
}

TEST(VLGTM, ATableIsDecodedOnceWhileItIsStillHeld) {
    Gtm g(Value::record({{"googleId", "GTM-1"}}));
    g.native.returns("getTable", R"({"enabled": true})");
    g.withNative();
    auto& gtm = g.app().get<vl::VLGTM>();
    // Nothing fetches the tag manager in this test, so the container has to be started by hand.
    gtm.initGTM();
    {
        // The two values live only in this inner scope. While they hold the table, a second read
        // returns the same one without asking the native; after the closing brace the next read
        // asks again, which takes the count from 1 to 2.
        const Value first = gtm.getTable("VLFeedbackConfig");
        const Value second = gtm.getTable("VLFeedbackConfig");
        EXPECT_EQ(first, second) << "the same table";
        EXPECT_EQ(g.native.count("getTable"), 1u);
        EXPECT_EQ(first["enabled"], Value(true));
    }
    (void)gtm.getTable("VLFeedbackConfig");
    EXPECT_EQ(g.native.count("getTable"), 2u) << "once nothing holds it, it is read again";
    // Changing the script after installation takes effect at once. Fresh names keep the memo out
    // of play: a nil answer and a text that is not JSON both come back as nil, without an error.
    g.native.returns("getTable", Value());
    EXPECT_TRUE(gtm.getTable("other").isNil());
    g.native.returns("getTable", "not json");
    EXPECT_TRUE(gtm.getTable("broken").isNil());
}

TEST(VLGTM, PushesTakeTextsAndNumbersOnlyWithOrWithoutTheNative) {
    for (bool present : {false, true}) {
        Gtm g;
        if (present) g.withNative();
        auto& gtm = g.app().get<vl::VLGTM>();
        // The type is checked before the native is looked at, so a boolean raises in both rounds
        // and is missing from the count below.
        EXPECT_EQ(raised([&] { gtm.pushValue("flag", Value(true)); }), "Trying to push an invalid value type to GTM");
        gtm.pushValue("level", Value(3));
        EXPECT_EQ(g.native.count("pushValue"), present ? 1u : 0u);
        // Neither a configuration nor an initGTM call has started a container here, so there is no
        // loaded data even when the native is present.
        EXPECT_FALSE(gtm.hasLoadedData());
        EXPECT_EQ(g.app().console().contains("Sollex Enterprise: VLNTagsManager missing."), !present);
    }
}

TEST(VLGTM, TheContainerIdIsTheStoresAndAMissingOneIsReported) {
    struct Case {
        const char* what;
        Value config;
        bool microsoft;
        // Expected init calls with their arguments; an empty list means that init is not called at
        // all.
        std::vector<vl::Args> inits;
        std::vector<std::string> hits;
    };
    // Each store reads its own key: "googleId" for Google, plain "microsoft" for Windows Phone. An
    // "appleId" does not help the Google store. The missing id is reported only when the
    // configuration also lists default files.
    const std::vector<Case> cases = {
        {"the Google store's id", Value::record({{"googleId", "G"}, {"appleId", "A"}}), false, {{Value("G")}}, {}},
        {"the Windows Phone store reads its own name", Value::record({{"microsoft", "M"}}), true, {{Value("M")}}, {}},
        {"no id, default files", Value::record({{"appleId", "A"}, {"fileList", Value::array({"tags.json"})}}), false, {},
         {"Missing GTM id for store 'google'."}},
        {"no id, no files", Value::record({{"appleId", "A"}}), false, {}, {}},
    };
    for (const auto& c : cases) {
        Gtm g(c.config);
        // Assigning a whole new set of flags also takes back the google flag that the Gtm
        // constructor set.
        if (c.microsoft) vl::VLStore(g.app()) = vl::StoreFlags{.microsoft = true};
        g.withNative();
        g.app().get<vl::VLTagsManager>();
        EXPECT_EQ(g.native.callsOf("init"), c.inits) << c.what;
        EXPECT_EQ(g.run->takeHits(), c.hits) << c.what;
    }
}

// ---- the install tracker ----

TEST(VLAppTracker, LogsStorePurchasesWithTheShortProductIdOutsideDebugBuilds) {
    for (bool debug : {false, true}) {
        engine::AppOptions options;
        options.debug = debug;
        testing_support::TestApp t(options);
        // Both values are passed to the native's init, so they have to be in place before the
        // tracker is fetched.
        vl::configVL(*t).appTrackerDevKey = "DevKey0123456789abcdef";
        vl::configVL(*t).appstoreID = "123";
        ScriptedModule native(vl::VLAppTracker::kNative);
        native.returns("init").returns("logPurchase", Value("logged"));
        install(*t, native);
        auto& tracker = t->get<vl::VLAppTracker>();
        const std::string bundle = t->get<vl::VLBuildSettingsInfo>().text("bundleId").value_or("");
        // With an empty bundle id the prefix check below would prove nothing.
        ASSERT_FALSE(bundle.empty());
        const Value answer = tracker.logPurchase(bundle + ".coins_100", 0.99, "EUR");
        // In a debug build the tracker answers false by itself and calls neither init nor
        // logPurchase on the native.
        if (debug) {
            EXPECT_EQ(answer, Value(false));
            EXPECT_EQ(native.count("init") + native.count("logPurchase"), 0u);
            continue;
        }
        EXPECT_EQ(native.callsOf("init"), (std::vector<vl::Args>{{Value("DevKey0123456789abcdef"), Value("123")}}));
        // Outside debug builds the native's own answer is handed back unchanged.
        EXPECT_EQ(answer, Value("logged"));
        EXPECT_EQ(native.callsOf("logPurchase")[0], (vl::Args{Value("coins_100"), Value(0.99), Value("EUR")}));
        const std::string sixty(60, 'p');
        // Ids are cut to 45 characters, here from 60.
        EXPECT_EQ(tracker.formatProductId(sixty), std::string(45, 'p'));
        // The bundle id is removed together with the dot after it, also in the middle of a text:
        // "a", bundle, ".b" leaves "ab".
        EXPECT_EQ(tracker.formatProductId("a" + bundle + ".b"), "ab") << "every occurrence, as plain text";
    }
    testing_support::TestApp without;
    EXPECT_EQ(without->get<vl::VLAppTracker>().logPurchase("x", 1, "USD"), Value(false));
    EXPECT_FALSE(without->console().contains("VLNAppTracker")) << "absent without a word";
}

// ---- the tracker bridge ----

TEST(VLGoogleAnalytics, IsTheFacadesTrackerOverItsNativeOrTheHostsTrackerOnWindowsPhone) {
    testing_support::TestApp t;
    ScriptedModule native("VLNGoogleAnalytics");
    native.returns("newTracker").returns("sendEventHit").returns("isDryRunEnabled", true).returns("sendSocialHit");
    install(*t, native);
    // The google flag selects the "android" entry of propertyId, which is why the tracker is
    // created with "UA-9".
    vl::VLStore(*t).google = true;
    t->modules().installFactory(lib::VLConfig::VLAnalyticsConfig, [](engine::App&) {
        return Value::record({{"propertyId", Value::record({{"android", "UA-9"}})}});
    });
    auto& analytics = t->get<vl::VLAnalytics>();
    // Without this the hits below would stay in the facade's queue and the native would see none
    // of them.
    analytics.initCollectingHits();
    analytics.sendEventHit("VL-General", "Start", std::nullopt, 2);
    analytics.sendSocialHit("Facebook", "Post to Wall");
    EXPECT_EQ(native.callsOf("newTracker")[0], (vl::Args{Value("UA-9")}));
    // A missing label still takes its place as nil, so the value 2 stays the fourth argument.
    EXPECT_EQ(native.callsOf("sendEventHit")[0], (vl::Args{Value("VL-General"), Value("Start"), Value(), Value(2)}));
    EXPECT_EQ(native.callsOf("sendSocialHit")[0], (vl::Args{Value("Facebook"), Value("Post to Wall"), Value()}));
    EXPECT_TRUE(analytics.isDryRunEnabled());
    // The same bridge fetched by module name offers its operations as plain functions, called here
    // without arguments.
    const Value face = vl::require(*t, vl::libModule(*t, lib::VLNatives::VLGoogleAnalytics));
    EXPECT_EQ(face.get("isDryRunEnabled").call({}), Value(true));

    testing_support::TestApp wp;
    // A second app, because the store flag decides which tracker the module name resolves to and
    // has to be set before the require.
    vl::VLStore(*wp).microsoft = true;
    const Value tracker = vl::require(*wp, vl::libModule(*wp, lib::VLNatives::VLGoogleAnalytics));
    EXPECT_TRUE(vl::objectOf<vl::VLGAWrapper>(tracker)) << "the host's tracker in its place";
    EXPECT_FALSE(wp->console().contains("VLNGoogleAnalytics")) << "the native is not looked for";
}

}  // namespace
