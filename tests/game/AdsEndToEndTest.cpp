// Advertising end to end: the game boots with its ad server on a loopback address, whose JSON
// document configures the dummy networks, and is played through its own screens. The home screen
// shows the banner it is asked for; a run's scene shows its banner at the bottom with the camera
// raised for it; game over asks for an interstitial, skipped the first time by the document's
// count and shown the second; a rewarded video watched to the end grants its reward. Documents
// that are no ad configuration (cut short, of the wrong types, nested too deep) leave the game
// without ads, and playing on works. HTTP answers come from a worker thread, so the tests run
// frames until the document has been processed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"
#include "game/Screens/ScreenHome/ScreenHome.hpp"
#include "game/main.hpp"
#include "tests/support/Loopback.hpp"
#include "tests/support/SceneDriver.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLAds/Modules/VLDummyBanner.hpp"
#include "vllibrary/VLAds/Modules/VLDummyInterstitial.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/VLBanner.hpp"
#include "vllibrary/VLAds/VLIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

#ifdef SKYHOPPER_HAVE_HTTPLIB
namespace {

using testing_support::TestApp;
using vl::Value;
namespace g = game;

// The dummy networks for every type; the game-over placement preloaded and shown from the second
// call of the app's life; the home placement never shown.
const char* const kDocument = R"({
  "configs": {"banner": {"cyclingPeriod": 30}, "interstitial": {"showAfterCalls": 1, "cutOffTimer": 0}},
  "networks": [
    {"name": "dummyBanner", "type": ["banner"], "enabled": true, "weight": 1},
    {"name": "dummyInterstitial", "type": ["interstitial"], "enabled": true, "weight": 1},
    {"name": "dummyIncentivizedInterstitial", "type": ["incentivizedInterstitial"], "enabled": true, "weight": 1,
     "networkParams": {"downloadDelay": 1000}}
  ],
  "types": {"interstitials": {"GameOverScreen": {"prob": 1, "initialLoadPriority": 0}, "HomeScreen": {"prob": 0}}}
})";

struct Played {
    explicit Played(std::string document) {
        server.answer(200, std::move(document));
        t->console().capture();
        t->get<vl::ServiceAddresses>().adServer = server.url("");
        g::runMain(*t);
        EXPECT_TRUE(testing_support::runFramesUntil(
            *t, [this] { return ads().download() == vl::VLAds::Download::Answered; }, 100000));
        settle();
    }
    testing_support::DocumentServer server{"/ads/skyhopper-ads-and.json"};
    TestApp t;
    testing_support::SceneDriver drive{*t};

    vl::VLAds& ads() { return t->get<vl::VLAds>(); }
    void frames(int n) { drive.frames(n); }
    void settle() { drive.settle(); }
    template <class S>
    std::shared_ptr<S> current() {
        return drive.current<S>();
    }
    void backKey() {
        t->get<engine::KeyInput>().queue("back", engine::KeyPhase::Down);
        t->get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
        frames(1);
    }
    // The run of the scene on screen, started and lost at once; then the game-over screen.
    void loseTheRun() {
        auto scene = current<g::ScreenGame>();
        ASSERT_TRUE(scene);
        t->get<vl::VLCredits>().setCredits(std::string(g::kCreditContinue), 0);
        drive.tapAt(160, 309);  // the start box
        frames(5);
        scene->game()->finish();
        frames(80);  // 1250 ms to the game-over notification
        settle();
        ASSERT_TRUE(current<g::ScreenGameOver>());
    }
    std::shared_ptr<vl::DummyBanner> dummyBanner() {
        return std::dynamic_pointer_cast<vl::DummyBanner>(t->get<vl::NetworkLoader>().getInstance("dummyBanner"));
    }
    int linesWith(std::string_view needle) {
        int n = 0;
        for (const auto& l : t->console().lines()) n += l.find(needle) != std::string::npos;
        return n;
    }
};

