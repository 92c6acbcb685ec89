/*
 * Tests the registry of native platform modules and the facts an App knows about its device. On
 * the desktop no native module exists, so the tests install a ScriptedModule, which answers calls
 * made through NativeModules from a script and records them for inspection. Failures come back as
 * results, with a flag that separates an absent module or operation from one that raised an error.
 * The DeviceInfo tests read and override the facts, and follow the stored identifier across Apps
 * that share one data directory.
 */
#include <optional>

#include <gtest/gtest.h>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::NativeModules;
using engine::ScriptedModule;

TEST(NativeModules, DesktopHasNoneSoEveryBridgeFindsItsModuleAbsent) {
    testing_support::TestApp t;
    auto& natives = t->get<NativeModules>();
    for (const char* name : {"VLNNativeInfo", "VLNTagsManager", "VLNAmazonIAP", "plugin.facebook.v4",
                             "plugin.notifications", "plugin.dialogue.progressbar"}) {
        EXPECT_FALSE(natives.has(name)) << name;
        // Calling a missing module does not throw; the result is both not ok and absent, and its
        // event form carries isError for callers that expect an event.
        auto r = natives.call(name, "init");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.absent);
        EXPECT_TRUE(r.toEvent().get("isError").truthy());
    }
}

TEST(NativeModules, InstalledDoubleIsFoundByRegistryAndModuleLoaderAlike) {
    testing_support::TestApp t;
    auto& natives = t->get<NativeModules>();
    ScriptedModule fb("plugin.facebook.v4");
    // "login" is scripted without a value and still counts as offered; "showDialog" is not
    // scripted at all, so offers() denies it.
    fb.returns("getCurrentAccessToken", vl::Value::record({{"token", "abc"}})).returns("login");
    natives.install(fb.name(), fb.value());

    EXPECT_TRUE(natives.has("plugin.facebook.v4"));
    EXPECT_TRUE(natives.offers("plugin.facebook.v4", "login"));
    EXPECT_FALSE(natives.offers("plugin.facebook.v4", "showDialog"));
    auto loaded = t->modules().load("plugin.facebook.v4");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value, fb.value());

    EXPECT_EQ(natives.call("plugin.facebook.v4", "getCurrentAccessToken").value.get("token").asString(), "abc");
    // Removal has to reach the module loader too: it loaded this module a moment ago, and a
    // remembered value would let the load below succeed.
    EXPECT_TRUE(natives.remove("plugin.facebook.v4"));
    EXPECT_FALSE(natives.has("plugin.facebook.v4"));
    EXPECT_FALSE(t->modules().load("plugin.facebook.v4").ok());
}

TEST(NativeModules, ScriptedModuleRecordsCallsAndHandsBackCallbacks) {
    testing_support::TestApp t;
    auto& natives = t->get<NativeModules>();
    ScriptedModule ads("VLNVungle");
    ads.returns("init", true).returns("hasInterstitialReady", false).returns("registerInterstitialClosedCallback");
    natives.install(ads.name(), ads.value());

    int closed = 0;
    // The function holds closed by reference, so it must not be fired after this test's scope has
    // ended.
    vl::Value cb = vl::Function([&](const vl::Args&) {
        ++closed;
        return vl::Value();
    });
    EXPECT_TRUE(natives.call("VLNVungle", "init", {"app-id"}).value.truthy());
    natives.call("VLNVungle", "registerInterstitialClosedCallback", {cb});
    EXPECT_FALSE(natives.call("VLNVungle", "hasInterstitialReady").value.truthy());

    ASSERT_EQ(ads.calls().size(), 3u);
    EXPECT_EQ(ads.calls()[0].operation, "init");
    // The first index picks the call, the second its argument: the first argument of the first
    // "init".
    EXPECT_EQ(ads.callsOf("init")[0][0].asString(), "app-id");
    // A captured callback can be fired by the test whenever it likes.
    ads.argument("registerInterstitialClosedCallback").call();
    EXPECT_EQ(closed, 1);

    // An operation taken away is absent; one that raises is an error result, not a crash.
    ads.without("hasInterstitialReady").raises("init", "native failure");
    EXPECT_FALSE(natives.offers("VLNVungle", "hasInterstitialReady"));
    // The script was changed after installation and the registry sees it at once. The module is
    // present but its operation raised, hence not ok and yet not absent.
    auto r = natives.call("VLNVungle", "init");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.absent);
    EXPECT_EQ(r.error, "native failure");
    EXPECT_EQ(r.toEvent().get("errorString").asString(), "native failure");
}

