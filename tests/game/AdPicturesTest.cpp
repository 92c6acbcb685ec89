// What the player sees of the dummy networks, drawn headless over the game's home screen and kept
// as golden pictures under tests/data/golden/: the banner rotation configured with the dummy
// banner at the bottom centre (home-screen-banner), the dummy interstitial of the game-over
// placement (dummy-interstitial) and the dummy rewarded video counting down (dummy-video).
// Regenerate after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='AdPictures.*'
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/render/Picture.hpp"
#include "game/main.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAds/Modules/VLDummyIncentivizedInterstitial.hpp"
#include "vllibrary/VLAds/Modules/VLDummyInterstitial.hpp"
#include "vllibrary/VLAds/NetworkLoader.hpp"
#include "vllibrary/VLAds/VLBanner.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace {

using testing_support::TestApp;

// The seed of the menu pictures, so the home screen behind matches theirs.
engine::AppOptions seeded() {
    engine::AppOptions options;
    options.seed = 7;
    return options;
}

struct AdPictures : ::testing::Test {
    TestApp t{seeded()};
    void SetUp() override {
        game::runMain(*t);
        t->runtime().advanceFrames(242);  // the home screen, as its golden picture shows it
    }
    vl::NetworkEntry dummy(const std::string& name, const std::string& type) {
        vl::NetworkEntry e;
        e.name = name;
        e.type = {type};
        e.enabled = true;
        e.weight = 1;
        return e;
    }
    void expectGolden(const std::string& name) {
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), name, 0.02, &message)) << message;
    }
};

TEST_F(AdPictures, TheDummyBannerAtTheBottomOfTheHomeScreen) {
    auto& banner = t->get<vl::VLBanner>();
    banner.addNetwork(dummy("dummyBanner", "banner"));
    const vl::ScreenGeometry screen = vl::screenGeometry(*t);
    banner.setBannerPosition(screen.centerX, screen.screenBottom);
    banner.setAnchorPoint(vl::BannerAnchor{0.5, 1});
    banner.showBanner();
    ASSERT_EQ(banner.currentNetwork(), "dummyBanner");
    t->runtime().advanceFrames(1);
    expectGolden("home-screen-banner");
}

TEST_F(AdPictures, TheDummyInterstitialAndTheDummyVideo) {
    auto& loader = t->get<vl::NetworkLoader>();
    auto interstitial =
        loader.initializeNetwork(dummy("dummyInterstitial", "interstitial"), vl::AdType::Interstitial, {});
    ASSERT_TRUE(interstitial);
    vl::AdObjectPtr ad;
    interstitial->prepareInterstitial("GameOverScreen", [&](bool, const vl::AdObjectPtr& a) { ad = a; });
    t->runtime().advanceTime(2600);
    ASSERT_TRUE(ad);
    interstitial->displayInterstitial(ad, "GameOverScreen");
    t->runtime().advanceFrames(1);
    expectGolden("dummy-interstitial");
    std::dynamic_pointer_cast<vl::DummyInterstitialView>(ad->view)->close();

    auto video = loader.initializeNetwork(dummy("dummyIncentivizedInterstitial", "incentivizedInterstitial"),
                                          vl::AdType::IncentivizedInterstitial, {});
    ASSERT_TRUE(video);
    vl::AdObjectPtr clip;
    video->prepareIncentivizedInterstitial([&](bool, const vl::AdObjectPtr& a) { clip = a; });
    t->runtime().advanceTime(2000);
    ASSERT_TRUE(clip);
    video->showIncentivizedInterstitial(clip, {});
    t->runtime().advanceTime(2100);  // slid in, three seconds left
    expectGolden("dummy-video");
}

}  // namespace