TEST(AdsEndToEnd, TheServedDocumentConfiguresDummyNetworksThatTheScreensShow) {
    Played p(kDocument);
    EXPECT_EQ(p.t->get<vl::VLBanner>().loadedNetworks(), std::vector<std::string>{"dummyBanner"});
    ASSERT_TRUE(p.current<g::ScreenHome>());
    const vl::ScreenGeometry screen = vl::screenGeometry(*p.t);

    // The home screen shows the banner it is asked for, at the bottom of the visible screen.
    auto& ads = p.ads();
    ads.setBannerAnchorPoint(vl::VLAds::bottomCenter);
    ads.setBannerPosition(screen.centerX, screen.screenBottom);
    ads.showBannerIfNoCredits();
    ASSERT_TRUE(p.dummyBanner() && p.dummyBanner()->banner());
    const engine::Bounds home = p.dummyBanner()->banner()->contentBounds();
    EXPECT_NEAR(home.yMax, screen.screenBottom, 0.5);
    EXPECT_NEAR((home.xMin + home.xMax) / 2, screen.centerX, 0.5);
    ads.hideBanner();
    EXPECT_FALSE(p.dummyBanner()->banner());

    // The first play goes into a run, whose scene shows the banner and raises its camera's floor.
    ASSERT_TRUE(p.drive.tap(p.current<g::ScreenHome>()->button("btPlay")));
    p.settle();
    auto run = p.current<g::ScreenGame>();
    ASSERT_TRUE(run);
    ASSERT_TRUE(p.dummyBanner()->banner());
    EXPECT_TRUE(p.dummyBanner()->banner()->isVisible());
    EXPECT_NEAR(p.dummyBanner()->banner()->contentBounds().yMax, screen.screenBottom, 0.5);
    EXPECT_EQ(run->game()->configuration().adsOffset, -50);

    // Game over: the banner goes with the run; the first request of the app's life is skipped.
    p.loseTheRun();
    EXPECT_FALSE(p.dummyBanner()->banner());
    EXPECT_EQ(p.linesWith("VLAds :: WARNING :: Still skipping calls"), 1);
    p.frames(180);
    EXPECT_FALSE(p.t->get<vl::VLInterstitial>().isOnScreen());

    // Home (its placement never shows), then a second run: its game over shows the interstitial.
    p.backKey();
    p.settle();
    ASSERT_TRUE(p.current<g::ScreenHome>());
    EXPECT_EQ(p.t->get<vl::VLInterstitial>().interstitialInfo().showCount, 2);
    p.drive.scenes().gotoScene(std::string(g::gameScreenSceneFile));  // as the shop's play does
    p.settle();
    p.loseTheRun();
    p.frames(2);
    auto& interstitials = p.t->get<vl::VLInterstitial>();
    ASSERT_TRUE(interstitials.isOnScreen());
    EXPECT_EQ(interstitials.isOnScreen()->name(), "dummyInterstitial");
    EXPECT_EQ(interstitials.interstitialInfo().impressionTotal, 1);
    p.drive.tapAt(320 - 22, 22);  // its close button
    EXPECT_FALSE(interstitials.isOnScreen());
    EXPECT_TRUE(p.current<g::ScreenGameOver>());

    // A rewarded video, watched to the end, grants its reward.
    ASSERT_TRUE(ads.hasIncentivizedOfferAvailable());
    auto& credits = p.t->get<vl::VLCredits>();
    const double before = credits.getCredits(std::string(g::kCreditContinue));
    ads.showIncentivizedOffer(
        [&credits](bool watched) {
            if (watched) credits.addCredits(std::string(g::kCreditContinue), 1);
        },
        std::string(vl::kVLAdsIncentivizedInterstitialType), Value::record({{"reward", "1 continue"}}));
    EXPECT_TRUE(p.t->get<vl::VLIncentivizedInterstitial>().isOnScreen());
    p.frames(60 * 6);  // the five-second count-down
    p.backKey();
    p.frames(2);
    EXPECT_EQ(credits.getCredits(std::string(g::kCreditContinue)), before + 1);
    EXPECT_TRUE(p.current<g::ScreenGameOver>());
}

TEST(AdsEndToEnd, DocumentsThatAreNoAdConfigurationLeaveTheGameWithoutAds) {
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    struct Case {
        const char* what;
        std::string document;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"cut short", std::string(kDocument).substr(0, 200), "Ad info response contained invalid json"},
        {"of the wrong types", R"({"networks": {"dummyBanner": {"type": ["banner"]}}, "types": []})",
         "Ad info response is no ad configuration: \"networks\" is not an array"},
        {"nested too deep", R"({"networks": )" + deep + R"(, "types": {}})", "Ad info response contained invalid json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Played p(c.document);
        EXPECT_EQ(p.linesWith(c.line), 1);
        EXPECT_TRUE(p.t->get<vl::VLBanner>().loadedNetworks().empty());
        ASSERT_TRUE(p.drive.tap(p.current<g::ScreenHome>()->button("btPlay")));
        p.settle();
        ASSERT_TRUE(p.current<g::ScreenGame>());
        EXPECT_FALSE(p.dummyBanner()->banner());
        p.loseTheRun();
        p.frames(180);
        EXPECT_FALSE(p.t->get<vl::VLInterstitial>().isOnScreen());
        EXPECT_FALSE(p.ads().hasIncentivizedOfferAvailable());
    }
}

