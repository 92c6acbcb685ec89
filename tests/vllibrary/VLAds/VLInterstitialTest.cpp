// Interstitials on the virtual clock, with the dummy interstitial and scripted networks: the
// skip count across restarts (and what does not spend it), the built-in "defaultScreen", the
// cut-off, the probability on both roads to a display, the pending display and leaving the
// screen, the cache queue, a network's 5 s and 15 s, foreign answers, what a display does, the
// on-screen state's own end, the resume rules at and past their thresholds, and the persisted
// counters.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/ContentTesting.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

using ads_testing::entry;
using content_testing::Clock;
using testing_support::TestApp;
using vl::Value;

constexpr double kFrame = engine::Runtime::kFrameMs;

// One App of the game's life; another one on the same documents directory is a restart.
struct Life {
    explicit Life(const std::string& documents) {
        engine::AppOptions options = ads_testing::seeded(5);
        options.dataDir = documents;
        t = std::make_unique<TestApp>(options);
        events = ads_testing::recordEvents(app());
    }
    engine::App& app() { return **t; }
    vl::VLInterstitial& ads() { return app().get<vl::VLInterstitial>(); }
    // The section "configs.interstitial", the networks, then "types.interstitials", as the facade
    // hands them over.
    void configure(const std::string& config, const std::vector<vl::NetworkEntry>& networks,
                   const std::string& screens) {
        const vl::Where where{&app().console(), "test", "configure"};
        ads().setConfiguration(vl::fromValue<vl::InterstitialConfig>(vl::decodeJson(config), where));
        for (const auto& n : networks) ads().addNetwork(n);
        ads().addScreensInfo(vl::decodeJson(screens));
    }
    int impressions() const { return static_cast<int>(events->of("vl_ads_impression").size()); }
    Value lastImpression() const { return events->of("vl_ads_impression").back(); }
    std::unique_ptr<TestApp> t;
    std::shared_ptr<ads_testing::RecordedEvents> events;
};

vl::NetworkEntry dummyEntry() {
    return entry("dummyInterstitial", {"interstitial"}, [](vl::NetworkEntry& e) { e.interstitialWeight = 1; });
}
vl::NetworkEntry weighted(const std::string& name, double weight) {
    return entry(name, {"interstitial"}, [weight](vl::NetworkEntry& e) { e.interstitialWeight = weight; });
}

struct Interstitials : ::testing::Test {
    testing_support::TempDir documents;
    std::unique_ptr<Life> run = std::make_unique<Life>(documents.path());
    engine::App& app() { return run->app(); }
    vl::VLInterstitial& ads() { return run->ads(); }
    // Closes the dummy interstitial on screen the way the player does: its close button.
    void closeDummy() { content_testing::tap(app(), 320 - 22, 22); }
    // Answers every request the scripted network has pending with a fresh interstitial.
    void fill(ads_testing::ScriptedNetwork& network) {
        app().runtime().advanceFrames(2);
        while (!network.pendingInterstitials.empty()) {
            network.answerInterstitial(true);
            app().runtime().advanceFrames(2);
        }
    }
    void background(double seconds) {
        app().runtime().dispatchEvent(engine::SystemEvent{"applicationSuspend"});
        app().get<engine::WallClock>().advance(seconds);
        app().runtime().dispatchEvent(engine::SystemEvent{"applicationResume"});
    }
};

