// The ads facade over a loopback ad server and scripted networks: which document is fetched (and
// when none is), answers that are no ad configuration, the dispatch of a document to the ad types
// in its fixed order, the no-ads rule at start-up and later, the banner's rules (a banner asked
// for before the document shows once it arrives), rewarded offers with their event hits and
// errors, and the debug rule. HTTP answers arrive on a worker thread: runFramesUntil runs frames
// until the answer has been processed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Runtime.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/TestApp.hpp"
#include "tests/vllibrary/TrackerDouble.hpp"
#include "tests/vllibrary/VLAds/AdsTesting.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLAds/VLBanner.hpp"
#include "vllibrary/VLAds/VLIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"
#include "vllibrary/VLAds/VLNativeAd.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

#ifdef SKYHOPPER_HAVE_HTTPLIB
namespace {

using ads_testing::linesWith;
using vl::Value;

// The loopback server serves this path through its pattern /ads/.*, and the configuration hands it
// out as the Android URL, so the requests the server records can be compared with it directly.
constexpr const char* kPath = "/ads/skyhopper-ads-and.json";

// An App of the store "google" whose ad server is the loopback one and whose networks are
// scripted; the facade loads (and starts its download) on first use.
struct Facade {
    // Nothing in this constructor calls ads(), so the download has not begun when it returns. A
    // test can still replace the store, the configuration, the server's answer or a network's
    // script, provided it does so before its first call of ads() or answered().
    explicit Facade(std::string body, engine::AppOptions options = ads_testing::seeded(4)) : t(options) {
        server.answer(200, std::move(body));
        // The configuration below has a URL under urlAndroid and no other, and this is the store
        // that leads to it. With google cleared, the facade reports a missing URL and sends no
        // request.
        vl::VLStore(*t).google = true;
        // The game's configuration, over the loopback server (this program has no game).
        t->modules().installFactory(vl::modules::VLConfig::VLAdsConfig, [url = server.url(kPath)](engine::App&) {
            // The credit named here must be the one the no-ads tests add through VLCredits, or
            // hasNoAdsCredits() would not see it.
            return Value::record({{"urlAndroid", url}, {"noAdsCredit", "kCreditNoAds"}});
        });
        // The recorder goes in before hits are collected, so the facade's event hits end up in
        // tracker->calls, where eventHits() looks for them.
        tracker = analytics_testing::RecordingTracker::install(*t);
        t->get<vl::VLAnalytics>().initCollectingHits();
        // This order fixes the indices that the tests pass to network(): 0 is mopub, 1 chartboost,
        // 2 pubnative, 3 adx and 4 vungle. A new name belongs at the end, or those numbers shift.
        for (const char* name : {"mopub", "chartboost", "pubnative", "adx", "vungle"})
            networks.push_back(ads_testing::installNetwork(*t, name));
    }
    vl::VLAds& ads() { return t->get<vl::VLAds>(); }
    ads_testing::ScriptedNetwork& network(std::size_t i) { return *networks[i]; }
    // Loads the facade and runs frames until its document has been answered.
    void answered() {
        (void)ads();
        // A fatal assertion returns from the function it stands in, which is why this helper is
        // void. If the answer never comes, the failure is recorded but the calling test carries on
        // after answered().
        ASSERT_TRUE(testing_support::runFramesUntil(
            *t, [this] { return ads().download() == vl::VLAds::Download::Answered; }, 100000));
        // A native placement asks its networks on the frame after it is added. This extra frame
        // lets that happen, so a test can answer the pending native load right away.
        t->runtime().advanceFrames(1);
    }
    // Returns copies of the matching calls in the order they were made. Searching with rfind at
    // position 0 can match only at the start of the string, so a call that merely contains the
    // text further on is left out.
    std::vector<std::string> eventHits() const {
        std::vector<std::string> out;
        for (const auto& c : tracker->calls)
            if (c.rfind("event VL-Ads", 0) == 0) out.push_back(c);
        return out;
    }
    // Members are built in order of declaration and destroyed in reverse. The server therefore
    // stands before the app exists and is still there while the app, which may be talking to it,
    // is torn down.
    testing_support::DocumentServer server{R"(/ads/.*)"};
    testing_support::TestApp t;
    std::shared_ptr<analytics_testing::RecordingTracker> tracker;
    std::vector<std::shared_ptr<ads_testing::ScriptedNetwork>> networks;  // in the order above
};

// One network of every kind the facade dispatches, and the placements.
const char* const kDocument = R"({
  "configs": {"banner": {"cyclingPeriod": 0}, "interstitial": {"showAfterCalls": 0},
              "incentivizedInterstitial": {}, "moreGames": {}, "native": {}},
  "networks": [
    {"name": "mopub", "type": ["incentivizedInterstitial", "interstitial", "banner"], "enabled": true, "weight": 1},
    {"name": "chartboost", "type": ["moreGames"], "enabled": true},
    {"name": "pubnative", "type": ["native"], "enabled": true, "weight": 1},
    {"name": "adx", "type": ["banner"], "enabled": false, "weight": 1},
    {"name": "vungle", "type": ["sound", "alert"], "enabled": true},
    5
  ],
  "types": {"interstitials": {"GameOverScreen": {"initialLoadPriority": 0}},
            "native": {"HomeScreen": {"networks": ["pubnative"]}}}
})";

