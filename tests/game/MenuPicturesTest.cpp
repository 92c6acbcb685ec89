// What the player sees of the menus and the HUD, drawn headless and kept as golden pictures
// under tests/data/golden/: the home screen, the game-over screen, the shop's three tabs (a
// player with some coins, a second hero and a few upgrades; the coin shop just after a continue
// was bought, its shine spinning), the options, the tutorial overlay on its second page over
// the home screen, the credits, the HUD over the shaft's wall with the new-high-score popup
// up, and the pause overlay over it. Regenerate after an intended change with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='MenuPictures.*'
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/render/Picture.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Hud.hpp"
#include "game/main.hpp"
#include "tests/support/PictureCompare.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLProducts.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;

// A run's place on the screen: the shaft's stone wall, for the HUD to stand over.
class WallScene : public engine::Scene {
public:
    explicit WallScene(engine::App& app) : app_(app) {}
    void create(const engine::SceneEvent&) override {
        auto wall = vl::VLStyle::newTiledImage(
            app_, {.image = {.imageSheet = std::string(game::gameResourcesFolder) + "Game-sheet.png",
                             .sheetInfo = Value(std::string(game::modules::assets::ScreenGame::GameSheet.full())),
                             .name = "background_ingame"},
                   .width = 426, .height = 568, .horizontalTiles = 3, .verticalTiles = 4});
        wall->setPosition(160, 240);
        view()->insert(wall);
    }

private:
    engine::App& app_;
};

struct MenuPictures : ::testing::Test {
    TestApp t{engine::AppOptions{.seed = 7}};
    void SetUp() override {
        t->console().capture();
        t->modules().installFactory(std::string(game::gameScreenSceneFile),
                                    [](engine::App& app) { return Value(std::make_shared<WallScene>(app)); });
        game::runMain(*t);
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) t->runtime().runFrame(engine::Runtime::kFrameMs);
    }
    void settle() {
        auto& scenes = t->get<engine::SceneManager>();
        frames(1);
        for (int i = 0; i < 240 && (scenes.isTransitioning() || scenes.pendingCount() > 0); ++i) frames(1);
    }
    void expectGolden(const std::string& name) {
        engine::PictureRenderer renderer(*t);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        std::string message;
        EXPECT_TRUE(testing_support::matchesGolden(renderer.render(), name, 0.02, &message)) << message;
    }
};

TEST_F(MenuPictures, TheHomeScreen) {
    frames(240);  // the first cloud well on its way
    expectGolden("home-screen");
}

TEST_F(MenuPictures, TheGameOverScreen) {
    t->get<vl::VLCredits>().addCredits(std::string(game::kCreditCoins), 1873);
    t->get<engine::SceneManager>().gotoScene(
        std::string(game::gameOverScreenSceneFile),
        {.params = Value::record({{"totalScore", 1055}, {"highScore", 1210}, {"coins", 37}})});
    settle();
    frames(180);
    expectGolden("game-over-screen");
}

TEST_F(MenuPictures, TheShopsThreeTabs) {
    auto& credits = t->get<vl::VLCredits>();
    credits.setCredits(std::string(game::kCreditCoins), 1873);
    for (auto credit : {game::kCreditHero2, game::kCreditUpgradeMagnet1, game::kCreditUpgradeMagnet2,
                        game::kCreditUpgradeSmasher1, game::kCreditUpgradeShield1})
        credits.setCredits(std::string(credit), 100);
    auto& scenes = t->get<engine::SceneManager>();
    auto enter = [&](Value params) {
        scenes.gotoScene(std::string(game::homeScreenSceneFile));
        settle();
        scenes.gotoScene(std::string(game::tabShopScreenSceneFile), {.params = std::move(params)});
        settle();
        frames(180);
    };
    enter(Value());
    expectGolden("shop-characters");
    enter(Value::record({{"focusOnTab", 2}}));
    expectGolden("shop-upgrades");
    enter(Value::record({{"focusOnTab", 3}}));
    t->get<vl::VLShop>().buy(t->get<vl::VLProducts>().getProduct(std::string(game::kProductContinue)));
    frames(50);  // the shine grown and turning
    expectGolden("shop-coins");
}

TEST_F(MenuPictures, TheOptionsTheTutorialAndTheCredits) {
    auto& scenes = t->get<engine::SceneManager>();
    t->get<vl::VLAudio>().setEnableSfx(false);  // one switch shows OFF
    scenes.gotoScene(std::string(game::settingsScreenSceneFile));
    settle();
    frames(180);
    expectGolden("options-screen");

    scenes.gotoScene(std::string(game::homeScreenSceneFile));
    settle();
    scenes.showOverlay(std::string(game::tutorialScreenSceneFile), {.effect = "crossFade", .time = 400, .isModal = true});
    settle();
    t->get<engine::TouchInput>().touchBegan(3, 160, 240);
    t->get<engine::TouchInput>().touchEnded(3, 160, 240);
    frames(2);
    expectGolden("tutorial-overlay");

    scenes.gotoScene(std::string(game::creditsScreenSceneFile));
    settle();
    expectGolden("credits-screen");
}

TEST_F(MenuPictures, TheHudAndThePauseOverlayOverARun) {
    const Value config = vl::require(*t, vl::configModule(*t, vl::modules::VLConfig::VLHighScoresManagerConfig));
    vl::HighScoresManager(*t, config).addScoreToCategory(std::string(game::kHighScoreCategoryDistance), 1000);
    auto& scenes = t->get<engine::SceneManager>();
    scenes.gotoScene(std::string(game::gameScreenSceneFile));
    settle();
    auto hud = game::Hud::create(*t);
    scenes.currentScene()->view()->insert(hud);
    auto centre = vl::defaultNotificationCentre(*t);
    const double points = 10 * 35.04;
    centre->notify(std::string(game::kScoreChangedNotification), {std::floor(std::pow(points, 1.1)), points});
    centre->notify(std::string(game::kCoinsChangedNotification), {23});
    expectGolden("hud");

    hud->displayNewHighScoreAnimation();
    frames(14);  // grown, about to shake
    expectGolden("hud-new-high-score");

    scenes.showOverlay(std::string(game::pauseScreenSceneFile), {.effect = "crossFade", .time = 400, .isModal = true});
    settle();
    expectGolden("pause-overlay");
}

}  // namespace