TEST_F(Interstitials, TheFirstCallsOfTheAppsLifeAreSkippedAcrossRestarts) {
    const std::string screens = R"({"GameOverScreen": {"initialLoadPriority": 0}})";
    // A request before the configuration is refused as unknown and spends nothing.
    EXPECT_FALSE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(ads_testing::linesWith(app(), "VLAds :: WARNING :: Unknown screen, VLInterstitial not configurated"), 1);
    run->configure(R"({"showAfterCalls": 3})", {dummyEntry()}, screens);
    ads_testing::advance(app(), 3000);  // preloaded
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(ads_testing::linesWith(app(), "VLAds :: WARNING :: Still skipping calls"), 2);
    EXPECT_EQ(ads().interstitialInfo().showCount, 2);

    run.reset();
    run = std::make_unique<Life>(documents.path());
    EXPECT_EQ(ads().interstitialInfo().showCount, 2);
    run->configure(R"({"showAfterCalls": 3})", {dummyEntry()}, screens);
    ads_testing::advance(app(), 3000);
    EXPECT_FALSE(ads().showInterstitial("GameOverScreen"));
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));  // the fourth
    EXPECT_TRUE(ads().isOnScreen());
    // Refused while one is on screen, and not counted.
    EXPECT_FALSE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(ads_testing::linesWith(app(), "VLAds :: WARNING :: Interstitial currently on screen, ignoring call"), 1);
    EXPECT_EQ(ads().interstitialInfo().showCount, 4);
    const Value saved = app().get<vl::VLTableToDisk>().read(std::string("VLInterstitialInfo.json"));
    EXPECT_EQ(saved.get("showCount"), Value(4));
    EXPECT_EQ(saved.get("impressionTotal"), Value(1));
}

TEST_F(Interstitials, ARewardedVideoOnScreenRefusesWithoutCounting) {
    run->configure("{}", {dummyEntry()}, R"({"GameOverScreen": {}})");
    bool video = true;
    ads().setIncentivizedOnScreenTest([&] { return video; });
    EXPECT_FALSE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(ads_testing::linesWith(
                  app(), "VLAds :: WARNING :: Incentivized interstitial currently on screen, ignoring call"),
              1);
    EXPECT_EQ(ads().interstitialInfo().showCount, 0);
    video = false;
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(ads().interstitialInfo().showCount, 1);
}

TEST_F(Interstitials, AnUnlistedTagIsServedAsTheDefaultScreen) {
    run->configure("{}", {dummyEntry()}, R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    const auto* fallback = ads().placement("defaultScreen");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->probability, 0.3);
    EXPECT_FALSE(fallback->cache);  // no cache, so nothing preloaded, until a request resolves to it
    EXPECT_EQ(ads().cacheQueue(), std::deque<std::string>{"GameOverScreen"});
    EXPECT_EQ(ads().resolve("LevelScreen"), "defaultScreen");
    // Requests until the draw against 0.3 lets one through.
    int requests = 0;
    while (run->impressions() == 0 && requests < 60) {
        ++requests;
        ads().showInterstitial("LevelScreen");
        ads_testing::advance(app(), 3000);
    }
    ASSERT_EQ(run->impressions(), 1);
    EXPECT_TRUE(ads().placement("defaultScreen")->cache);
    const Value event = run->lastImpression();
    EXPECT_EQ(event.get("vl_ad_location"), Value("defaultScreen"));
    EXPECT_EQ(event.get("vl_ad_session_location_order"), Value(1));
    EXPECT_EQ(ads().placement("GameOverScreen")->sessionImpressions, 0);
}

TEST_F(Interstitials, TheCutOffHoldsBackAllButPlacementsThatIgnoreIt) {
    run->configure(R"({"cutOffTimer": 60})", {dummyEntry()},
                   R"({"GameOverScreen": {"initialLoadPriority": 0},
                       "HomeScreen": {"initialLoadPriority": 1, "ignoreCutOff": true}})");
    ads_testing::advance(app(), 6000);
    ASSERT_TRUE(ads().hasInterstitialReady("GameOverScreen"));
    ASSERT_TRUE(ads().hasInterstitialReady("HomeScreen"));
    Clock clock(app());
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));
    closeDummy();
    ads_testing::advance(app(), 3000);  // refilled
    ASSERT_TRUE(ads().hasInterstitialReady("GameOverScreen"));
    clock.at(59000);
    app().console().take();
    EXPECT_FALSE(ads().showInterstitial("GameOverScreen"));
    EXPECT_TRUE(app().console().take().empty());  // silently
    EXPECT_TRUE(ads().showInterstitial("HomeScreen"));
    EXPECT_EQ(run->impressions(), 2);
    closeDummy();
    clock.at(119000 + kFrame);  // 60 s after the second display
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(run->impressions(), 3);
    // A later configuration keeps the exemption.
    ads().setConfiguration({90, 0});
    EXPECT_EQ(ads().placement("HomeScreen")->cutOffTimer, -1);
    EXPECT_EQ(ads().placement("GameOverScreen")->cutOffTimer, 90);
}

