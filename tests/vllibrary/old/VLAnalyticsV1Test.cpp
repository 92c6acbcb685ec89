// The first analytics facade, reached by its versioned name over a scripted Flurry library:
// the flat event names of hits, the store's key, the "sollexError" of an unhandled error, a
// failing library turned into one "analyticsError", debug printing, and the plain name keeping
// the live facade.
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/old/VLOldModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"
#include "vllibrary/old/VLAnalytics-v1.hpp"

namespace {

using vl::Value;
namespace lib = vl::modules;

// Runs the first analytics facade inside a test app whose Flurry library is a script that records
// calls. The constructor puts the platform flags, the key config and the library in place, and
// load() then requires the facade, so store flags and the debug switch are set between the two.
// Hits and thrown errors go in through the module's functions or safeCall, and the tests read back
// what reached the library through events(), the call records and the console.
struct Legacy {
    testing_support::TestApp t;
    engine::ScriptedModule flurry{"flurry"};
    explicit Legacy(const char* platform = "android", Value config = Value::record({{"android", "AKEY"}, {"iOS", "IKEY"}})) {
        vl::require(*t, lib::VLDevices);  // it sets the platform flags; the test's replace them
        vl::setGlobal(*t, "platform", Value::record({{platform, true}}));
        t->modules().installFactory(lib::VLConfig::VLAnalyticsConfig, [config](engine::App&) { return config; });
        flurry.returns("init").returns("logEvent");
        t->get<engine::NativeModules>().install("flurry", flurry.value());
    }
    Value load() { return vl::require(*t, "VLAnalytics-v1"); }
    // Names come from the first argument of each logEvent call, in call order. A call scripted to
    // raise is listed too, which the failing library test relies on.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& args : flurry.callsOf("logEvent")) out.push_back(args.at(0).asString());
        return out;
    }
};

TEST(VLAnalyticsV1, AHitIsOneFlatEventName) {
    struct Case {
        Value label, value;
        const char* name;
    };
    // Nil parts drop out together with their dash, so a nil label with value 5 gives
    // "VL-General-Rating-5". Zero is not nil: label 0 and value 0 both stay, as "-0-0".
    for (const Case& c : {Case{"Ok", {}, "VL-General-Rating-Ok"}, Case{"Ok", 3, "VL-General-Rating-Ok-3"},
                          Case{{}, {}, "VL-General-Rating"}, Case{{}, 5, "VL-General-Rating-5"},
                          Case{0, 0, "VL-General-Rating-0-0"}})
        EXPECT_EQ(vl::AnalyticsV1::eventName("VL-General", "Rating", c.label, c.value), c.name);

    Legacy s;
    const Value m = s.load();
    m.get("sendEventHit").call({Value("VL-General"), Value("Rating"), Value("Ok"), Value(3)});
    m.get("sendSocialHit").call({Value("Facebook"), Value("Post to Wall")});
    EXPECT_EQ(s.events(), (std::vector<std::string>{"VL-General-Rating-Ok-3", "Facebook-Post to Wall"}));
    EXPECT_TRUE(s.flurry.callsOf("logEvent").at(0).at(1).isNil()) << "hits carry no parameters";
}

TEST(VLAnalyticsV1, LoadingPrintsAndInitialisesWithTheStoresTopLevelKey) {
    // Every round keeps the android platform flag, so the apple round getting "IKEY" shows that
    // the store picks the key, not the platform. Each store needs its own Legacy, as flags and
    // recorded calls would otherwise carry over.
    for (const char* store : {"google", "apple", "amazon", "none"}) {
        Legacy s;
        const std::string st = store;
        if (st == "google") vl::VLStore(*s.t).google = true;
        if (st == "apple") vl::VLStore(*s.t).apple = true;
        if (st == "amazon") vl::VLStore(*s.t).amazon = true;
        s.load();
        EXPECT_TRUE(s.t->console().contains("Using old analytics !!!"));
        if (st == "google")
            EXPECT_EQ(s.flurry.argument("init"), Value("AKEY"));
        else if (st == "apple")
            EXPECT_EQ(s.flurry.argument("init"), Value("IKEY"));
        else
            EXPECT_EQ(s.flurry.count("init"), 0u) << store << ": no key, no initialisation";
    }
    // The google flag is set so that a key is on offer; only the platform can then keep the
    // library idle. The check covers init as well as logEvent.
    Legacy desktop("desktop");
    vl::VLStore(*desktop.t).google = true;
    desktop.load().get("sendEventHit").call({Value("A"), Value("B")});
    EXPECT_TRUE(desktop.flurry.calls().empty()) << "off iOS and Android the library does nothing";
}

TEST(VLAnalyticsV1, UnhandledErrorsAndFailingSendsBecomeEvents) {
    Legacy s;
    s.load();
    // No hit is sent here, so the one recorded event can only come from the throw that safeCall
    // catches.
    vl::safeCall(*s.t, [] { throw vl::Error("boom"); });
    ASSERT_EQ(s.events(), std::vector<std::string>{"sollexError"});
    const Value params = s.flurry.callsOf("logEvent").at(0).at(1);
    EXPECT_NE(params.get("error").asString().find("boom"), std::string::npos);
    EXPECT_TRUE(params.get("stackTrace").isString());

    Legacy broken;
    // This replaces the plain return scripted in the constructor, so every logEvent raises,
    // including the one that reports the failure.
    broken.flurry.raises("logEvent", "library down");
    const Value m = broken.load();
    EXPECT_NO_THROW(m.get("sendEventHit").call({Value("A"), Value("B")}));
    EXPECT_EQ(broken.events(), (std::vector<std::string>{"A-B", "analyticsError"}));
    // The second call is the report, and its "event" parameter names the hit that failed.
    EXPECT_EQ(broken.flurry.callsOf("logEvent").at(1).at(1).get("event"), Value("A-B"));
    // Emptying the record leaves only the events of the throw below for the next comparison.
    broken.flurry.clearCalls();
    vl::safeCall(*broken.t, [] { throw vl::Error("boom"); });
    EXPECT_EQ(broken.events(), (std::vector<std::string>{"sollexError", "analyticsError"}))
        << "a broken library's error is logged once, not again and again";
}

TEST(VLAnalyticsV1, DebugBuildsPrintInsteadOfSending) {
    Legacy s;
    // Set before load(), so the facade sees the debug build from its start.
    vl::configVL(*s.t).debug = true;
    s.load().get("sendEventHit").call({Value("A"), Value("B"), Value("C")});
    EXPECT_EQ(s.flurry.count("logEvent"), 0u);
    EXPECT_TRUE(s.t->console().contains("A-B-C"));
}

TEST(VLAnalyticsV1, OnlyTheVersionedNameLoadsIt) {
    Legacy plain;
    EXPECT_FALSE(vl::objectOf<vl::AnalyticsV1>(vl::require(*plain.t, "VLAnalytics")));
    EXPECT_FALSE(plain.t->console().contains("Using old analytics !!!"));
    Legacy s;
    EXPECT_TRUE(vl::objectOf<vl::AnalyticsV1>(s.load()));
    // Asked for after the versioned module is loaded in the same app, to show that loading it does
    // not take over the plain name.
    EXPECT_FALSE(vl::objectOf<vl::AnalyticsV1>(vl::require(*s.t, "VLAnalytics")));
}

}  // namespace