TEST(DeviceInfo, DesktopFactsAndTestOverrides) {
    testing_support::TestApp t;
    auto& info = t->get<engine::DeviceInfo>();
    EXPECT_EQ(info.facts().platformName, "linux");
    EXPECT_EQ(info.facts().environment, "device");
    EXPECT_FALSE(info.simulator());
    EXPECT_FALSE(info.facts().tablet);
    EXPECT_FALSE(info.facts().advertisingId);
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(info.facts().deviceId);
    EXPECT_EQ(info.facts().deviceId->size(), 32u);
    EXPECT_NE(info.facts().userAgent.find("Skyhopper"), std::string::npos);

    // facts() hands out a reference to the stored facts, so what is written here shows up in the
    // toValue() call that follows.
    info.facts().platformName = "android";
    info.facts().dpi = 240;
    info.facts().contentScaleX = 0.5;
    vl::Value r = info.toValue();
    EXPECT_EQ(r.get("platformName").asString(), "android");
    EXPECT_EQ(r.get("dpi").asNumber(), 240);
    EXPECT_EQ(r.get("contentScaleX").asNumber(), 0.5);
    // A fact with no value on the desktop reads as nil rather than as zero.
    EXPECT_TRUE(r.get("displayWidthInches").isNil());
}

TEST(DeviceInfo, SimulatorComesFromTheAppOptions) {
    engine::AppOptions o;
    // Set before the App is built, since the facts take their environment from its options.
    o.simulator = true;
    testing_support::TestApp t(o);
    EXPECT_TRUE(t->get<engine::DeviceInfo>().simulator());
    EXPECT_EQ(t->get<engine::DeviceInfo>().facts().environment, "simulator");
}

TEST(DeviceInfo, DeviceIdIsStableAcrossRunsAndSurvivesAMalformedFile) {
    testing_support::TempDir dir;
    engine::AppOptions o;
    // Both Apps and the later one use this directory, which is what lets the identifier carry
    // over. Each App ends before the next starts, so the second can only learn the value from
    // disk.
    o.dataDir = dir.path();
    std::string first;
    {
        engine::App app(o);
        first = *app.get<engine::DeviceInfo>().facts().deviceId;
    }
    {
        engine::App app(o);
        EXPECT_EQ(*app.get<engine::DeviceInfo>().facts().deviceId, first);
    }
    ASSERT_TRUE(engine::Files::writeAtomic(dir.file("DeviceIdentifier.json"), "{not json"));
    engine::App app(o);
    // Only presence and length are checked: the old identifier cannot be read from the damaged
    // file, so a usable one is all that can be expected.
    auto id = app.get<engine::DeviceInfo>().facts().deviceId;
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 32u);
}

TEST(DeviceInfo, AnIdentifierThatCannotBeKeptIsReported) {
    testing_support::TestApp t;
    std::optional<std::string> id;
    {
        // Eight bytes are too few for a 32-character identifier. The limit ends with this block,
        // so the later attempts can write again.
        testing_support::FileSizeLimit limit(8);  // the identifier's file cannot be written
        ASSERT_TRUE(limit.ok());
        // Built directly instead of through the App's slot, so that each construction goes through
        // loading and storing the identifier afresh.
        id = engine::DeviceInfo(*t).facts().deviceId;
    }
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 32u);
    ASSERT_EQ(t->console().lines().size(), 1u);
    EXPECT_EQ(t->console().lines()[0],
              "WARNING : DeviceInfo : could not keep the device identifier (File too large): it changes at the "
              "next start");
    // Once it can be kept, it is, without a word.
    t->console().take();
    std::string kept = *engine::DeviceInfo(*t).facts().deviceId;
    // A second, separate instance: equal values mean the first one's identifier was stored and
    // read back.
    EXPECT_EQ(*engine::DeviceInfo(*t).facts().deviceId, kept);
    EXPECT_TRUE(t->console().lines().empty());
}

TEST(DeviceInfo, LocaleParsing) {
    // "de_AT.UTF-8@euro" loses its encoding and modifier to give "de_AT", and the part before the
    // underscore is the language, "de". "C", "POSIX" and an empty string name no language and fall
    // back to "en_US"; "fr" has no country, so locale and language are the same.
    struct Case {
        const char* posix;
        const char* locale;
        const char* language;
    } cases[] = {{"de_AT.UTF-8@euro", "de_AT", "de"}, {"pt_BR", "pt_BR", "pt"}, {"C", "en_US", "en"},
                 {"POSIX", "en_US", "en"},          {"", "en_US", "en"},      {"fr", "fr", "fr"}};
    for (const auto& c : cases) {
        auto [locale, language] = engine::DeviceInfo::parseLocale(c.posix);
        EXPECT_EQ(locale, c.locale) << c.posix;
        EXPECT_EQ(language, c.language) << c.posix;
    }
}

}  // namespace