TEST_F(Interstitials, AProbabilityOfZeroShowsNothingOnEitherRoad) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    adx->offersPrepared = true;
    adx->prepared = vl::AdObject::create();
    run->configure(
        "{}", {weighted("adx", 1)},
        R"({"Never": {"prob": 0, "initialLoadPriority": 0}, "Always": {"prob": 1, "initialLoadPriority": -1}})");
    ads_testing::advance(app(), 1000);
    EXPECT_EQ(adx->count("prepareInterstitial"), 0);  // never loads
    EXPECT_FALSE(ads().showInterstitial("Never"));
    EXPECT_EQ(adx->count("displayInterstitial"), 0);
    EXPECT_TRUE(ads().cacheQueue().empty());
    // A network's own ready interstitial shows, at once, where the draw allows it.
    EXPECT_TRUE(ads().showInterstitial("Always"));
    ASSERT_EQ(adx->displayed.size(), 1u);
    EXPECT_EQ(adx->displayed[0], adx->prepared);
    EXPECT_EQ(adx->prepared->network(), adx);
}

TEST_F(Interstitials, LeavingTheScreenDropsAPendingDisplay) {
    run->configure("{}", {dummyEntry()}, R"({"GameOverScreen": {"initialLoadPriority": -1}})");
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));  // nothing ready: queued
    EXPECT_EQ(ads().cacheQueue(), std::deque<std::string>{"GameOverScreen"});
    ads().ignorePendingInterstitial();
    ads_testing::advance(app(), 3000);
    EXPECT_FALSE(ads().isOnScreen());
    EXPECT_EQ(run->impressions(), 0);
    EXPECT_EQ(ads_testing::linesWith(app(), "VLAds :: WARNING :: Display aborted due to ignore pending"), 1);
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));  // ready now
    EXPECT_EQ(run->impressions(), 1);
}

TEST_F(Interstitials, APendingDisplayShowsWhenItsLoadEnds) {
    run->configure("{}", {dummyEntry()}, R"({"GameOverScreen": {"initialLoadPriority": -1}})");
    Clock clock(app());
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));
    clock.at(1400);
    EXPECT_FALSE(ads().isOnScreen());
    clock.at(2600);
    EXPECT_TRUE(ads().isOnScreen());
    EXPECT_EQ(run->impressions(), 1);
}

TEST_F(Interstitials, OnePlacementLoadsAtATimeAndIsQueuedOnce) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    run->configure(
        "{}", {weighted("adx", 1)},
        R"({"A": {"initialLoadPriority": 2}, "B": {"initialLoadPriority": 1}, "C": {"initialLoadPriority": -1}})");
    EXPECT_EQ(ads().cacheQueue(), (std::deque<std::string>{"B", "A"}));
    app().runtime().advanceFrames(2);
    ASSERT_EQ(adx->pendingInterstitials.size(), 1u);
    EXPECT_EQ(adx->pendingInterstitials[0].first, "B");
    // Requests for C while B loads: one entry, behind A.
    EXPECT_TRUE(ads().showInterstitial("C"));
    EXPECT_TRUE(ads().showInterstitial("C"));
    EXPECT_EQ(ads().cacheQueue(), (std::deque<std::string>{"B", "A", "C"}));
    adx->answerInterstitial(true, std::string("B"));
    EXPECT_TRUE(ads().hasInterstitialReady("B"));
    EXPECT_FALSE(ads().hasInterstitialReady("A"));  // prepared for B alone
    app().runtime().advanceFrames(3);
    ASSERT_EQ(adx->pendingInterstitials.size(), 1u);
    EXPECT_EQ(adx->pendingInterstitials[0].first, "A");
    EXPECT_EQ(ads().cacheQueue(), (std::deque<std::string>{"A", "C"}));
    // An ad for no placement in particular serves every placement of its network.
    adx->answerInterstitial(true);
    EXPECT_TRUE(ads().hasInterstitialReady("C"));
}

