// The game scene and its run controller, booted as the program does with --scene: the run's
// states, the continue offer, game over with its notification and scene change, pause, resume,
// restart and exit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/main.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using testing_support::TestApp;
using vl::Value;
namespace g = game;

// The least a scene the run leaves for must be: it records the params it was entered with.
class Recorder : public engine::Scene {
public:
    void show(const engine::SceneEvent& e) override {
        if (e.phase == "did") entries.push_back(e.params);
    }
    std::vector<Value> entries;
};

struct GameScene : ::testing::Test {
    TestApp t{[] {
        engine::AppOptions o;
        o.seed = 7;
        return o;
    }()};
    std::shared_ptr<Recorder> gameOver = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> shop = std::make_shared<Recorder>();
    std::vector<std::string> posted;  // the run's notifications, in order
    std::vector<engine::ScopedConnection> heard;

    void SetUp() override {
        t->console().capture(true);
        auto recorder = [](std::shared_ptr<Recorder> r) {
            return [r](engine::App&) { return Value(std::static_pointer_cast<vl::Object>(r)); };
        };
        t->modules().installFactory(std::string(g::gameOverScreenSceneFile), recorder(gameOver));
        t->modules().installFactory(std::string(g::tabShopScreenSceneFile), recorder(shop));
        t->get<g::FirstScene>().name = std::string(g::gameScreenSceneFile);
        g::boot(*t);
        auto centre = vl::defaultNotificationCentre(*t);
        for (auto name : {g::kContinueNotification, g::kGameOverNotification, g::kPauseNotification,
                          g::kResumeNotification, g::kRestartNotification}) {
            const std::string n(name);
            heard.emplace_back(centre->registerCallback(n, Value(vl::Function([this, n](const vl::Args&) {
                posted.push_back(n);
                return Value();
            }))));
        }
        frames(2);
    }
    void frames(int n) { t->runtime().advanceFrames(static_cast<std::uint64_t>(n)); }
    std::shared_ptr<g::ScreenGame> scene() {
        return std::dynamic_pointer_cast<g::ScreenGame>(t->get<engine::SceneManager>().currentScene());
    }
    g::Game& game() { return *scene()->game(); }
    void post(std::string_view name) { vl::defaultNotificationCentre(*t)->notify(std::string(name)); }
    double continues() { return t->get<vl::VLCredits>().getCredits(std::string(g::kCreditContinue)); }
};

TEST_F(GameScene, TheSceneOptionEntersARunInItsInitialState) {
    ASSERT_TRUE(scene());
    EXPECT_EQ(t->get<engine::SceneManager>().currentSceneName(), g::gameScreenSceneFile);
    EXPECT_EQ(game().state(), g::kGameStateInitial);
    ASSERT_TRUE(game().gameStartOverlay());
    EXPECT_TRUE(game().gameStartOverlay()->isVisible());
    EXPECT_FALSE(game().continueButton()->isVisible());
    EXPECT_EQ(t->get<vl::VLSettingsFile>().read("firstPlay"), Value(false));
    // The chronometer ticks already in Initial.
    const int ticks = game().chronometer()->tickCount();
    frames(3);
    EXPECT_EQ(game().chronometer()->tickCount(), ticks + 3);
}

TEST_F(GameScene, AnUnknownSceneStopsTheStartUp) {
    TestApp other;
    other->get<g::FirstScene>().name = "Screens.ScreenNowhere.ScreenNowhere";
    EXPECT_EQ(testing_support::errorOf([&] { g::boot(*other); }),
              "no scene named Screens.ScreenNowhere.ScreenNowhere in this build");
}

TEST_F(GameScene, TheStartButtonStartsTheRunAndTheBoxMakesWayForTheHint) {
    game().startButton()->release();
    EXPECT_EQ(game().state(), g::kGameStateStarted);
    frames(19);
    EXPECT_TRUE(game().gameStartOverlay());
    frames(2);
    EXPECT_FALSE(game().gameStartOverlay());
    ASSERT_TRUE(game().controlTutorialImage());
    EXPECT_TRUE(game().controlTutorialImage()->isVisible());
    // 2500 ms, then 1000 ms to transparent, then hidden.
    frames(60 * 3 + 31);
    EXPECT_FALSE(game().controlTutorialImage()->isVisible());
}

}  // namespace
