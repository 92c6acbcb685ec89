#pragma once
// Block (module "Screens.ScreenGame.Block"): the obstacles that stand on platforms: the rock
// (kObstacleTypeBobcat, solid ground), the snake (kObstacleTypeSnake, rolling to and fro inside
// its platform's largest section) and the spikes (kObstacleTypeSpikes, a spear that stabs three
// times on its timer and then stays retracted). Each is a display group with its sprite, a
// dynamic body, hidden effects, its own named timers and a state machine; the run decides what
// a touch means (by `bodyId` kBodyBlock) and sends kObstacleInputExplode under the smasher.
//
// Obstacles are recycled: one pool of three per type, belonging to the module (BlockModule, an
// App slot). A pooled obstacle is hidden, paused, inactive and asleep, and comes back shown,
// switched on, resumed and reset.
//
// The spikes cycle on the named timer kObstacleSpikesTimer and switch their body on plain 0 ms
// timers, three stabs per life (`cyclesCount`); the snake's task "handleMovement" (startTask:
// now, then re-armed after each call unless the task stopped or restarted itself) turns it
// inside its platform's largest section (ObstaclePlatform, which the platform implements; held
// weakly in `platform`) or at the screen's edges. An explosion plays the smoke, removes the body
// and calls back after the smoke's first pass.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "vllibrary/VLCache.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLTimer.hpp"

namespace engine {
class App;
}

namespace game {

inline constexpr std::string_view kObstacleStateIdle = "kObstacleStateIdle";
inline constexpr std::string_view kObstacleStateExplode = "kObstacleStateExplode";
inline constexpr std::string_view kObstacleStateRollLeft = "kObstacleStateRollLeft";
inline constexpr std::string_view kObstacleStateRollRight = "kObstacleStateRollRight";
inline constexpr std::string_view kObstacleStateMenacing = "kObstacleStateMenacing";
inline constexpr std::string_view kObstacleStateStab = "kObstacleStateStab";
inline constexpr std::string_view kObstacleStateUp = "kObstacleStateUp";
inline constexpr std::string_view kObstacleStateRetracting = "kObstacleStateRetracting";
inline constexpr std::string_view kObstacleInputRestore = "kObstacleInputRestore";
inline constexpr std::string_view kObstacleInputExplode = "kObstacleInputExplode";
inline constexpr std::string_view kObstacleInputRollLeft = "kObstacleInputRollLeft";
inline constexpr std::string_view kObstacleInputRollRight = "kObstacleInputRollRight";
inline constexpr std::string_view kObstacleInputMenace = "kObstacleInputMenace";
inline constexpr std::string_view kObstacleInputStab = "kObstacleInputStab";
inline constexpr std::string_view kObstacleInputUp = "kObstacleInputUp";
inline constexpr std::string_view kObstacleInputRetract = "kObstacleInputRetract";
inline constexpr std::string_view kObstacleSpikesTimer = "kObstacleSpikesTimer";
// The snake's movement task.
inline constexpr std::string_view kObstacleMovementTask = "handleMovement";

// One type's fixed data.
struct BlockConfiguration {
    std::string_view type;
    std::string_view shape;   // the body's shape
    bool hasSmoke = false;    // the explosion's smoke effect
    double linearDamping = 0;
};
// The configuration of an obstacle type; nullptr for a text that names none.
const BlockConfiguration* blockConfiguration(std::string_view type);

// What an obstacle asks of the platform it stands on (the snake's bounds).
class ObstaclePlatform {
public:
    virtual ~ObstaclePlatform() = default;
    virtual double leftOfLargestSection() const = 0;
    virtual double rightOfLargestSection() const = 0;
};

struct BlockExplodeParams {
    std::function<void()> explosionCallback{};  // after the smoke's first loop
    static void schema(vl::Schema<BlockExplodeParams>& s);
};

// An obstacle record of the wave table.
struct BlockParams {
    std::string type{kObstacleTypeBobcat};
    std::optional<double> timeToMenace{}, timeToStab{}, timeToRetract{};  // spikes, ms
    static void schema(vl::Schema<BlockParams>& s);
};

class Block : public RunObject<BlockExplodeParams> {
public:
    using Params = BlockParams;
    static constexpr double kMovementTick = 100;
    static constexpr double kRollSpeed = 100;       // content units per second
    static constexpr double kRollSpin = 360;        // degrees per second
    static constexpr int kSpikeCycles = 3;

