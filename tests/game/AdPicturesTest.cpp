// What the player sees of the dummy networks, drawn headless through the ads facade and the game's
// own screens, and kept as golden pictures under tests/data/golden/: the banner the home screen
// is asked for at its bottom centre (home-screen-banner), the game-over screen's interstitial
// (dummy-interstitial) and a rewarded video counting down over it (dummy-video).
// The ad server's document comes from the HTTP double on the virtual clock, so every run draws the
// same frames. Regenerate after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='AdPictures.*'
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/platform/HttpDouble.hpp"
#include "engine/render/Picture.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/main.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLAds/AdConstants.hpp"
#include "vllibrary/VLAds/VLBanner.hpp"
#include "vllibrary/VLAds/VLInterstitial.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLServiceAddresses.hpp"

namespace {

using testing_support::TestApp;

// The seed of the menu pictures, so the home screen behind matches theirs.
engine::AppOptions seeded() {
    engine::AppOptions options;
    options.seed = 7;
    return options;
}

const char* const kDocument = R"({
  "configs": {"interstitial": {"showAfterCalls": 0}},
  "networks": [
    {"name": "dummyBanner", "type": ["banner"], "enabled": true, "weight": 1},
    {"name": "dummyInterstitial", "type": ["interstitial"], "enabled": true, "weight": 1},
    {"name": "dummyIncentivizedInterstitial", "type": ["incentivizedInterstitial"], "enabled": true, "weight": 1}
  ],
  "types": {"interstitials": {"GameOverScreen": {"prob": 1, "initialLoadPriority": 0}}}
})";

struct AdPictures : ::testing::Test {
    TestApp t{seeded()};
    void SetUp() override {
        auto http = std::make_shared<engine::HttpDouble>(*t);
        http->route(t->get<vl::ServiceAddresses>().adServer + "/ads/skyhopper-ads-and.json",
                    engine::HttpDouble::Reply::ok(kDocument));
        t->put<engine::Http>(http);
        game::runMain(*t);
        t->runtime().advanceFrames(242);  // the home screen, as its golden picture shows it
        ASSERT_EQ(t->get<vl::VLAds>().download(), vl::VLAds::Download::Answered);
    }
    void expectGolden(const std::string& name) {
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), name, 0.02, &message)) << message;
    }
};

TEST_F(AdPictures, TheDummyBannerAtTheBottomOfTheHomeScreen) {
    auto& ads = t->get<vl::VLAds>();
    const vl::ScreenGeometry screen = vl::screenGeometry(*t);
    ads.setBannerAnchorPoint(vl::VLAds::bottomCenter);
    ads.setBannerPosition(screen.centerX, screen.screenBottom);
    ads.showBannerIfNoCredits();
    ASSERT_EQ(t->get<vl::VLBanner>().currentNetwork(), "dummyBanner");
    t->runtime().advanceFrames(1);
    expectGolden("home-screen-banner");
}

TEST_F(AdPictures, TheGameOverInterstitialAndARewardedVideo) {
    auto& scenes = t->get<engine::SceneManager>();
    scenes.gotoScene(std::string(game::gameOverScreenSceneFile));
    for (int i = 0; i < 120 && (scenes.isTransitioning() || scenes.pendingCount() > 0); ++i)
        t->runtime().advanceFrames(1);
    t->runtime().advanceFrames(1);
    ASSERT_TRUE(t->get<vl::VLInterstitial>().isOnScreen());
    expectGolden("dummy-interstitial");
    // Closed by its close button, as the player does.
    auto& touch = t->get<engine::TouchInput>();
    touch.touchBegan(1, 320 - 22, 22);
    touch.touchEnded(1, 320 - 22, 22);
    t->runtime().advanceFrames(2);
    ASSERT_FALSE(t->get<vl::VLInterstitial>().isOnScreen());

    auto& ads = t->get<vl::VLAds>();
    ASSERT_TRUE(ads.hasIncentivizedOfferAvailable());
    ads.showIncentivizedOffer([](bool) {}, std::string(vl::kVLAdsIncentivizedInterstitialType));
    t->runtime().advanceTime(2100);  // slid in, three seconds left
    expectGolden("dummy-video");
}

}  // namespace