TEST_F(Interstitials, ASlowNetworkGetsCompanyAfterFiveSeconds) {
    auto first = ads_testing::installNetwork(app(), "adx");
    auto second = ads_testing::installNetwork(app(), "inmobi");
    run->configure("{}", {weighted("adx", 1), weighted("inmobi", 0)},
                   R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    Clock clock(app());
    clock.at(5000 - kFrame);
    EXPECT_EQ(first->count("prepareInterstitial"), 1);
    EXPECT_EQ(second->count("prepareInterstitial"), 0);
    clock.at(5000 + 2 * kFrame);
    EXPECT_EQ(second->count("prepareInterstitial"), 1);
    // An answer for another placement is ignored; the attempt waits on.
    clock.at(6000);
    first->answerInterstitial(true, std::string("HomeScreen"), true);
    EXPECT_FALSE(ads().hasInterstitialReady("GameOverScreen"));
    EXPECT_TRUE(ads().queueRunning());
    // The first network answers at 7 s: the load is done, and the second's later success still
    // fills the cache.
    clock.at(7000);
    first->answerInterstitial(true);
    clock.at(7100);
    EXPECT_FALSE(ads().queueRunning());
    second->answerInterstitial(true);
    EXPECT_EQ(ads().placement("GameOverScreen")->cache->size(), 2u);
}

TEST_F(Interstitials, ASilentNetworkFailsTheLoadAfterFifteenSeconds) {
    auto silent = ads_testing::installNetwork(app(), "adx");
    run->configure("{}", {weighted("adx", 1)}, R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    Clock clock(app());
    clock.at(15000 - kFrame);
    EXPECT_TRUE(ads().queueRunning());
    clock.at(15000 + 2 * kFrame);
    EXPECT_FALSE(ads().queueRunning());
    EXPECT_TRUE(ads().cacheQueue().empty());
    // Nothing retries it until it is queued again; a late answer is ignored.
    silent->answerInterstitial(true);
    EXPECT_FALSE(ads().hasInterstitialReady("GameOverScreen"));
    ads_testing::advance(app(), 60000);
    EXPECT_EQ(silent->count("prepareInterstitial"), 1);
    // A network-less placement says so.
    run->configure("{}", {}, R"({"Lonely": {"networks": [], "initialLoadPriority": 0}})");
    ads_testing::advance(app(), 16000);  // behind the new load of GameOverScreen, which fails
    EXPECT_EQ(ads_testing::linesWith(app(), "VLAds :: WARNING :: No networks configured for Lonely"), 1);
}

TEST_F(Interstitials, ADisplayCountsLogsBlocksTheInterfaceAndRefills) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    run->configure("{}", {weighted("adx", 1)},
                   R"({"GameOverScreen": {"initialLoadPriority": 0}, "HomeScreen": {"initialLoadPriority": -1}})");
    fill(*adx);  // one ad, for both placements
    ads_testing::SignalCount blocks(app(), vl::kVLWillBlockUI), closes(app(), vl::kVLInterstitialClosedEvent);
    int unhandled = 0;
    engine::ScopedConnection hear = app().runtime().addEventListener("unhandledError", [&](const Value&) {
        ++unhandled;
        return false;
    });
    adx->raiseInDisplay = true;  // an error inside the network is reported; the display counts
    EXPECT_TRUE(ads().showInterstitial("HomeScreen"));
    EXPECT_EQ(unhandled, 1);
    EXPECT_EQ(blocks.count(), 1);
    EXPECT_EQ(ads().isOnScreen(), adx);
    const Value event = run->lastImpression();
    EXPECT_EQ(vl::encodeJson(event),
              R"({"vl_ad_network":"adx","vl_ad_type":"interstitial","vl_ad_location":"HomeScreen",)"
              R"("vl_ad_session_order":1,"vl_ad_session_location_order":1,"vl_ad_user_order":1,"view_complete":""})");
    // The shown ad left every cache (it served both placements) and both wait in the queue, which
    // runs once the network reports the close.
    EXPECT_FALSE(ads().hasInterstitialReady("GameOverScreen"));
    EXPECT_EQ(ads().cacheQueue(), (std::deque<std::string>{"HomeScreen", "GameOverScreen"}));
    app().runtime().advanceFrames(3);
    EXPECT_EQ(adx->count("prepareInterstitial"), 1);
    adx->callbacks.interstitial->close();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_FALSE(ads().isOnScreen());
    app().runtime().advanceFrames(3);
    EXPECT_EQ(adx->count("prepareInterstitial"), 2);
    // An ad the network withdraws leaves the caches, which refill.
    fill(*adx);
    ASSERT_TRUE(ads().hasInterstitialReady("GameOverScreen"));
    const auto cached = *ads().placement("GameOverScreen")->cache;
    for (const auto& ad : cached) adx->callbacks.interstitial->invalidate(ad);
    EXPECT_FALSE(ads().hasInterstitialReady("GameOverScreen"));
    app().runtime().advanceFrames(2);
    EXPECT_FALSE(adx->pendingInterstitials.empty());
}

TEST_F(Interstitials, TheOnScreenStateEndsByItselfAfterFifteenSeconds) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    run->configure("{}", {weighted("adx", 1)}, R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    fill(*adx);
    ads_testing::SignalCount closes(app(), vl::kVLInterstitialClosedEvent);
    Clock clock(app());
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));
    clock.at(15000 - kFrame);
    EXPECT_TRUE(ads().isOnScreen());
    clock.at(15000);
    EXPECT_FALSE(ads().isOnScreen());
    EXPECT_EQ(closes.count(), 0);  // it posts nothing and leaves the queue stopped
    EXPECT_FALSE(ads().queueRunning());
    EXPECT_EQ(adx->count("prepareInterstitial"), 1);
    // A request after that may show a new one.
    EXPECT_TRUE(ads().showInterstitial("GameOverScreen"));
    fill(*adx);
    EXPECT_EQ(run->impressions(), 2);
}