TEST(VLAdsDownload, TheStoresDocumentIsFetchedOnceAndAMissingUrlIsAnErrorHit) {
    {
        // The second init() and the five extra frames give a repeated download the chance to
        // start; the server must still have seen just one request.
        Facade f(kDocument);
        f.answered();
        f.ads().init();
        f.t->runtime().advanceFrames(5);
        EXPECT_EQ(f.server.requests(), std::vector<std::string>{kPath});
    }
    struct Case {
        const char* what;
        // Runs between the constructor and the first ads(), because the facade looks up its store
        // and URL when it loads.
        std::function<void(Facade&)> arrange;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"the store microsoft, for which the game has no document",
         [](Facade& f) {
             // The constructor has already set google, so it is cleared here to leave microsoft as
             // the only store.
             vl::VLStore(*f.t).google = false;
             vl::VLStore(*f.t).microsoft = true;
         },
         "Missing ads url for store 'microsoft'."},
        {"no store", [](Facade& f) { vl::VLStore(*f.t).google = false; }, "Missing ads url for store 'nil'."},
        {"no VLAdsConfig",
         [](Facade& f) {
             // Takes the place of the factory from the constructor. The store is still google, so
             // the logged line names it even though it is the configuration that is absent.
             f.t->modules().installFactory(vl::modules::VLConfig::VLAdsConfig, [](engine::App&) { return Value(); });
         },
         "Missing ads url for store 'google'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Facade f(kDocument);
        c.arrange(f);
        (void)f.ads();
        f.t->runtime().advanceFrames(5);
        EXPECT_EQ(linesWith(*f.t, c.line), 1);
        EXPECT_TRUE(f.server.requests().empty());
        EXPECT_EQ(f.ads().download(), vl::VLAds::Download::NotStarted);
    }
    // Without VLAdsConfig nothing is silenced, and nothing shows.
    Facade f(kDocument);
    f.t->modules().installFactory(vl::modules::VLConfig::VLAdsConfig, [](engine::App&) { return Value(); });
    // With no configuration there is no credit name to hold, so this is false, yet shouldShowAds()
    // is false as well. Lacking the no-ads credit is thus not enough for ads to show.
    EXPECT_FALSE(f.ads().hasNoAdsCredits());
    EXPECT_FALSE(f.ads().shouldShowAds());
    f.ads().showBannerIfNoCredits();
    EXPECT_FALSE(f.ads().showingBanner());
    EXPECT_FALSE(f.ads().showInterstitialIfNoCredits("GameOverScreen"));
}