    // `new`: the obstacle with its sprite, dynamic body, hidden effects and state machine, its
    // initial state loaded but not entered (callers reset it). Another type raises "ERROR :
    // Block : new - no obstacle type <type>".
    static std::shared_ptr<Block> create(engine::App& app, Params params = {});

    explicit Block(engine::App& app);
    ~Block() override;
    std::string typeName() const override { return "block"; }
    // A group's fields, the timer controls, `state`, `type`, `cyclesCount` and the operations.
    VL_BOUND(Block);

    // ---- operations ----
    void pause();
    void resume();
    // Stops the spikes' timer, then enters the initial state again.
    void resetState(std::optional<vl::Args> parameters = std::nullopt) override;
    // Calls `task` now and then every `tickDurationMs` on the named timer `taskId` (so it
    // pauses with the obstacle's timers); stopTask ends it.
    void startTask(const std::string& taskId, double tickDurationMs, std::function<void()> task);
    void stopTask(const std::string& taskId);

    // ---- fields ----
    engine::SpritePtr sprite;
    std::vector<engine::SpritePtr> effects;  // hidden until used
    std::string type;
    const BlockConfiguration* configuration = nullptr;
    std::weak_ptr<ObstaclePlatform> platform;  // set by placement
    std::optional<double> timeToMenace, timeToStab, timeToRetract;
    int cyclesCount = 0;  // spikes: entries of the rest state so far

    // ---- the machine's steps (internal) ----
    // Plays a sequence of the sprite; `onEnd` runs once when it ends (a later play replaces it).
    void playSequence(std::string_view sequence, std::function<void()> onEnd = {});
    // Runs `work` on the next frame through a plain one-shot timer, while the obstacle lives.
    void nextFrame(std::function<void(Block&)> work);
    void handleMovement();
    // The smoke's first loop has ended (the explosion).
    std::function<void()> onSmokeLoop;

private:
    void armTask(const std::string& taskId, double tickDurationMs, std::function<void()> task);
    std::function<void()> onSequenceEnd_;
    bool spritePlaying_ = false;  // at the last pause
};

// The module's state (app.get<BlockModule>()): the pools, three obstacles per type. Loading it
// sets the obstacle states, inputs and the spikes' timer name as globals.
class BlockModule : public vl::ModuleObject {
public:
    static constexpr std::size_t kPoolSize = 3;
    explicit BlockModule(engine::App& app);
    std::string typeName() const override { return "Block"; }
    VL_BOUND(BlockModule);

    // Builds three rocks and three snakes and pools them.
    void initCache();
    // True when pooled (switched off first); false when the pool of its type is full.
    bool addBlockToCache(const std::shared_ptr<Block>& block);
    // The oldest pooled obstacle of the type, made ready and reset; nullptr when none is pooled.
    // Only the type counts: a pooled obstacle keeps the timings it was made with.
    std::shared_ptr<Block> getBlockFromCache(std::string_view type);
    std::shared_ptr<Block> getBlockFromCache(const Block::Params& params) { return getBlockFromCache(params.type); }
    // Destroys every pooled obstacle.
    void clearBlockCaches();
    std::size_t pooled(std::string_view type);

private:
    // The pools' id of a type, made once per type (obstacles go to and from the pools all
    // through a run).
    const vl::Value& typeId(std::string_view type);

    vl::CachePools caches_;
    std::map<std::string, vl::Value, std::less<>> typeIds_;
};

}  // namespace game