TEST_F(Interstitials, ComingBackFromTheBackgroundAfterItsThresholds) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    run->configure("{}", {weighted("adx", 1)}, R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    fill(*adx);
    ads_testing::SignalCount closes(app(), vl::kVLInterstitialClosedEvent);
    auto showAndClose = [&] {
        fill(*adx);
        ASSERT_TRUE(ads().showInterstitial("GameOverScreen"));
        adx->callbacks.interstitial->close();
        fill(*adx);
    };

    // 30 s: the interstitial still counts as on screen; 31 s: closed.
    ASSERT_TRUE(ads().showInterstitial("GameOverScreen"));
    background(30);
    EXPECT_TRUE(ads().isOnScreen());
    EXPECT_EQ(closes.count(), 0);
    background(31);
    EXPECT_FALSE(ads().isOnScreen());
    EXPECT_EQ(closes.count(), 1);
    fill(*adx);

    // 1800 s: the same session; just over: the orders start again (the lifetime count goes on).
    showAndClose();
    EXPECT_EQ(run->lastImpression().get("vl_ad_session_order"), Value(2));
    background(1800);
    showAndClose();
    EXPECT_EQ(run->lastImpression().get("vl_ad_session_order"), Value(3));
    background(1800.5);
    showAndClose();
    EXPECT_EQ(run->lastImpression().get("vl_ad_session_order"), Value(1));
    EXPECT_EQ(run->lastImpression().get("vl_ad_session_location_order"), Value(1));
    EXPECT_EQ(run->lastImpression().get("vl_ad_user_order"), Value(4));

    // 28800 s: no check; just over: each cached ad is asked about, the stale ones go, and their
    // placements load again.
    ASSERT_TRUE(ads().hasInterstitialReady("GameOverScreen"));
    background(28800);
    EXPECT_EQ(adx->count("validateCache"), 0);
    const int loads = adx->count("prepareInterstitial");
    adx->valid = false;
    background(28801);
    EXPECT_EQ(adx->count("validateCache"), 1);
    EXPECT_FALSE(ads().hasInterstitialReady("GameOverScreen"));
    app().runtime().advanceFrames(2);
    EXPECT_EQ(adx->count("prepareInterstitial"), loads + 1);
}