TEST(VLAdsDownload, AnAnswerThatIsNoAdConfigurationLeavesAdvertisingWithoutNetworks) {
    // A complete entry for an enabled banner network. The cases built on it must fail because of
    // the status, the syntax or "types", not because of the network list.
    const std::string networks = R"("networks": [{"name": "mopub", "type": ["banner"], "enabled": true, "weight": 1}])";
    // Balanced brackets, 600 arrays deep. The syntax is correct, so the invalid json line expected
    // for it comes from the nesting alone.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    struct Case {
        int status;
        std::string body;
        const char* line;
    };
    // The rows go from the transport inwards. An empty body or a status of 500 is a failed
    // download, even when the body is a complete document. The third body lacks its closing brace.
    // A bare null counts as invalid json, whereas an array or a string decodes and is then refused
    // as not an object. The remaining rows break "networks" first and then "types".
    const std::vector<Case> cases = {
        {200, "", "VLAds :: Error ::  Download of ads information failed"},
        {500, "{" + networks + R"(, "types": {}})", "VLAds :: Error ::  Download of ads information failed"},
        {200, "{" + networks + R"(, "types": {})", "VLAds :: Error :: Ad info response contained invalid json"},
        {200, "null", "VLAds :: Error :: Ad info response contained invalid json"},
        {200, R"({"networks": )" + deep + R"(, "types": {}})", "VLAds :: Error :: Ad info response contained invalid json"},
        {200, "[" + std::string(R"({"name": "mopub"})") + "]", "no ad configuration: the document is not an object"},
        {200, R"("networks")", "no ad configuration: the document is not an object"},
        {200, R"({"types": {}})", "no ad configuration: \"networks\" is missing"},
        {200, R"({"networks": {"mopub": {}}, "types": {}})", "no ad configuration: \"networks\" is not an array"},
        {200, R"({"networks": "mopub", "types": {}})", "no ad configuration: \"networks\" is not an array"},
        {200, "{" + networks + "}", "no ad configuration: \"types\" is missing"},
        {200, "{" + networks + R"(, "types": ["interstitials"]})", "no ad configuration: \"types\" is not an object"},
    };
    for (const auto& c : cases) {
        // The deeply nested body is over 1200 characters long, so the trace shows only its
        // beginning.
        SCOPED_TRACE(c.body.substr(0, 80));
        // The constructor can only answer with status 200, so the case's own status and body are
        // set on the next line, before answered() starts the download.
        Facade f("");
        f.server.answer(c.status, c.body);
        // A failed or refused answer must also end in Download::Answered; otherwise this wait
        // would run out.
        f.answered();
        EXPECT_EQ(linesWith(*f.t, c.line), 1);
        EXPECT_EQ(f.network(0).count("init"), 0);
        f.ads().showBanner();
        EXPECT_EQ(f.network(0).count("showBanner"), 0);
        EXPECT_FALSE(f.ads().hasIncentivizedOfferAvailable());
    }
}

TEST(VLAdsDocument, EachPartGoesToItsTypeAndEachEntryToTheTypesItNamesInTheFixedOrder) {
    Facade f(kDocument);
    f.answered();
    // The document lists these types for mopub in the opposite order, so the sequence seen here is
    // the facade's own and not the document's.
    EXPECT_EQ(f.network(0).initTypes, (std::vector<std::string>{"banner", "interstitial", "incentivizedInterstitial"}));
    EXPECT_EQ(f.network(1).initTypes, std::vector<std::string>{"moreGames"});
    EXPECT_EQ(f.network(2).initTypes, std::vector<std::string>{"native"});
    EXPECT_EQ(f.network(3).count("init"), 0);  // offered, and not enabled
    EXPECT_EQ(linesWith(*f.t, "alert network"), 1);
    EXPECT_EQ(linesWith(*f.t, "sound network"), 1);
    // Entries are counted from one: the bare 5 comes after five objects and is therefore entry 6.
    // It costs one warning and does not stop the entries before it from being used.
    EXPECT_EQ(linesWith(*f.t, "VLAds :: Warning :: Network entry 6 is not an object; ignored"), 1);
    EXPECT_EQ(linesWith(*f.t, "Nothing for now"), 1);
    // The sections and the placements.
    EXPECT_EQ(f.t->get<vl::VLBanner>().cycleInterval(), 0);
    EXPECT_NE(f.t->get<vl::VLInterstitial>().placement("GameOverScreen"), nullptr);
    EXPECT_NE(f.t->get<vl::VLIncentivizedInterstitial>().ordering(), nullptr);
    EXPECT_NE(f.t->get<vl::VLNativeAd>().placement("HomeScreen"), nullptr);
    EXPECT_TRUE(f.ads().hasMoreGamesNetwork());
    f.ads().showMoreGames();
    EXPECT_EQ(f.network(1).count("showMoreGames"), 1);
}

TEST(VLAdsNoAds, TheCreditSilencesBannersInterstitialsAndNativeAdsAtStartAndLater) {
    {
        Facade f(kDocument);
        // Added before the facade loads, so the rule already applies while the document is
        // dispatched. Of mopub's three types only the rewarded one is left, and pubnative, which
        // is native only, is never initialised.
        f.t->get<vl::VLCredits>().addCredits("kCreditNoAds", 1);
        f.answered();
        EXPECT_TRUE(f.ads().hasNoAdsCredits());
        EXPECT_EQ(f.network(0).initTypes, std::vector<std::string>{"incentivizedInterstitial"});
        EXPECT_EQ(f.network(1).initTypes, std::vector<std::string>{"moreGames"});
        EXPECT_EQ(f.network(2).count("init"), 0);
    }
    // Bought while the app runs: the ...IfNoCredits calls stop at once.
    Facade f(kDocument);
    f.network(0).bannerAnswer = true;
    f.answered();
    // Fills the placement's cache before the credit is bought. The null from
    // createNativeIfNoCredits() below is then due to the credit and not to a lack of ads, and the
    // plain createNative() can still hand out this ad.
    f.network(2).answerNative(true, "HomeScreen");
    f.t->get<vl::VLCredits>().addCredits("kCreditNoAds", 1);
    f.ads().showBannerIfNoCredits();
    EXPECT_FALSE(f.ads().showingBanner());
    EXPECT_FALSE(f.ads().showInterstitialIfNoCredits("GameOverScreen"));
    EXPECT_EQ(f.ads().createNativeIfNoCredits("HomeScreen"), nullptr);
    EXPECT_NE(f.ads().createNative("HomeScreen"), nullptr);  // the rule is the ...IfNoCredits calls'
}

