#pragma once
// The scripted run the run tests, the pictures and the benchmark share: the game booted
// headless with a fixed seed straight into the game scene (as --scene does), then one script of
// input per frame: the start button touched, the device tilted on a schedule. It records the
// run's state changes (with the frame each came in), the continue button's labels, the
// game-over notification with its frame and the game-over screen's params.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/main.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLNotification.hpp"

namespace scripted_run {

struct Change {
    std::uint64_t frame;
    std::string state;
};

// The least a scene the run leaves for must be: it keeps the params it was entered with.
class Recorder : public engine::Scene {
public:
    void show(const engine::SceneEvent& e) override {
        if (e.phase == "did") params = e.params;
    }
    vl::Value params;
};

class ScriptedRun {
public:
    static constexpr std::uint64_t kSeed = 20261227;
    static constexpr std::uint64_t kStartFrame = 30;           // the start button is touched
    static constexpr std::uint64_t kMaxFrames = 60 * 60 * 4;  // four minutes at most

    ScriptedRun() {
        engine::AppOptions options;
        options.headless = true;
        options.seed = kSeed;
        options.dataDir = dir_.file("data");
        app_ = std::make_unique<engine::App>(options);
        app_->console().capture();
        auto recorder = [](std::shared_ptr<Recorder> r) {
            return [r](engine::App&) { return vl::Value(std::static_pointer_cast<vl::Object>(r)); };
        };
        app_->modules().installFactory(std::string(game::gameOverScreenSceneFile), recorder(gameOver_));
        app_->modules().installFactory(std::string(game::tabShopScreenSceneFile), recorder(shop_));
        app_->get<game::FirstScene>().name = std::string(game::gameScreenSceneFile);
        game::boot(*app_);
        app_->get<engine::Accelerometer>().start();
        heard_ = vl::defaultNotificationCentre(*app_)->registerCallback(
            std::string(game::kGameOverNotification), vl::Value(vl::Function([this](const vl::Args& args) {
                gameOverPayloads.push_back(args);
                gameOverFrame = app_->runtime().frameCount();
                return vl::Value();
            })));
        app_->runtime().advanceFrames(1);
        auto scene = std::dynamic_pointer_cast<game::ScreenGame>(app_->get<engine::SceneManager>().currentScene());
        if (scene) game_ = scene->game();
        record();
    }

    engine::App& app() { return *app_; }
    const std::shared_ptr<game::Game>& game() const { return game_; }

    // The input of the frame after `frame`.
    void script(std::uint64_t frame) {
        auto& touch = app_->get<engine::TouchInput>();
        if (frame == kStartFrame) touch.touchBegan(1, 160, 309);
        if (frame == kStartFrame + 1) touch.touchEnded(1, 160, 309);
        // Tilts after the start: right, level, left, level, each for a second and a half.
        static const double kTilts[] = {0.4, 0, -0.4, 0};
        if (frame > kStartFrame && frame % 90 == 0) app_->get<engine::Accelerometer>().setTiltTarget(kTilts[(frame / 90) % 4]);
    }

    // Runs the script until the game-over screen is entered (or `until`).
    void play(std::uint64_t until = kMaxFrames) {
        while (app_->runtime().frameCount() < until && !gameOver_->params.isTable()) step();
        gameOverParams = gameOver_->params;
    }

    // One frame: the script's input, the frame, the record.
    void step() {
        script(app_->runtime().frameCount());
        app_->runtime().advanceFrames(1);
        record();
    }

    std::vector<Change> changes;
    std::vector<std::string> continueLabels;
    std::vector<vl::Args> gameOverPayloads;
    std::uint64_t gameOverFrame = 0;
    vl::Value gameOverParams;
    int finalScore = 0, finalCoins = 0, platformsPassed = 0;

private:
    void record() {
        if (!game_) return;
        const std::uint64_t frame = app_->runtime().frameCount();
        if (changes.empty() || changes.back().state != game_->state()) changes.push_back({frame, game_->state()});
        const auto& button = game_->continueButton();
        // From its first showing on: the last label ("0") goes with the offer in one frame.
        if ((button->isVisible() || !continueLabels.empty()) &&
            (continueLabels.empty() || continueLabels.back() != button->getLabel()))
            continueLabels.push_back(button->getLabel());
        if (game_->state() == game::kGameStateEnded && changes.back().frame == frame) {
            finalScore = game_->score();
            finalCoins = game_->coins();
            platformsPassed = static_cast<int>(game_->platformPoints() / game_->pointsPerPlatform() + 0.5);
        }
    }

    testing_support::TempDir dir_;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<Recorder> gameOver_ = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> shop_ = std::make_shared<Recorder>();
    std::shared_ptr<game::Game> game_;
    engine::ScopedConnection heard_;
};

}  // namespace scripted_run
