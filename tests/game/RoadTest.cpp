// The road of a run through the real scenes, headless and by touches only: the game starts on
// home, the first PLAY enters a run, the run ends on the game-over screen with its params,
// HOME goes home, where PLAY now leads to the shop, whose PLAY starts the next run; the pause
// overlay's EXIT leaves a run for the shop.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/input/KeyInput.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"
#include "game/Screens/ScreenHome/ScreenHome.hpp"
#include "game/Screens/ScreenPause/ScreenPause.hpp"
#include "game/Screens/ScreenShop/ScreenTabShop.hpp"
#include "tests/game/BootedGame.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"

namespace {

struct Road : game_testing::BootedGame {
    // The start button, then nothing: the hero rides the platforms up until it is carried out
    // of the top (each continue offer left to run out).
    std::shared_ptr<game::ScreenGameOver> playUntilGameOver() {
        EXPECT_TRUE(current<game::ScreenGame>());
        tapAt(160, 329);
        for (int i = 0; i < 60 * 60 * 4 && !current<game::ScreenGameOver>(); ++i) frames(1);
        settle();
        return current<game::ScreenGameOver>();
    }
};

TEST_F(Road, HomeRunGameOverHomeShopAndTheNextRun) {
    auto home = current<game::ScreenHome>();
    ASSERT_TRUE(home) << "the game opens on home";
    tap(home->button("btPlay"));
    ASSERT_TRUE(current<game::ScreenGame>()) << "the first play goes straight into a run";

    const double coinsBefore = app->get<vl::VLCredits>().getCredits(std::string(game::kCreditCoins));
    auto over = playUntilGameOver();
    ASSERT_TRUE(over) << "the run ends on the game-over screen";
    EXPECT_GE(over->params().totalScore, 0);
    EXPECT_LT(over->params().totalScore, 2444401) << "the run's own score, not the default";
    EXPECT_GE(over->params().highScore, over->params().totalScore);
    EXPECT_EQ(app->get<vl::VLCredits>().getCredits(std::string(game::kCreditCoins)), coinsBefore + over->params().coins);

    tap(over->button("btMenu"));
    home = current<game::ScreenHome>();
    ASSERT_TRUE(home);
    tap(home->button("btPlay"));
    auto shop = current<game::ScreenTabShop>();
    ASSERT_TRUE(shop) << "after the first run PLAY leads to the shop";
    tap(shop->button("btPlay"));
    ASSERT_TRUE(current<game::ScreenGame>());

    // Pause, then EXIT: the shop.
    tapAt(160, 26);
    settle();
    auto pause = std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
    ASSERT_TRUE(pause) << "the HUD's pause button shows the pause overlay";
    tap(pause->button("btBack"));
    settle();
    EXPECT_TRUE(current<game::ScreenTabShop>());
    EXPECT_FALSE(scenes().overlay());
    // Home and the shop each ask for the menu music the screen before them started: no failure.
    EXPECT_FALSE(app->console().contains("Failed on"));
}

TEST_F(Road, AfterContinueTheBackKeyPausesTheRunAgain) {
    tap(current<game::ScreenHome>()->button("btPlay"));
    tapAt(160, 329);
    frames(30);
    auto backKey = [&] {
        app->get<engine::KeyInput>().queue("back", engine::KeyPhase::Down);
        app->get<engine::KeyInput>().queue("back", engine::KeyPhase::Up);
        settle();
        return std::dynamic_pointer_cast<game::ScreenPause>(scenes().overlay());
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto pause = backKey();
        ASSERT_TRUE(pause) << "Escape pauses the run";
        tap(pause->button("btResume"));
        settle();
        EXPECT_FALSE(scenes().overlay());
        EXPECT_TRUE(current<game::ScreenGame>());
    }
}

TEST_F(Road, RetryFromGameOverOpensTheShopOnTheUpgradesTab) {
    tap(current<game::ScreenHome>()->button("btPlay"));
    auto over = playUntilGameOver();
    ASSERT_TRUE(over);
    tap(over->button("btNext"));
    auto shop = current<game::ScreenTabShop>();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->tab(), 2);
    // The game-over screen started the menu music; the shop's request for it is no failure.
    EXPECT_FALSE(app->console().contains("Failed on"));
}

}  // namespace
