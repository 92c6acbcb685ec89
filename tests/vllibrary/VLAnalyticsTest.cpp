/*
 * Runs the analytics facade against recording doubles for its tracker, modules, crash reporter and
 * HTTP. Hits wait in a queue until a sampling decision is made, by initCollectingHits or by the
 * downloaded document, and are then replayed in order or dropped; events, purchases and errors do
 * not wait. The fixtures build on each other: Analytics replaces the tracker and the
 * configuration, Downloaded adds an HTTP answer, and Listening adds a fixed clock and a facade
 * that already collects. Configuration, store flags and HTTP routes have to be set before facade()
 * is called, because the first fetch reads them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/Error.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/TrackerDouble.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "engine/WallClock.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using vl::Value;
using vl::VLAnalytics;
using Lines = std::vector<std::string>;
namespace lib = vl::modules;

engine::AppOptions debugOptions(bool debug) {
    engine::AppOptions o;
    o.debug = debug;
    return o;
}

using analytics_testing::opt;
using analytics_testing::RecordingTracker;

// Keeps one text line per call in a single list, so the order of events and purchases can be
// compared. An event is its name, a space and its parameters as JSON; a screen name arrives as an
// event called "screen".
struct RecordingModule : vl::AnalyticsModule {
    Lines calls;
    void track(const std::string& name, const Value& parameters) override {
        calls.push_back(name + " " + vl::encodeJson(parameters));
    }
    void logPurchase(const std::string& id, double price, const std::string& currency) override {
        calls.push_back("purchase " + id + " " + vl::formatNumber(price) + " " + currency);
    }
};

// Derives from vl::Object as well, so that a module factory can return it wrapped in a Value.
struct RecordingCrashReporter : vl::Object, vl::CrashReporter {
    Lines reports;
    void logNonFatalError(const std::optional<std::string>& m, const std::optional<std::string>& tb) override {
        reports.push_back(opt(m) + " | " + opt(tb));
    }
};

// An App whose tracker bridge and analytics configuration are the test's.
struct Analytics {
    // The tracker is declared below but already exists here, because member initializers run
    // before the constructor's body. The factory keeps its own shared pointer to it. A nil config
    // installs no configuration module.
    explicit Analytics(engine::AppOptions options = {}, Value config = {}) : t(options) {
        t->modules().installFactory(lib::VLNatives::VLGoogleAnalytics, [tr = tracker](engine::App&) { return Value(tr); });
        if (!config.isNil())
            t->modules().installFactory(lib::VLConfig::VLAnalyticsConfig, [config](engine::App&) { return config; });
    }
    // Meant to be called once per fixture: each call adds the recording module again, and a module
    // added twice gets every event twice.
    VLAnalytics& facade() {
        auto& f = t->get<VLAnalytics>();
        f.addModule(module);
        return f;
    }
    vl::VLSettingsFile& settings() { return t->get<vl::VLSettingsFile>(); }
    testing_support::TestApp t;
    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
    std::shared_ptr<RecordingModule> module = std::make_shared<RecordingModule>();
};

// Makes four hits of different shapes. The social hit takes one place in the queue but becomes two
// tracker lines, itself and a "VL-Social" event, so four queued hits give five lines.
void sendSomeHits(VLAnalytics& a) {
    a.sendEventHit("VL-General", "Start");
    a.sendSocialHit("Facebook", "Post to Wall");
    a.sendTimingHit("VL-Load", 120, "scene", "home");
    a.sendEventHit("VL-Product", "coins", "pack", 3);
}

TEST(VLAnalyticsHits, QueuedUntilTheDecisionThenSentInOrderOnlyWhenCollecting) {
    struct Case {
        const char* name;
        Value stored;  // the sampling record, nil when none
        // No record at all means collecting, while a record that lacks the "collecting" field,
        // such as one with only rate 50, means not collecting.
        bool collects;
    } cases[] = {
        {"no record", Value(), true},
        {"a record that collects", Value::record({{"rate", 100}, {"collecting", true}}), true},
        {"a record that does not", Value::record({{"rate", 50}, {"collecting", false}}), false},
        {"a record without collecting", Value::record({{"rate", 50}}), false},
    };
    for (const auto& c : cases) {
        Analytics an;
        // The record is written first, because the decision made in initCollectingHits reads it.
        if (!c.stored.isNil()) an.settings().write(std::string(VLAnalytics::kSamplingRecordKey), c.stored);
        VLAnalytics& a = an.facade();
        sendSomeHits(a);
        a.sendPurchaseHit("coins1", 0.99, "USD");  // never held
        // The purchase passes the four waiting hits and reaches the tracker before any decision,
        // even in the cases that end up not collecting.
        EXPECT_EQ(an.tracker->calls, Lines{"purchase coins1 0.99 USD"}) << c.name;
        EXPECT_EQ(a.pendingHits(), 4u);

        // Makes the decision and empties the queue in one step. When the answer is no, the waiting
        // hits are discarded rather than kept.
        a.initCollectingHits();
        EXPECT_EQ(a.pendingHits(), 0u);
        Lines expected = {"purchase coins1 0.99 USD"};
        if (c.collects)
            expected.insert(expected.end(), {"event VL-General Start - -", "social Facebook Post to Wall -",
                                              "event VL-Social Facebook Post to Wall -", "timing VL-Load 120 scene home",
                                              "event VL-Product coins pack 3"});
        EXPECT_EQ(an.tracker->calls, expected) << c.name;
        // From now on hits go straight through, or nowhere.
        a.sendEventHit("VL-General", "Later");
        // Without collecting, the last line is still the one from before, which shows that the
        // later hit went nowhere.
        EXPECT_EQ(an.tracker->calls.back(), c.collects ? "event VL-General Later - -" : expected.back()) << c.name;
        EXPECT_EQ(a.collection(), c.collects ? VLAnalytics::Collection::Collecting
                                             : VLAnalytics::Collection::NotCollecting);
    }
}

TEST(VLAnalyticsHits, AScreenNameBeforeTheDecisionIsSetAgainAtItsReplay) {
    for (bool collects : {true, false}) {
        Analytics an;
        if (!collects)
            an.settings().write(std::string(VLAnalytics::kSamplingRecordKey), Value::record({{"collecting", false}}));
        VLAnalytics& a = an.facade();
        a.setScreenName("Home");
        a.setScreenName("Shop");
        // Modules hear of each screen at once, before any decision.
        EXPECT_EQ(an.module->calls, (Lines{R"(screen {"screen_name":"Home"})", R"(screen {"screen_name":"Shop"})"}));
        a.initCollectingHits();
        // The replay names each screen again, to the tracker and the modules; the view hits only
        // reach a collecting tracker.
        Lines tracker = {"screen Home", "screen Shop", "screen Home"};
        // The first two lines come from the direct calls, which set the name on the tracker
        // straight away. The replay then names Home again before its view and Shop before its own;
        // without that, both views would count for Shop, the name set last.
        if (collects) tracker.push_back("view");
        tracker.push_back("screen Shop");
        if (collects) tracker.push_back("view");
        EXPECT_EQ(an.tracker->calls, tracker);
        // Two direct calls and two replayed ones, whether or not the hits are collected.
        EXPECT_EQ(an.module->calls.size(), 4u);
        EXPECT_EQ(*a.screenName(), "Shop");
    }
}

TEST(VLAnalyticsHits, TheQueueBeforeTheDecisionIsBounded) {
    Analytics an;
    VLAnalytics& a = an.facade();
    // Sends 1005 hits, numbered 0 to 1004. The queue keeps the first 1000 and drops the newest
    // five, so the replay ends with number 999.
    for (std::size_t i = 0; i < VLAnalytics::kMaxPendingHits + 5; ++i) a.sendEventHit("VL-Spam", std::to_string(i));
    EXPECT_EQ(a.pendingHits(), VLAnalytics::kMaxPendingHits);
    int warnings = 0;
    for (const auto& line : an.t->console().lines())
        if (line.find("WARNING : VLAnalytics : 1000 hits wait for the sampling decision") == 0) ++warnings;
    EXPECT_EQ(warnings, 1);
    a.initCollectingHits();
    ASSERT_EQ(an.tracker->calls.size(), VLAnalytics::kMaxPendingHits);
    EXPECT_EQ(an.tracker->calls.front(), "event VL-Spam 0 - -");
    EXPECT_EQ(an.tracker->calls.back(), "event VL-Spam 999 - -");
}

TEST(VLAnalyticsHits, DebugBuildsCollectWhateverTheRecordSays) {
    Analytics an(debugOptions(true));
    an.settings().write(std::string(VLAnalytics::kSamplingRecordKey), Value::record({{"collecting", false}}));
    VLAnalytics& a = an.facade();
    a.sendEventHit("VL-General", "Start");
    a.initCollectingHits();
    EXPECT_EQ(a.collection(), VLAnalytics::Collection::Collecting);
    // The absent label and value print as empty texts, and their separators leave the two spaces
    // at the end.
    EXPECT_TRUE(an.t->console().contains("VLAnalytics :: debug :: Sending event hit - VL-General Start  "));
    EXPECT_TRUE(an.tracker->calls.empty());  // debug builds print instead of using the bridge
}

TEST(VLAnalyticsHits, TheStoredNativeRateIsAppliedUnlessOneWasSetInThisRun) {
    for (bool setFirst : {false, true}) {
        Analytics an;
        an.settings().write(std::string(VLAnalytics::kNativeSampleRateKey), 40);
        VLAnalytics& a = an.facade();
        // Setting a rate reaches the tracker at once and also replaces the stored one, so the 40
        // from an earlier run is neither applied nor kept.
        if (setFirst) a.setSampleRate(70);
        a.initCollectingHits();
        a.initCollectingHits();  // a later call repeats only what is open
        // One line in either case: the second initCollectingHits does not apply the rate again.
        EXPECT_EQ(an.tracker->calls, setFirst ? Lines{"sampleRate 70"} : Lines{"sampleRate 40"});
        EXPECT_EQ(an.settings().read(std::string(VLAnalytics::kNativeSampleRateKey)), Value(setFirst ? 70 : 40));
    }
}

// ---- the analytics information document ----

Value trackedConfig() {
    // The property ids make the facade create a tracker for the current store, and the url makes
    // it download the analytics information.
    return Value::record({{"propertyId", Value::record({{"android", "UA-1"}, {"iOS", "UA-2"}})},
                          {"url", "http://127.0.0.1/analytics.json"}});
}

// An Analytics fixture whose information document is served by an HTTP double. The constructor
// puts the double into the app, so it is in place when facade() starts the download.
struct Downloaded : Analytics {
    explicit Downloaded(const std::string& body, bool apple = false) : Analytics({}, trackedConfig()) {
        (apple ? vl::VLStore(*t).apple : vl::VLStore(*t).google) = true;
        http = std::make_shared<engine::HttpDouble>(*t);
        http->route("http://127.0.0.1/analytics.json", engine::HttpDouble::Reply::ok(body));
        t->put<engine::Http>(http);
    }
    // Runs two frames, by the end of which the reply has reached the facade and been applied.
    void answer() { t->runtime().advanceFrames(2); }
    std::shared_ptr<engine::HttpDouble> http;
};

TEST(VLAnalyticsSampling, TheNativeRateComesFromTheDocumentPerStore) {
    struct Case {
        const char* body;
        bool apple;
        // The store's own entry in "nativeSampleRate" comes first, then the general "sampleRate",
        // then 100. With 20 for Android and 30 in general, Google gets 20 and Apple 30. A plain
        // number instead of a table is used as it is.
        const char* rate;
    } cases[] = {
        {R"({"nativeSampleRate": {"android": 20}, "sampleRate": 30})", false, "sampleRate 20"},
        {R"({"nativeSampleRate": {"android": 20}, "sampleRate": 30})", true, "sampleRate 30"},
        {R"({"nativeSampleRate": {"android": 20}})", true, "sampleRate 100"},
        {R"({"nativeSampleRate": 55})", true, "sampleRate 55"},
    };
    for (const auto& c : cases) {
        Downloaded d(c.body, c.apple);
        d.facade();
        d.answer();
        // The tracker is created first, with the store's property id, and gets its rate only when
        // the document has arrived.
        EXPECT_EQ(d.tracker->calls, (Lines{c.apple ? "newTracker UA-2" : "newTracker UA-1", c.rate})) << c.body;
    }
}

TEST(VLAnalyticsSampling, APerDeviceRateDrawsOnlyWhenItChanges) {
    const std::string key(VLAnalytics::kSamplingRecordKey);
    {
        // The same rate as the stored record: the decision stays, nothing is written.
        Downloaded d(R"({"deviceSampleRate": {"android": 50}})");
        // The stored rate equals the downloaded 50, so no new draw is made. A draw at 50 could go
        // either way, and this test would then pass only by chance.
        Value stored = Value::record({{"rate", 50}, {"collecting", false}});
        d.settings().write(key, stored);
        VLAnalytics& a = d.facade();
        a.sendEventHit("VL-General", "Start");
        d.answer();
        EXPECT_EQ(a.collection(), VLAnalytics::Collection::NotCollecting);
        EXPECT_EQ(d.settings().read(key), stored);
        // The document settled the decision without initCollectingHits, and the waiting hit was
        // dropped with it.
        EXPECT_EQ(a.pendingHits(), 0u);
    }
    {
        // A new rate of 100 always collects, and the hits flow from then on.
        Downloaded d(R"({"deviceSampleRate": 100})");
        // The stored rate differs from the downloaded one, so the old refusal is not kept. At 100
        // the draw has a certain outcome, which lets the test check it.
        d.settings().write(key, Value::record({{"rate", 50}, {"collecting", false}}));
        VLAnalytics& a = d.facade();
        a.sendEventHit("VL-General", "Start");
        d.answer();
        EXPECT_EQ(d.settings().read(key).get("rate"), Value(100));
        EXPECT_EQ(d.settings().read(key).get("collecting"), Value(true));
        // The hit that was queued before the download arrived is replayed as soon as the new
        // decision is made.
        EXPECT_EQ(d.tracker->calls.back(), "event VL-General Start - -");
        // initCollectingHits afterwards changes nothing.
        a.initCollectingHits();
        EXPECT_EQ(a.collection(), VLAnalytics::Collection::Collecting);
    }
    {
        // A rate of 0 never collects; a later download with another rate decides again.
        Downloaded d(R"({"deviceSampleRate": 0})");
        VLAnalytics& a = d.facade();
        d.answer();
        EXPECT_EQ(d.settings().read(key).get("rate"), Value(0));
        EXPECT_EQ(d.settings().read(key).get("collecting"), Value(false));
        EXPECT_EQ(a.collection(), VLAnalytics::Collection::NotCollecting);
    }
}

TEST(VLAnalyticsSampling, AFailedOrUnreadableDownloadKeepsTheStoredDecision) {
    struct Case {
        engine::HttpDouble::Reply reply;
        // Whether the failure message is printed. A refused connection and an empty body count as
        // failed downloads; a body that is not JSON does not bring up this message.
        bool message;
    } cases[] = {
        {engine::HttpDouble::Reply::error("refused"), true},
        {engine::HttpDouble::Reply::ok(""), true},
        {engine::HttpDouble::Reply::ok("not json"), false},
    };
    for (const auto& c : cases) {
        Downloaded d("{}");
        // Replaces the answer set by the constructor, which works because the download starts only
        // with facade().
        d.http->route("http://127.0.0.1/analytics.json", c.reply);
        VLAnalytics& a = d.facade();
        d.answer();
        EXPECT_EQ(d.t->console().contains("VLAnalytics :: Error ::  Download of analytics information failed"),
                  c.message);
        // A failed download decides nothing, so a later initCollectingHits still has the choice to
        // make.
        EXPECT_EQ(a.collection(), VLAnalytics::Collection::Undecided);
        // No sampleRate line follows: without a readable document the tracker's rate is left
        // alone.
        EXPECT_EQ(d.tracker->calls, Lines{"newTracker UA-1"});
    }
}

TEST(VLAnalyticsSetUp, WarningsOfTheConfigurationAndFlurry) {
    {
        Analytics an;  // no configuration at all
        an.facade();
        EXPECT_TRUE(an.t->console().contains("VLAnalytics:: WARNING :: Analytics configuration not found"));
    }
    {
        // A property table without the current store's entry; no store at all reads "nil".
        Analytics an({}, Value::record({{"propertyId", Value::record({{"iOS", "UA-2"}})}}));
        an.facade();
        // No store flag is set in this fixture, so the lookup finds no id, and the iOS entry is
        // not used in its place.
        EXPECT_TRUE(an.t->console().contains("VLAnalytics:: WARNING :: Missing GA id for store 'nil'"));
        // Without an id no tracker is created.
        EXPECT_TRUE(an.tracker->calls.empty());
    }
    {
        // Flurry on Android, when the engine offers the library: the store's key, the empty text too.
        for (const char* store : {"google", "amazon", "apple"}) {
            Analytics an({}, Value::record({{"flurry", Value::record({{"android", "ANDROIDKEY"}, {"amazon", ""}})}}));
            // The flurry branch looks at this global and at the native "flurry" module, so both
            // are set up before facade() runs.
            vl::setGlobal(*an.t, "platform", Value::record({{"android", true}}));
            std::string s = store;
            (s == "google" ? vl::VLStore(*an.t).google : s == "amazon" ? vl::VLStore(*an.t).amazon
                                                                       : vl::VLStore(*an.t).apple) = true;
            engine::ScriptedModule flurry("flurry");
            flurry.returns("init");
            an.t->get<engine::NativeModules>().install("flurry", flurry.value());
            an.facade();
            // The apple flag is set while the platform says Android. The configuration has no key
            // for that store, so the library is not started and a warning names the store.
            if (s == "apple") {
                EXPECT_EQ(flurry.count("init"), 0u);
                EXPECT_TRUE(an.t->console().contains("VLAnalytics:: WARNING :: Missing flurry id for store 'apple'"));
            } else {
                EXPECT_EQ(flurry.argument("init"), Value(s == "google" ? "ANDROIDKEY" : "")) << store;
            }
        }
    }
}

// ---- screen names, levels, segments ----

TEST(VLAnalyticsScreens, TheStackOfScreenNames) {
    Analytics an;
    VLAnalytics& a = an.facade();
    // Makes the decision early, so that the screen and view lines reach the tracker directly and
    // not through a replay.
    a.initCollectingHits();
    a.pushScreenName("Home");
    a.pushScreenName("Shop");
    a.pushScreenName("Popup");
    a.popScreenName("Shop");  // below the top: removed, the name stays
    EXPECT_EQ(*a.screenName(), "Popup");
    EXPECT_EQ(a.screenNameStack(), (Lines{"Home", "Popup"}));
    a.popScreenName("Popup");  // the top: the new top is current
    EXPECT_EQ(*a.screenName(), "Home");
    a.popScreenName("Nowhere");
    EXPECT_TRUE(an.t->console().contains(
        "WARNING : VLAnalytics : popScreenName - could not find stacked screenName Nowhere."));
    // Clears the earlier lines, so that the next check sees only what popping the last entry
    // sends, which is nothing.
    an.tracker->calls.clear();
    a.popScreenName("Home");  // the only entry: the stack empties, no new name
    EXPECT_TRUE(a.screenNameStack().empty());
    EXPECT_TRUE(an.tracker->calls.empty());

    a.setGameLevel(3);
    EXPECT_EQ(*a.screenName(), "GameLevel-Level3");
    // With two arguments the first is the pack and the second the level; with one, the argument is
    // the level.
    a.setGameLevel(2, 5);
    EXPECT_EQ(*a.screenName(), "GameLevel-Pack2-Level5");
    // Each level change names the screen and then sends a view, in this order, because a view
    // counts for the name set last.
    EXPECT_EQ(an.tracker->calls, (Lines{"screen GameLevel-Level3", "view", "screen GameLevel-Pack2-Level5", "view"}));
}

TEST(VLAnalyticsScreens, SegmentsAndTheirLabels) {
    // The first argument is the step, the second the upper limit: 10, 20 and 30 fit, 40 would pass
    // 35. A step above the limit, as in 10 and 5, leaves no border at all.
    EXPECT_EQ(VLAnalytics::buildSegments(10, 35), (std::vector<double>{10, 20, 30}));
    EXPECT_TRUE(VLAnalytics::buildSegments(10, 5).empty());
    EXPECT_TRUE(VLAnalytics::buildSegments(0, 5).empty());   // would never end
    EXPECT_TRUE(VLAnalytics::buildSegments(-1, 5).empty());
    const std::vector<double> segments = {10, 20, 30};
    struct Case {
        // A value on a border belongs to the segment that starts there: 10 gives "10~20", not
        // "<10". At the last border and beyond the label is open, so 30 already reads ">30".
        double value;
        const char* label;
    } cases[] = {{5, "<10"}, {10, "10~20"}, {29, "20~30"}, {30, ">30"}, {45, ">30"}, {12.5, "10~20"}};
    for (const auto& c : cases) EXPECT_EQ(VLAnalytics::segmentLabel(segments, c.value), c.label) << c.value;
    EXPECT_EQ(VLAnalytics::segmentLabel({0.5, 1.5}, 1), "0.5~1.5");
    // Without borders there is no segment to name, so an empty list raises an error instead of
    // giving a label.
    EXPECT_THROW(VLAnalytics::segmentLabel({}, 1), vl::Error);

    Analytics an;
    VLAnalytics& a = an.facade();
    a.initCollectingHits();
    // The label is worked out from the borders, and the value 29 itself is sent along with it.
    a.sendSegmentedValueHit("VL-Score", "Run", segments, 29);
    // The outer keys are categories, the inner ones actions, and each action holds the label and
    // value of one hit.
    a.sendMultipleHits(Value::record(
        {{"VL-Shop", Value::record({{"Open", Value::record({{"label", "tab"}, {"value", 2}})}})}}));
    EXPECT_EQ(an.tracker->calls, (Lines{"event VL-Score Run 20~30 29", "event VL-Shop Open tab 2"}));
}

// ---- events and errors ----

TEST(VLAnalyticsEvents, EventsReachEveryModuleInOrderNeverQueued) {
    // A debug build, because only there the facade also prints the event and its parameters, which
    // the last two checks look for.
    Analytics an(debugOptions(true));
    VLAnalytics& a = an.facade();
    auto second = std::make_shared<RecordingModule>();
    a.addModule(second);
    a.addModule(second);  // twice: called twice
    a.logEvent("startGame", Value::record({{"hero", "kHeroTypeNimbo"}}));
    a.logPurchase("coins1", 0.99, "USD");
    // The test does not call initCollectingHits, yet every line is there: events and purchases
    // bypass the queue.
    EXPECT_EQ(an.module->calls, (Lines{R"(startGame {"hero":"kHeroTypeNimbo"})", "purchase coins1 0.99 USD"}));
    // Adding a module does not look for duplicates, so the double entry shows up for the event and
    // for the purchase.
    EXPECT_EQ(second->calls, (Lines{R"(startGame {"hero":"kHeroTypeNimbo"})", R"(startGame {"hero":"kHeroTypeNimbo"})",
                                    "purchase coins1 0.99 USD", "purchase coins1 0.99 USD"}));
    EXPECT_TRUE(an.t->console().contains("VLAnalytics.logEvent :: startGame"));
    EXPECT_TRUE(an.t->console().contains("printTable call :"));
}

TEST(VLAnalyticsErrors, ErrorHitsGoToTheCrashReporterAndTheGlobalIsTheSameOperation) {
    Analytics an;
    auto reporter = std::make_shared<RecordingCrashReporter>();
    an.t->modules().installFactory(lib::VLCrashlytics, [reporter](engine::App&) { return Value(reporter); });
    VLAnalytics& a = an.facade();
    a.sendErrorHit("Bad thing", std::string("trace"));
    a.sendErrorHit("No trace");
    // Scripts and the module loader reach error reporting through this global function, which
    // takes the message and the trace.
    Value global = vl::global(*an.t, "__vlSendErrorHit");
    ASSERT_TRUE(global.isFunction());
    global("From the global", "its trace");
    // The module loader reports through it.
    an.t->modules().installFactory("Broken", [](engine::App&) -> Value { throw vl::Error("boom"); });
    // The failing factory does not throw through require. The loader catches the error and reports
    // it, which adds the fourth entry below.
    vl::require(*an.t, "Broken");
    EXPECT_EQ(reporter->reports,
              (Lines{"Bad thing | trace", "No trace | stack traceback:\n\t[C++]: in the caller of sendErrorHit",
                     "From the global | its trace",
                     "VLRequire: require for 'Broken' failed with message: boom | stack traceback:\n\t[C++]: in the "
                     "caller of sendErrorHit"}));
    EXPECT_TRUE(an.tracker->calls.empty());  // nothing of an error goes to the tracker
}

TEST(VLAnalyticsErrors, WithoutACrashReporterThePrintingTrackerStandsIn) {
    for (bool debug : {false, true}) {
        Analytics an(debugOptions(debug));
        // A build without the crash reporter.
        an.t->modules().installFactory(lib::VLCrashlytics, [](engine::App&) { return Value(); });
        // The factory above returns nil in place of a reporter. The error is then printed by the
        // printing tracker, in release builds as well as in debug ones.
        an.facade().sendErrorHit("Something failed", std::string("trace"));
        EXPECT_TRUE(an.t->console().contains("VLAnalytics :: debug :: Sending error hit: Something failed"));
        // Debug builds also show it as a recoverable error.
        EXPECT_EQ(an.t->console().contains("VL - Recoverable error: Something failed trace"), debug);
    }
    // Once the facade is gone, the global's callers print.
    testing_support::TestApp t;
    t->modules().installFactory(lib::VLCrashlytics, [](engine::App&) { return Value(); });
    // Creating a facade sets up the global function; emptying the slot on the next line takes the
    // facade away again.
    t->put<VLAnalytics>(std::make_shared<VLAnalytics>(*t));
    t->put<VLAnalytics>(nullptr);
    // The global outlives the facade, so callers need not check for it.
    ASSERT_TRUE(vl::global(*t, "__vlSendErrorHit").isFunction());
    // Drops what was printed during the set-up, so that the exact comparison below sees just the
    // one message.
    t->console().take();
    vl::sendErrorHit(*t, "after the facade");
    EXPECT_EQ(t->console().lines(), Lines{"after the facade"});
}

TEST(VLAnalyticsTracker, ThePrintingTrackerLines) {
    testing_support::TestApp t;
    vl::PrintingTracker p(t->console());
    p.newTracker("UA-1");
    p.setScreenName("Home");
    p.sendViewHit();
    p.dispatchLocalHits();
    // The printing tracker answers yes, and asking the question prints a line as well.
    EXPECT_TRUE(p.isDryRunEnabled());
    p.setDryRun(false);
    p.setLocalDispatchPeriod(30);
    p.setAppOptOut(true);
    p.setSampleRate(12.5);
    p.sendPurchaseHit("coins1", 0.99, "USD");
    // A missing text prints as an empty one with its separators kept. The social line therefore
    // ends in a space, and the event below has two spaces before its 3.
    p.sendSocialHit("Facebook", "Post to Wall", std::nullopt);
    p.sendTimingHit("VL-Load", 120, "scene", "home");
    p.sendEventHit("VL-General", "Start", std::nullopt, 3);
    p.sendErrorHit("oops");
    const std::string d = "VLAnalytics :: debug :: ";
    // The whole console is compared, so each call has to print exactly one line, in the order of
    // the calls.
    EXPECT_EQ(t->console().lines(), (Lines{
                                        d + "Creating new tracker with id: UA-1",
                                        d + "Setting screen name: Home",
                                        d + "Sending view hit",
                                        d + "Dispatching local hits",
                                        d + "Is dry run enabled ? yes",
                                        d + "Setting dry run to false",
                                        d + "Setting dispatch period: 30",
                                        d + "Setting opt out to true",
                                        d + "Setting sample rate to 12.5",
                                        d + "Sending purchase hit: coins1 - 0.99 USD",
                                        d + "Sending social hit - Facebook Post to Wall ",
                                        d + "Sending timing hit - VL-Load 120 scene home",
                                        d + "Sending event hit - VL-General Start  3",
                                        d + "Sending error hit: oops",
                                    }));
}

// ---- the notification and system listeners ----

struct Listening : Analytics {
    // Ends with a collecting facade and empty recordings, so the tests see only what their own
    // events cause. The store flag is needed for a property id, without which the facade registers
    // no listeners.
    Listening() : Analytics({}, trackedConfig()) {
        vl::VLStore(*t).google = true;
        auto http = std::make_shared<engine::HttpDouble>(*t);
        // The reply is held back, so no sample rate or new decision can arrive in the middle of a
        // test.
        http->route("http://127.0.0.1/", engine::HttpDouble::Reply::held());
        t->put<engine::Http>(http);
        t->get<engine::WallClock>().set(kNow);
        facade().initCollectingHits();
        tracker->calls.clear();
        module->calls.clear();
    }
    void notify(Value event) {
        event.set("name", "notification");
        t->runtime().dispatchEvent(event);
    }
    // The half second is there to show rounding: the stored closing time and the start of the
    // notification id both use the whole seconds.
    static constexpr double kNow = 1'700'000'000.5;
};

TEST(VLAnalyticsListeners, ANotificationOpeningCountsTheDaysAway) {
    struct Case {
        Value closedAt;  // the stored closing time
        const char* type;
        Value custom;
        // Three days and five hours count as 3 whole days, written "03"; 125 days keep all three
        // digits. Without a closing time, or with one in the future as in the last case, no days
        // are given. The "pretty" text names the notification; lacking it, a remote one is a "Push
        // Notification" and a local one "Unknown".
        const char* hit;
    } cases[] = {
        {Value(1'700'000'000.5 - (3 * 86400 + 5 * 3600)), "local", Value(), "event VL-Notifications Opened app via : Unknown Days Away: 03 -"},
        {Value(1'700'000'000.5 - 125 * 86400), "remote", Value(), "event VL-Notifications Opened app via : Push Notification Days Away: 125 -"},
        {Value(), "local", Value::record({{"pretty", "BasicLocalNotification"}}), "event VL-Notifications Opened app via : BasicLocalNotification - -"},
        {Value(1'700'000'000.5 + 86400), "local", Value(), "event VL-Notifications Opened app via : Unknown - -"},
    };
    for (const auto& c : cases) {
        Listening l;
        if (!c.closedAt.isNil()) l.settings().write(std::string(VLAnalytics::kLastClosedAppTimeKey), c.closedAt);
        Value event = Value::record({{"type", c.type}});
        if (!c.custom.isNil()) event.set("custom", c.custom);
        l.notify(event);
        EXPECT_EQ(l.tracker->calls, Lines{c.hit}) << c.hit;
        ASSERT_EQ(l.module->calls.size(), 1u);
        // Cuts off the event's name and the space after it, which leaves the JSON parameters to
        // decode.
        Value params = vl::decodeJson(l.module->calls[0].substr(std::string("vl_notifications_clicked ").size()));
        EXPECT_EQ(params.get("is_local"), Value(std::string(c.type) == "local" ? 1 : 0));
        // Without "pretty" both sides are nil, so the field must be absent and not an "Unknown"
        // like the one in the hit.
        EXPECT_EQ(params.get("notification_type"), c.custom.get("pretty"));
        // Checks only the beginning, since what follows "0." is not fixed: whole seconds, a dash,
        // then a fraction.
        EXPECT_EQ(params.get("notification_id").asString().rfind("1700000000-0.", 0), 0u)
            << params.get("notification_id").toString();
    }
    Listening l;
    // A notification that is neither local nor remote sends no hit.
    l.notify(Value::record({{"type", "other"}}));
    EXPECT_TRUE(l.tracker->calls.empty());
}

TEST(VLAnalyticsListeners, ClosingTimesAndCrossPromotionOpenings) {
    Listening l;
    const std::string key(VLAnalytics::kLastClosedAppTimeKey);
    l.t->runtime().queueSystemEvent("applicationSuspend");
    // A queued system event is delivered with the next frame, so the checks have to wait for one.
    l.t->runtime().advanceFrames(1);
    EXPECT_EQ(l.settings().read(key), Value(1'700'000'000));
    // The first closing since the key was removed stays.
    l.t->get<engine::WallClock>().advance(500);
    // An app can be suspended and then exit. The later event must not overwrite the time of the
    // first, or the days away would be counted from the wrong moment.
    l.t->runtime().queueSystemEvent("applicationExit");
    l.t->runtime().advanceFrames(1);
    EXPECT_EQ(l.settings().read(key), Value(1'700'000'000));

    // An opening by a link: the app name from the signed envelope after ";" in the path.
    std::string envelope = R"({"contents":{"data":{"appName":"Other Game","bundleId":"com.x"}},"__hash":"ab"})";
    l.t->runtime().queueSystemEvent("applicationOpen",
                                    Value::record({{"url", "othergame://vellorgames/data;" + engine::url::escape(envelope)}}));
    l.t->runtime().advanceFrames(1);
    EXPECT_EQ(l.tracker->calls, Lines{"event VL-Cross Promotion Opened app via : Other Game - -"});
    // The closing time is still there right after the opening, so a notification that arrives
    // within the next 100 ms can still count the days away.
    EXPECT_FALSE(l.settings().read(key).isNil());
    l.t->runtime().advanceTime(100);
    EXPECT_TRUE(l.settings().read(key).isNil());  // removed 100 ms after the opening

    // A link that cannot be read counts as "Unknown"; an opening without one sends nothing.
    l.tracker->calls.clear();
    // The part after the semicolon unescapes to "{broken", which is not JSON, so no app name can
    // be read from it.
    l.t->runtime().queueSystemEvent("applicationOpen", Value::record({{"url", "othergame://vellorgames/data;%7Bbroken"}}));
    l.t->runtime().queueSystemEvent("applicationOpen");
    l.t->runtime().advanceFrames(1);
    // Two openings were queued but one hit came out: the one without a url adds nothing.
    EXPECT_EQ(l.tracker->calls, Lines{"event VL-Cross Promotion Opened app via : Unknown - -"});
}

TEST(VLAnalyticsListeners, OnlyAConfigurationWithAPropertyRegistersThem) {
    // No configuration means no property id, so the facade does not listen and the suspension
    // below stores no closing time.
    Analytics an;
    an.t->get<engine::WallClock>().set(1000.0);
    an.facade();
    an.t->runtime().queueSystemEvent("applicationSuspend");
    an.t->runtime().advanceFrames(1);
    EXPECT_TRUE(an.settings().read(std::string(VLAnalytics::kLastClosedAppTimeKey)).isNil());
}

// ---- the module by name ----

TEST(VLAnalyticsModule, TheModuleValueIsTheFacadeOfTheAppSlot) {
    Analytics an;
    VLAnalytics& typed = an.facade();
    Value module = vl::require(*an.t, lib::VLAnalytics);
    ASSERT_TRUE(module.isObject());
    // Compares addresses: requiring the module by name must give the very object in the app's
    // slot, or callers would work with separate queues and decisions.
    EXPECT_EQ(vl::objectOf<VLAnalytics>(module).get(), &typed);
}

}  // namespace