TEST(VLAdsBanner, ABannerAskedForBeforeTheDocumentShowsWhenItArrives) {
    Facade f(kDocument);
    f.network(0).bannerAnswer = true;
    f.ads().showBannerIfNoCredits();
    // True although no network has been asked yet: it reflects the request, which is remembered
    // until the document brings a network.
    EXPECT_TRUE(f.ads().showingBanner());
    EXPECT_EQ(linesWith(*f.t, "Trying to display banner from unavailable network or no network enabled"), 1);
    f.answered();
    EXPECT_EQ(f.network(0).count("showBanner"), 1);
    f.ads().showBanner();  // while it shows: nothing
    EXPECT_EQ(f.network(0).count("showBanner"), 1);

    // A new position while it shows: hidden, then asked for again there.
    f.ads().setBannerPosition(160, 300);
    // One hide in total, with a show as the latest call, proves the order: hidden first, then
    // requested at the new position.
    EXPECT_EQ(f.network(0).calls.back(), "showBanner");
    EXPECT_EQ(f.network(0).count("hideBanner"), 1);
    EXPECT_EQ(f.t->get<vl::VLBanner>().y(), 300);

    // An interstitial request hides it, shown or not.
    (void)f.ads().showInterstitial("Nowhere");
    EXPECT_EQ(f.network(0).count("displayInterstitial"), 0);
    EXPECT_FALSE(f.ads().showingBanner());
    EXPECT_EQ(f.network(0).count("hideBanner"), 2);

    // Suspending hides it; resuming does not bring it back.
    f.ads().showBanner();
    f.t->runtime().dispatchEvent(engine::SystemEvent{"applicationSuspend"});
    f.t->runtime().dispatchEvent(engine::SystemEvent{"applicationResume"});
    f.t->runtime().advanceFrames(2);
    EXPECT_FALSE(f.ads().showingBanner());
    // The hide is the last call the network received, so no display was requested in the frames
    // after the resume.
    EXPECT_EQ(f.network(0).calls.back(), "hideBanner");
}