// Every adapter of the registry, configured as a real document would, on a desktop where no
// network's native module or plug-in exists.
const char* const kEveryAdapter = R"({
  "configs": {"interstitial": {"showAfterCalls": 0, "cutOffTimer": 0}},
  "networks": [
    {"name": "adx", "type": ["banner", "interstitial"], "enabled": true, "weight": 1,
     "networkParams": {"bannerId": "b", "interstitialId": "i"}},
    {"name": "adx-2", "type": ["banner"], "enabled": true, "weight": 1, "networkParams": {"bannerId": "b2"}},
    {"name": "amazon", "type": ["banner"], "enabled": true, "weight": 1, "networkParams": {"appId": "a"}},
    {"name": "inmobi", "type": ["banner", "interstitial"], "enabled": true, "weight": 1, "networkParams": {"appId": "a"}},
    {"name": "startapp", "type": ["banner", "interstitial"], "enabled": true, "weight": 1,
     "networkParams": {"devId": "d", "appId": "a"}},
    {"name": "vmax", "type": ["banner", "interstitial"], "enabled": true, "weight": 1, "networkParams": {"bannerId": "b"}},
    {"name": "mobilecore", "type": ["interstitial"], "enabled": true, "weight": 1},
    {"name": "adcolony", "type": ["interstitial", "incentivizedInterstitial"], "enabled": true, "weight": 1,
     "incentivizedInterstitialSimulateAutoCache": true, "networkParams": {"appId": "a", "interstitialZoneID": "z1"}},
    {"name": "applovin", "type": ["interstitial", "incentivizedInterstitial"], "enabled": true, "weight": 1},
    {"name": "mopub", "type": ["banner", "interstitial", "incentivizedInterstitial"], "enabled": true, "weight": 1,
     "networkParams": {"phoneBannerId": "pb", "phoneInterstitialId": "pi"}},
    {"name": "supersonic", "type": ["interstitial", "incentivizedInterstitial"], "enabled": true, "weight": 1,
     "networkParams": {"appKey": "k"}},
    {"name": "chartboost", "type": ["interstitial", "incentivizedInterstitial", "moreGames"], "enabled": true,
     "weight": 1, "moreGamesWeight": 1, "networkParams": {"appId": "a", "appSignature": "s"}},
    {"name": "vungle", "type": ["interstitial", "incentivizedInterstitial"], "enabled": true, "weight": 1,
     "networkParams": {"appId": "a"}},
    {"name": "leadbolt", "type": ["interstitial"], "enabled": true, "weight": 1, "networkParams": {"apiKey": "k"}},
    {"name": "pubnative", "type": ["native"], "enabled": true, "weight": 1,
     "networkParams": {"app_token": "t", "screens": {"HomeScreen": {"icon_size": {"width": 40, "height": 40}}}}}
  ],
  "types": {"interstitials": {"GameOverScreen": {"prob": 1, "initialLoadPriority": 0}},
            "native": {"HomeScreen": {}}}
})";

TEST(AdsEndToEnd, EveryAdapterConfiguredWithEveryNativeAbsentStartsAndPlaysClean) {
    Played p(kEveryAdapter);
    ASSERT_TRUE(p.current<g::ScreenHome>());
    // Each absent native is said once, when its adapter is first made.
    for (const char* native : {"VLNAdXFactory", "VLNAmazonAds", "VLNInMobi", "VLNStartApp", "VLNVmax", "VLNMobileCore",
                               "VLNAdcolony", "VLNAppLovin", "VLNMoPub", "VLNChartboost", "VLNVungle", "plugin.leadbolt"})
        EXPECT_EQ(p.linesWith(std::string("Sollex Enterprise: ") + native + " missing."), 1) << native;
    // Only the network that needs no native serves: the native ads' PubNative.
    EXPECT_TRUE(p.t->get<vl::VLBanner>().loadedNetworks().empty());
    EXPECT_FALSE(p.ads().hasMoreGamesNetwork());
    ASSERT_TRUE(p.drive.tap(p.current<g::ScreenHome>()->button("btPlay")));
    p.settle();
    p.loseTheRun();
    p.frames(300);
    EXPECT_FALSE(p.t->get<vl::VLInterstitial>().isOnScreen());
    EXPECT_FALSE(p.ads().hasIncentivizedOfferAvailable());
    // (The crash reporter's own count key, "unhandledErrorsThisRun", is no error.)
    EXPECT_EQ(p.linesWith("unhandledError") - p.linesWith("unhandledErrorsThisRun"), 0);
    EXPECT_EQ(p.linesWith("ERROR"), 0);
    EXPECT_EQ(p.linesWith("has no such operation"), 0);
}

}  // namespace
#endif