TEST_F(Interstitials, TheLifetimeCountersGoOnAfterARestart) {
    run->configure("{}", {dummyEntry()}, R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    ads_testing::advance(app(), 3000);
    ASSERT_TRUE(ads().showInterstitial("GameOverScreen"));
    closeDummy();
    ads_testing::advance(app(), 3000);
    ASSERT_TRUE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(run->lastImpression().get("vl_ad_user_order"), Value(2));

    run.reset();
    run = std::make_unique<Life>(documents.path());
    run->configure("{}", {dummyEntry()}, R"({"GameOverScreen": {"initialLoadPriority": 0}})");
    ads_testing::advance(app(), 3000);
    ASSERT_TRUE(ads().showInterstitial("GameOverScreen"));
    EXPECT_EQ(run->lastImpression().get("vl_ad_user_order"), Value(3));
    EXPECT_EQ(run->lastImpression().get("vl_ad_session_order"), Value(1));
    EXPECT_EQ(ads().interstitialInfo().impressionTotal, 3);
    EXPECT_EQ(ads().interstitialInfo().showCount, 3);
}

TEST_F(Interstitials, APlacementsNetworksAndTheirOverrides) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    auto inmobi = ads_testing::installNetwork(app(), "inmobi");
    run->configure("{}", {weighted("adx", 1), weighted("inmobi", 1)},
                   R"({"OnlyInmobi": {"networks": ["inmobi", "vungle"]},
                       "Tuned": {"networks": [{"name": "adx", "interstitialWeight": 0}, "inmobi"]},
                       "Every": {}})");
    const auto names = [&](const std::string& placement) {
        std::string out;
        for (const auto& n : ads().placement(placement)->ordering->networks()) out += n->name() + " ";
        return out;
    };
    EXPECT_EQ(names("OnlyInmobi"), "inmobi ");  // vungle is not initialised: dropped
    EXPECT_EQ(names("Every"), "inmobi adx ");   // the registry's names, each once
    // adx's weight is 0 in "Tuned" alone: it comes only as backfill there.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ads().placement("Tuned")->ordering->generateNewOrderedNetworkList().front(), inmobi);
    EXPECT_EQ(adx->getConfigurationField(vl::AdType::Interstitial, "Every", vl::NetworkField::Weight), 1);
}

TEST_F(Interstitials, InDebugModeTheDummyIsTheOnlyNetwork) {
    auto adx = ads_testing::installNetwork(app(), "adx");
    ads().setDebugMode(true);
    run->configure("{}", {weighted("adx", 1)}, R"({"GameOverScreen": {"networks": ["adx"]}})");
    EXPECT_EQ(adx->count("init"), 0);
    const auto& networks = ads().placement("GameOverScreen")->ordering->networks();
    ASSERT_EQ(networks.size(), 1u);
    EXPECT_EQ(networks[0]->name(), "dummyInterstitial");
    EXPECT_EQ(networks[0]->getConfigurationField(vl::AdType::Interstitial, "GameOverScreen", vl::NetworkField::Weight),
              100);
}

// The road the ads facade takes: each section of the remote document handed to the module's
// dynamic face as a record.
TEST_F(Interstitials, TheDocumentsSectionsGoInThroughTheModulesDynamicFace) {
    const Value module = vl::require(app(), vl::libModule(app(), vl::modules::VLAdsFolder::VLInterstitial));
    const Value document = vl::decodeJson(R"({
        "configs": {"interstitial": {"cutOffTimer": 30, "showAfterCalls": 1}},
        "networks": [{"name": "dummyInterstitial", "type": ["interstitial"], "enabled": true, "weight": 2}],
        "types": {"interstitials": {"GameOverScreen": {"prob": 1, "initialLoadPriority": 0}}}})");
    module.get("setConfiguration").call({document.get("configs").get("interstitial")});
    module.get("addNetwork").call({document.get("networks").get(1)});
    module.get("addScreensInfo").call({document.get("types").get("interstitials")});
    EXPECT_EQ(ads().interstitialConfig().cutOffTimer, 30);
    ads_testing::advance(app(), 3000);
    EXPECT_EQ(module.get("showInterstitial").call({Value("GameOverScreen")}), Value(false));  // skipped
    EXPECT_EQ(module.get("showInterstitial").call({Value("GameOverScreen")}), Value(true));
    EXPECT_TRUE(module.get("isOnScreen").call({}).isObject());
    EXPECT_EQ(run->lastImpression().get("vl_ad_network"), Value("dummyInterstitial"));
}

}  // namespace
