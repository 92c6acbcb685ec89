#pragma once
// CoinsRainStage (module "Screens.ScreenGame.CoinsRainStage"): the coin-rain power-up's spawner.
// A stage over the run's camera group, driven by its own 300 ms timer
// ("kCoinsRainStageUpdateTimer") rather than the run's tick: `startSpawning(n)` queues n coins on
// a spawn line (the camera group's y of the content origin at that moment), the i-th released at
// the (i + 1)-th update after the call, at a random x over the screen's width, falling slowly
// (gravity scale 0.05, start velocity 200 units per second down).
//
// A spawn line that lies below the screen's top when a coin is due (the camera went back down,
// as at a restart) is lifted to the screen's top, so a rain queued before a restart falls into
// view rather than waiting far below the screen. Coins are ordinary Items let go with gravity.
// The module binds `new(group)` and the stage's operations.
#include <memory>

#include "engine/Value.hpp"
#include "vllibrary/VLStage.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace game {

class Item;

class CoinsRainStage : public vl::Object, public vl::TimerControls {
public:
    static constexpr double kUpdateDelay = 300;
    static constexpr double kGravityScale = 0.05;
    static constexpr double kStartVelocity = 200;
    static constexpr const char* kTimerId = "kCoinsRainStageUpdateTimer";

    // `new`: currentTick 0, no timer yet.
    static std::shared_ptr<CoinsRainStage> create(engine::App& app, std::shared_ptr<engine::Group> group);
    CoinsRainStage(engine::App& app, std::shared_ptr<engine::Group> group);
    std::string typeName() const override { return "CoinsRainStage"; }
    VL_BOUND(CoinsRainStage);

    // One update, which starts the 300 ms loop.
    void init() { update(); }
    void update();
    void keepUpdating();
    void startSpawning(int coinsToSpawn);
    void pause();
    void resume();
    void stop();
    void finish();

    const std::shared_ptr<vl::VLStage>& super() const { return stage_; }
    double currentTick() const { return currentTick_; }

private:
    // The coin of a rain record: an ordinary coin at a random x on the record's line, let go.
    vl::Value newCoin(const vl::Value& record);
    void pauseCoins();
    void resumeCoins();
    engine::App& app_;
    std::shared_ptr<vl::VLStage> stage_;
    double currentTick_ = 0;
};

// The module: `new(group)`.
class CoinsRainStageModule : public vl::ModuleObject {
public:
    explicit CoinsRainStageModule(engine::App& app) : vl::ModuleObject(app) {}
    std::string typeName() const override { return "CoinsRainStage"; }
    VL_BOUND(CoinsRainStageModule);
};

}  // namespace game
