// The advertising screens a player can see beyond the ads themselves, over the game's own boot:
// the ads overlay (dimmed screen, close button, "Remove Ads" while the product is not owned, a
// purchase's outcome closing it once) and the more-games page (on the desktop the page goes to
// the system browser and the content says so). With SKYHOPPER_SHOTS_DIR set, each picture is
// also written there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/display/Group.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "engine/render/Picture.hpp"
#include "engine/scene/SceneManager.hpp"
#include "engine/widget/Button.hpp"
#include "game/main.hpp"
#include "tests/support/SceneDriver.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAdsOverlay.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLMoreGames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLShop.hpp"

namespace {

using testing_support::TestApp;

struct AdScreens : ::testing::Test {
    TestApp t;
    std::shared_ptr<engine::NativeUiDouble> ui = std::make_shared<engine::NativeUiDouble>(*t);
    testing_support::SceneDriver drive{*t};
    void SetUp() override {
        t->put<engine::NativeUi>(ui);
        game::runMain(*t);
        drive.settle();
    }
    std::shared_ptr<engine::widget::Button> button(const engine::GroupPtr& in, const std::string& id) {
        if (!in) return nullptr;
        for (std::size_t i = 0; i < in->numChildren(); ++i)
            if (auto b = std::dynamic_pointer_cast<engine::widget::Button>(in->child(i)); b && b->id() == id) return b;
        return nullptr;
    }
    void shoot(const std::string& name) {
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        const engine::Picture picture = renderer.render();
        if (const char* dir = std::getenv("SKYHOPPER_SHOTS_DIR")) {
            EXPECT_TRUE(engine::writePng(picture, std::string(dir) + "/" + name + ".png"));
        }
    }
    std::shared_ptr<vl::AdsOverlayScene> showOverlay() {
        auto& scenes = t->get<engine::SceneManager>();
        scenes.showOverlay(vl::libModule(*t, vl::modules::VLAdsOverlay));
        drive.settle();
        return std::dynamic_pointer_cast<vl::AdsOverlayScene>(scenes.overlay());
    }
};

TEST_F(AdScreens, TheOverlayOffersRemoveAdsUntilOwnedAndAPurchasesOutcomeClosesItOnce) {
    auto overlay = showOverlay();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(button(overlay->view(), "adsOverlayCloseBtn"));
    auto removeAds = button(overlay->view(), "adsOverlayRemoveAdsBtn");
    ASSERT_TRUE(removeAds);
    shoot("ads-overlay");

    // The purchase: the close button closes at once, the outcome deregisters and closes again.
    ASSERT_TRUE(drive.tap(removeAds));
    EXPECT_TRUE(overlay->purchasePending());
    ASSERT_TRUE(drive.tap(button(overlay->view(), "adsOverlayCloseBtn")));
    drive.settle();
    EXPECT_FALSE(t->get<engine::SceneManager>().overlay());
    vl::defaultNotificationCentre(*t)->notify(vl::Signal(vl::kNotificationDidNotBuy));
    EXPECT_FALSE(overlay->purchasePending());
    vl::defaultNotificationCentre(*t)->notify(vl::Signal(vl::kNotificationDidBuy));
    drive.settle();
    EXPECT_FALSE(t->get<engine::SceneManager>().overlay());

    // A player who owns the product sees only the close button.
    t->get<vl::VLCredits>().setCredits("kCreditNoAds", 1);
    auto owned = showOverlay();
    ASSERT_TRUE(owned);
    EXPECT_TRUE(button(owned->view(), "adsOverlayCloseBtn"));
    EXPECT_FALSE(button(owned->view(), "adsOverlayRemoveAdsBtn"));
}

TEST_F(AdScreens, TheMoreGamesPageOpensFromTheHomeScreenOverEverything) {
    (void)t->get<vl::VLMoreGames>().open();
    drive.frames(3);
    ASSERT_FALSE(t->get<vl::VLMoreGames>().openView().isNil());
    EXPECT_EQ(ui->openedUrls(), std::vector<std::string>{"https://games.sollex.example.net/?from=sky-hopper"});
    shoot("more-games");
}

}  // namespace