TEST(VLAdsRewarded, AnOfferReportsItsOutcomeAsAnEventHitThenToTheCaller) {
    Facade f(kDocument);
    f.answered();
    auto& video = f.network(0);
    EXPECT_TRUE(f.ads().getIncentivizedOfferTypesAvaible().empty());
    video.offerVideo();
    EXPECT_EQ(f.ads().getIncentivizedOfferTypesAvaible(), std::vector<std::string>{"kVLAdsIncentivizedInterstitialType"});
    EXPECT_EQ(vl::global(*f.t, "kVLAdsIncentivizedInterstitialType").asString(), "kVLAdsIncentivizedInterstitialType");

    struct Case {
        Value params;
        bool watched;
        const char* hit;
    };
    // Only a reward given as text reaches the hit. "50 coins" is reported as it stands, while
    // missing parameters and the number 50 both become Unknown.
    const std::vector<Case> cases = {
        {Value::record({{"reward", "50 coins"}}), true, "event VL-Ads Accepted and Watched Ad Reward : 50 coins -"},
        {Value(), false, "event VL-Ads Accepted and Skipped Ad Reward : Unknown -"},
        {Value::record({{"reward", 50}}), true, "event VL-Ads Accepted and Watched Ad Reward : Unknown -"},
    };
    std::vector<bool> heard;
    for (const auto& c : cases) {
        video.offerVideo();
        f.ads().showIncentivizedOffer([&heard](bool watched) { heard.push_back(watched); },
                                      std::string("kVLAdsIncentivizedInterstitialType"), c.params);
        video.finishVideo(c.watched);
        // The hit is checked before any further frame runs; the callback's answers are collected
        // over the rounds and compared after the loop.
        EXPECT_EQ(f.eventHits().back(), c.hit);
        f.t->runtime().advanceFrames(2);
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    // Another offer type: nothing, and never an answer.
    const int shows = video.count("showIncentivizedInterstitial");
    // The type must match the offered one. With "coins" the network is not asked and the callback
    // stays silent, so heard keeps its three answers from the loop.
    f.ads().showIncentivizedOffer([&heard](bool watched) { heard.push_back(watched); }, std::string("coins"));
    f.t->runtime().advanceFrames(5);
    EXPECT_EQ(video.count("showIncentivizedInterstitial"), shows);
    EXPECT_EQ(heard.size(), 3u);

    // Through the dynamic face: the facade's own errors; a raising callback goes no further.
    const Value face = vl::require(*f.t, vl::libModule(*f.t, vl::modules::VLAds));
    auto call = [&](const vl::Args& args) { return face.get("showIncentivizedOffer").call(args); };
    // EXPECT_THROW checks only the type of the exception, so the inner catch compares the message
    // and rethrows for the outer check.
    EXPECT_THROW(
        {
            try {
                call({Value(), Value("kVLAdsIncentivizedInterstitialType")});
            } catch (const vl::Error& e) {
                EXPECT_STREQ(e.what(), "VLAds :: Error :: showIncentivizedInterstitial requires a callback function");
                throw;
            }
        },
        vl::Error);
    const Value raising(vl::Function([](const vl::Args&) -> Value { throw vl::Error("the game's bug"); }));
    EXPECT_THROW(
        {
            try {
                // A callback without a type: the facade refuses the call before the callback could
                // run, so its own error arrives and not "the game's bug".
                call({raising});
            } catch (const vl::Error& e) {
                EXPECT_STREQ(e.what(), "VLAds :: Error must specify and incentivedOffer type");
                throw;
            }
        },
        vl::Error);
    int unhandled = 0;
    auto errors =
        f.t->runtime().addEventListener("unhandledError", [&unhandled](const Value&) { return ++unhandled, false; });
    video.offerVideo();
    call({raising, Value("kVLAdsIncentivizedInterstitialType")});
    // The callback's error does not reach the network that finished the video. It surfaces once as
    // an unhandledError event, and the hit is recorded regardless.
    EXPECT_NO_THROW(video.finishVideo(true));
    EXPECT_EQ(unhandled, 1);
    EXPECT_EQ(f.eventHits().back(), "event VL-Ads Accepted and Watched Ad Reward : Unknown -");
}

TEST(VLAdsDebug, DummyAdsOnlyWhenTheDocumentAndTheBuildBothSayDebug) {
    const std::string document = R"({"configs": {"debug": true}, "networks": [], "types": {}})";
    struct Case {
        // The last flag is the expected result. disableOnSimulator counts only on a simulator:
        // true, true, true gives no dummy ads, but true, false, true still gives them.
        bool buildDebug, simulator, disableOnSimulator, dummies;
    };
    for (const Case c : {Case{true, false, false, true}, Case{false, false, false, false},
                         Case{true, true, false, true}, Case{true, true, true, false}, Case{true, false, true, true}}) {
        // Prints the three inputs as digits, so 110 stands for a debug build on the simulator
        // without the switch.
        SCOPED_TRACE(std::to_string(c.buildDebug) + std::to_string(c.simulator) + std::to_string(c.disableOnSimulator));
        engine::AppOptions options = ads_testing::seeded(4);
        options.debug = c.buildDebug;
        options.simulator = c.simulator;
        Facade f(document, options);
        if (c.disableOnSimulator) {
            engine::App* app = &*f.t;
            // Changes the configuration table the facade will read. It has to happen before
            // answered(), which loads the facade and lets the document decide on dummy ads.
            const Value config = vl::require(*app, vl::configModule(*app, vl::modules::VLConfig::VLAdsConfig));
            config.set("disableDummyOnSimulator", true);
        }
        f.answered();
        EXPECT_EQ(linesWith(*f.t, "VLAds :: Warning ::  Using Dummy Ads !!!"), c.dummies ? 1 : 0);
        EXPECT_EQ(f.t->get<vl::VLBanner>().debugMode(), c.dummies);
        EXPECT_EQ(f.t->get<vl::VLInterstitial>().debugMode(), c.dummies);
        EXPECT_EQ(f.t->get<vl::VLIncentivizedInterstitial>().debugMode(), c.dummies);
    }
}

}  // namespace
#endif
