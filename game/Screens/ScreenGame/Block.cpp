/*
 * Builds, drives and recycles a run's obstacles. Block::create assembles sprite, smoke, body and
 * timings and attaches one of three shared state tables, chosen by type. Entering a state runs a
 * step such as roll, explode or spikesEnter, and sprite events and timers then send the next input
 * back into the machine. Handlers for the end of a sequence or the first smoke loop are stored on
 * the block and used once. BlockModule holds the pools: addBlockToCache switches an obstacle off,
 * getBlockFromCache switches it on, resumes it and then resets it.
 */
#include "game/Screens/ScreenGame/Block.hpp"

#include <algorithm>
#include <array>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "engine/Error.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/Sprites/SpriteBlocks.hpp"
#include "game/Sprites/SpriteEffects.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game {

namespace {

using Machine = vl::StateMachine;

// The last number is the linear damping. The snake has 0 because roll sets its speed once on
// entering a direction, and damping would wear it away between turns. The spikes need no smoke, as
// no input in their table leads to an explosion.
constexpr std::array<BlockConfiguration, 3> kBlocks = {{
    {kObstacleTypeBobcat, "bobcat", true, 100},
    {kObstacleTypeSnake, "snake", true, 0},
    {kObstacleTypeSpikes, "spike", false, 0},
}};
// The snake turns this far inside its section's ends, or the screen's edges.
constexpr double kSectionMargin = 50, kScreenMargin = 20;
constexpr double kSmokeY = -5;
constexpr double kBobcatDestroyVolume = 1.4;

// The cast holds because the tables from blockStates are given to Block objects alone, in
// Block::create.
Block& blockOf(Machine& m) { return static_cast<Block&>(m); }
std::string s(std::string_view v) { return std::string(v); }
// The timers' ids as the controls look them up, made once (obstacles are pooled and reset all
// through a run).
const vl::Value& spikesTimerId() {
    static const vl::Value id(kObstacleSpikesTimer);
    return id;
}
const vl::Value& movementTaskId() {
    static const vl::Value id(kObstacleMovementTask);
    return id;
}

// Called through nextFrame, later than the step that asked for it, so the body is looked up afresh
// and a missing one is passed over.
void setBodyActive(Block& b, bool active) {
    if (auto body = b.body()) body->setBodyActive(active);
}

// ---- rock and snake ----

void idlePicture(Block& b) {
    if (b.sprite) b.sprite->setSequence(kObstacleSequenceIdle);
}

void roll(Block& b, double direction) {
    // Ends the task of the previous direction. When the turn came from that very task, armTask
    // then finds another timer under the name and does not carry on the old chain beside the new
    // one.
    b.stopTask(s(kObstacleMovementTask));
    if (auto body = b.body(); body && body->exists()) {
        body->setAngularVelocity(direction * Block::kRollSpin);
        body->setLinearVelocity(direction * Block::kRollSpeed, 0);
    }
    // Holding b by reference works because armTask's timer locks the block before it calls the
    // task.
    b.startTask(s(kObstacleMovementTask), Block::kMovementTick, [&b] { b.handleMovement(); });
}

// Final until a reset, since the explode state has an empty transition table. Sprite and body go
// at once, while the caller's callback waits for the smoke's loop event, which the listener made
// in create passes on through onSmokeLoop.
void explode(Block& b, const BlockExplodeParams& p) {
    // Otherwise handleMovement would go on sending roll inputs for a block whose body is removed
    // below.
    if (b.type == kObstacleTypeSnake) b.stopTask(s(kObstacleMovementTask));
    engine::App& app = b.app();
    if (!b.effects.empty()) {
        const engine::SpritePtr& smoke = b.effects.front();
        smoke->setPosition(0, kSmokeY);
        smoke->setVisible(true);
        smoke->setSequence(s(kEffectLoopSequence));
        smoke->play();
        // Copied, because p is a reference that need not last until the smoke has looped. The
        // smoke is held weakly, as the block that stores this handler already owns it through
        // `effects`.
        std::function<void()> callback = p.explosionCallback;
        std::weak_ptr<engine::Sprite> weakSmoke = smoke;
        b.onSmokeLoop = [weakSmoke, callback] {
            if (auto smoke = weakSmoke.lock()) {
                smoke->setVisible(false);
                smoke->pause();
            }
            if (callback) callback();
        };
    }
    const VLAudioConfig& sounds = app.get<VLAudioConfig>();
    if (b.type == kObstacleTypeBobcat)
        playGameSound(app, sounds.kSFXDestroyBobcat, kBobcatDestroyVolume);
    else
        playGameSound(app, sounds.kSFXDestroySnake);
    // The sprite alone is hidden, not the block: the smoke is a child of the block and still has
    // to show.
    if (b.sprite) b.sprite->setVisible(false);
    app.get<engine::PhysicsWorld>().removeBody(b);
}

// ---- spikes ----

// Waits `ms` on the spikes' timer, then sends `input`.
void spikesWait(Block& b, std::optional<double> ms, std::string_view input) {
    // A time that was not given counts as 0 ms, so the input still comes from the timer. Using the
    // named timer lets pause() hold the wait and resetState() drop it.
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(b.self());
    b.startTimer(s(kObstacleSpikesTimer), ms.value_or(0), [weak, input](const vl::TimerEvent&) {
        if (auto block = weak.lock()) block->transitionWithInput(input);
    });
}

// One step of the cycle: the sequence it plays (with its sound), the body's switch on the next
// frame, and what follows once the sequence has ended.
struct SpikesStep {
    std::string_view sequence;
    // A member pointer, since the audio configuration is fetched from the App at run time and
    // these steps are compile-time constants; null for a silent step.
    const vl::SoundInfoPtr VLAudioConfig::*sound;
    // Unset leaves the body as the step before made it: off while menacing, on while the spear is
    // up.
    std::optional<bool> bodyActive;
    void (*then)(Block&);
};

void spikesEnter(Block& b, const SpikesStep& step) {
    // A wait still running would send its input into the state just entered.
    b.stopTimer(spikesTimerId());
    // Without a sprite no end event would carry the cycle on. The count below rises on the rest
    // state alone, through the short circuit: at 1, 2 and 3 the cycle goes on to a stab, at 4 it
    // returns before anything plays.
    if (!b.sprite) return;
    // Three stabs a life: the fourth rest is for good.
    if (step.sequence == kObstacleSequenceIdle && ++b.cyclesCount > Block::kSpikeCycles) return;
    // The handler may refer to b directly: it is stored in b itself and called by a listener that
    // has locked the block.
    b.playSequence(step.sequence, [&b, then = step.then] { then(b); });
    if (step.sound) playGameSound(b.app(), b.app().get<VLAudioConfig>().*step.sound);
    if (step.bodyActive)
        b.nextFrame([active = *step.bodyActive](Block& block) { setBodyActive(block, active); });
}

// The rest switches the body off although the retract step has done so, because getBlockFromCache
// hands out a block with its body active.
constexpr SpikesStep kSpikesRest{kObstacleSequenceIdle, nullptr, false,
                                 [](Block& b) { spikesWait(b, b.timeToMenace, kObstacleInputMenace); }};
constexpr SpikesStep kSpikesMenace{kObstacleSequenceMenace, &VLAudioConfig::kSFXEnemySpearTip, std::nullopt,
                                   [](Block& b) { spikesWait(b, b.timeToStab, kObstacleInputStab); }};
constexpr SpikesStep kSpikesStab{kObstacleSequenceStab, &VLAudioConfig::kSFXEnemySpearComplete, true, [](Block& b) {
                                     b.nextFrame([](Block& block) { block.transitionWithInput(kObstacleInputUp); });
                                 }};
constexpr SpikesStep kSpikesUp{kObstacleSequenceUp, nullptr, std::nullopt,
                               [](Block& b) { spikesWait(b, b.timeToRetract, kObstacleInputRetract); }};
constexpr SpikesStep kSpikesRetract{
    kObstacleSequenceRetract, &VLAudioConfig::kSFXEnemySpearRetract, false,
    [](Block& b) { b.nextFrame([](Block& block) { block.transitionWithInput(kObstacleInputRestore); }); }};

// ---- the machines ----

Machine::Action enter(void (*step)(Block&)) {
    // For steps without parameters: the arguments are dropped. As this takes a plain function
    // pointer, a lambda passed in must capture nothing.
    return [step](Machine& m, const vl::Args&) { step(blockOf(m)); };
}

// Each table is built on first use and shared read-only by the blocks of its type, so an action
// must take its block from the machine argument and keep no state of its own. The rock's table is
// the fallback; create has already refused unknown types.
std::shared_ptr<const Machine::States> blockStates(std::string_view type) {
    static const auto rock = [] {
        Machine::States st;
        st[s(kObstacleStateIdle)] = {enter(idlePicture), {}, {{s(kObstacleInputExplode), s(kObstacleStateExplode)}}};
        st[s(kObstacleStateExplode)] = {
            [](Machine& m, const vl::Args& args) { explode(blockOf(m), Block::paramsOf(args)); }, {}, {}};
        return std::make_shared<const Machine::States>(std::move(st));
    }();
    static const auto snake = [] {
        // The copy keeps the rock's idle picture and explosion. Its idle transitions are replaced
        // as a whole, so the explosion has to be listed again.
        Machine::States st = *rock;
        st[s(kObstacleStateIdle)].transitionTable = {{s(kObstacleInputRollLeft), s(kObstacleStateRollLeft)},
                                                     {s(kObstacleInputRollRight), s(kObstacleStateRollRight)},
                                                     {s(kObstacleInputExplode), s(kObstacleStateExplode)}};
        st[s(kObstacleStateRollLeft)] = {enter([](Block& b) { roll(b, -1); }),
                                         {},
                                         {{s(kObstacleInputRollRight), s(kObstacleStateRollRight)},
                                          {s(kObstacleInputExplode), s(kObstacleStateExplode)}}};
        st[s(kObstacleStateRollRight)] = {enter([](Block& b) { roll(b, 1); }),
                                          {},
                                          {{s(kObstacleInputRollLeft), s(kObstacleStateRollLeft)},
                                           {s(kObstacleInputExplode), s(kObstacleStateExplode)}}};
        return std::make_shared<const Machine::States>(std::move(st));
    }();
    static const auto spikes = [] {
        Machine::States st;
        auto step = [](const SpikesStep& k, std::string_view input, std::string_view to) {
            // Capturing k by reference works because the steps passed below are constants at
            // namespace scope; a temporary would be gone by the time the action runs.
            return Machine::State{[&k](Machine& m, const vl::Args&) { spikesEnter(blockOf(m), k); },
                                  {},
                                  {{s(input), s(to)}}};
        };
        st[s(kObstacleStateIdle)] = step(kSpikesRest, kObstacleInputMenace, kObstacleStateMenacing);
        st[s(kObstacleStateMenacing)] = step(kSpikesMenace, kObstacleInputStab, kObstacleStateStab);
        st[s(kObstacleStateStab)] = step(kSpikesStab, kObstacleInputUp, kObstacleStateUp);
        st[s(kObstacleStateUp)] = step(kSpikesUp, kObstacleInputRetract, kObstacleStateRetracting);
        st[s(kObstacleStateRetracting)] = step(kSpikesRetract, kObstacleInputRestore, kObstacleStateIdle);
        return std::make_shared<const Machine::States>(std::move(st));
    }();
    if (type == kObstacleTypeSnake) return snake;
    if (type == kObstacleTypeSpikes) return spikes;
    return rock;
}

}  // namespace

// The pointer leads into the constant table and stays valid for the whole program, so a block can
// keep it in `configuration`.
const BlockConfiguration* blockConfiguration(std::string_view type) {
    for (const BlockConfiguration& c : kBlocks)
        if (c.type == type) return &c;
    return nullptr;
}

// ---- the obstacle ----

std::shared_ptr<Block> Block::create(engine::App& app, Params params) {
    const BlockConfiguration* c = blockConfiguration(params.type);
    // Refused before anything is built, so a wrong type leaves no half-made obstacle.
    if (!c) throw vl::Error("ERROR : Block : new - no obstacle type " + params.type);
    auto block = std::make_shared<Block>(app);
    // The listeners below capture this weak pointer: the block owns its sprites, and a strong one
    // in their handlers would make a cycle that is never freed.
    std::weak_ptr<Block> weak = block;
    block->sprite = app.get<SpriteBlocks>().create({.type = params.type});
    if (block->sprite) {
        block->insert(block->sprite);
        (void)block->sprite->on<engine::SpriteEvent>(weak, [weak](const engine::SpriteEvent& e) {
            auto b = weak.lock();
            if (b && e.phase == engine::SpritePhase::Ended && b->onSequenceEnd_) {
                // Taken off the block before the call, so a handler that starts another sequence
                // can store its successor without having it cleared afterwards. The null is set
                // explicitly because a moved-from std::function has unspecified content.
                auto onEnd = std::move(b->onSequenceEnd_);
                b->onSequenceEnd_ = nullptr;
                onEnd();
            }
        });
    }
    if (c->hasSmoke) {
        engine::SpritePtr smoke = app.get<SpriteEffects>().create({.type = std::string(kSmokeEffect), .id = {}});
        smoke->setVisible(false);
        block->insert(smoke);
        (void)smoke->on<engine::SpriteEvent>(weak, [weak](const engine::SpriteEvent& e) {
            auto b = weak.lock();
            if (b && e.phase == engine::SpritePhase::Loop && b->onSmokeLoop) {
                // Heard once.
                auto onLoop = std::move(b->onSmokeLoop);
                b->onSmokeLoop = nullptr;
                onLoop();
            }
        });
        block->effects.push_back(smoke);
    }
    (void)app.get<engine::PhysicsWorld>().addBody(*block,
                                                  app.get<RunShapes>().bodyDef(c->shape, {.fixtures = {}, .linearDamping = c->linearDamping}));
    vl::addTimerControlsToTable(*block);
    block->type = params.type;
    block->configuration = c;
    block->timeToMenace = params.timeToMenace;
    block->timeToStab = params.timeToStab;
    block->timeToRetract = params.timeToRetract;
    block->setField(vl::Value("bodyId"), vl::Value(kBodyBlock));
    block->addStateMachine({.initialState = std::string(kObstacleStateIdle), .initialParameters = {}, .states = blockStates(params.type)});
    return block;
}

Block::Block(engine::App& app) : RunObject(app) {}
Block::~Block() = default;

// Notes whether the sprite was running, so that resume does not start one that had already
// stopped.
void Block::pause() {
    if (sprite) {
        spritePlaying_ = sprite->isPlaying();
        sprite->pause();
    }
    pauseTimer(spikesTimerId());
    pauseTimer(movementTaskId());
    for (const engine::SpritePtr& e : effects) e->pause();
}

void Block::resume() {
    if (sprite && spritePlaying_) sprite->play();
    resumeTimer(spikesTimerId());
    resumeTimer(movementTaskId());
    // Played without such a check: a hidden smoke loops unseen, and its loop events do nothing
    // while onSmokeLoop is empty.
    for (const engine::SpritePtr& e : effects) e->play();
}

// Dropping the stored handler keeps an end event of the earlier sequence from starting a wait in
// the fresh cycle. cyclesCount is left alone, so a reset by itself grants no further stabs.
void Block::resetState(std::optional<vl::Args> parameters) {
    stopTimer(spikesTimerId());
    onSequenceEnd_ = nullptr;
    vl::StateMachine::resetState(std::move(parameters));
}

// The first call comes before this task's timer is armed, so the snake checks its bounds on
// entering a roll and not 100 ms later.
void Block::startTask(const std::string& taskId, double tickDurationMs, std::function<void()> task) {
    task();
    armTask(taskId, tickDurationMs, std::move(task));
}

// Arms a single tick. If handleMovement has turned the snake, roll has stopped this timer and
// started another under the same name, so the comparison fails and this chain ends; otherwise the
// next tick is armed.
void Block::armTask(const std::string& taskId, double tickDurationMs, std::function<void()> task) {
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(self());
    startTimer(taskId, tickDurationMs, [weak, taskId, tickDurationMs, task](const vl::TimerEvent& e) {
        auto b = weak.lock();
        if (!b) return;
        task();
        // Unless the task stopped or restarted itself meanwhile.
        if (b->timer(vl::Value(taskId)) == e.timer) b->armTask(taskId, tickDurationMs, task);
    });
}

void Block::stopTask(const std::string& taskId) { stopTimer(vl::Value(taskId)); }

// Needs a sprite, which spikesEnter checks. The handler is stored before play and replaces that of
// a sequence cut short.
void Block::playSequence(std::string_view sequence, std::function<void()> onEnd) {
    onSequenceEnd_ = std::move(onEnd);
    sprite->setSequence(sequence);
    sprite->play();
}

// Even with a delay of 0 the work goes through a timer, so it runs after the current transition
// has returned and not in the middle of it.
void Block::nextFrame(std::function<void(Block&)> work) {
    std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(self());
    (void)vl::timer::performWithDelay(app(), 0, [weak, work = std::move(work)](const vl::TimerEvent&) {
        if (auto b = weak.lock()) work(*b);
    });
}

// Takes the narrower of section and screen. For a section from 100 to 400 on a screen from 0 to
// 320 the bounds are max(150, 20) = 150 and min(350, 300) = 300: below 150 the snake is sent
// right, above 300 left. At 100 units a second and a tick of 100 ms it passes a bound by up to
// about 10 units.
void Block::handleMovement() {
    // The platform may be gone before its snake; then there are no bounds and the direction stays
    // as it is.
    auto holder = platform.lock();
    if (isRemoved() || !holder) return;
    const vl::ScreenGeometry g = vl::screenGeometry(app());
    if (x() < std::max(holder->leftOfLargestSection() + kSectionMargin, g.screenLeft + kScreenMargin))
        transitionWithInput(kObstacleInputRollRight);
    else if (x() > std::min(holder->rightOfLargestSection() - kSectionMargin, g.screenRight - kScreenMargin))
        transitionWithInput(kObstacleInputRollLeft);
}


// ---- the pools ----

BlockModule::BlockModule(engine::App& app) : vl::ModuleObject(app) {
    // One pool per row of kBlocks, so a new type gets its pool here, but initCache and blockStates
    // name their types themselves.
    for (const BlockConfiguration& c : kBlocks) (void)caches_.addCacheForId(vl::Value(c.type), kPoolSize);
    for (std::string_view name :
         {kObstacleStateIdle, kObstacleStateExplode, kObstacleStateRollLeft, kObstacleStateRollRight,
          kObstacleStateMenacing, kObstacleStateStab, kObstacleStateUp, kObstacleStateRetracting,
          kObstacleInputRestore, kObstacleInputExplode, kObstacleInputRollLeft, kObstacleInputRollRight,
          kObstacleInputMenace, kObstacleInputStab, kObstacleInputUp, kObstacleInputRetract, kObstacleSpikesTimer})
        vl::setGlobal(app, name, vl::Value(name));
}

void BlockModule::initCache() {
    // Every kind's pool id is made here, with the run.
    for (std::string_view type : {kObstacleTypeBobcat, kObstacleTypeSnake, kObstacleTypeSpikes}) (void)typeId(type);
    // Spikes get an id but no stock; they reach their pool through addBlockToCache. A full pool
    // ends the inner loop early: with two rocks already pooled, the first new one fits and the
    // second is refused.
    for (std::string_view type : {kObstacleTypeBobcat, kObstacleTypeSnake})
        for (std::size_t i = 0; i < kPoolSize; ++i)
            if (!addBlockToCache(Block::create(app(), {.type = std::string(type)}))) break;
}

// The block is switched off before the pool is asked, so after false the caller holds a hidden,
// paused obstacle that is in no pool.
bool BlockModule::addBlockToCache(const std::shared_ptr<Block>& block) {
    std::shared_ptr<engine::Body> body = block->body();
    if (block->type != kObstacleTypeSpikes && body) body->setGravityScale(1);
    // resetState does not clear the count, so this line is what gives recycled spikes their three
    // stabs again.
    block->cyclesCount = 0;
    block->setVisible(false);
    if (body) {
        body->setBodyActive(false);
        body->setAwake(false);
    }
    block->pause();
    return caches_.addObjectToCacheId(typeId(block->type), vl::Value(block));
}

std::shared_ptr<Block> BlockModule::getBlockFromCache(std::string_view type) {
    auto block = caches_.getObjectFromCacheId(typeId(type)).asObjectOf<Block>();
    if (!block) return nullptr;
    // explode hides the sprite separately from the block, so both have to be shown again.
    if (block->sprite) block->sprite->setVisible(true);
    for (const engine::SpritePtr& e : block->effects) {
        e->pause();
        e->setVisible(false);
    }
    block->setVisible(true);
    if (auto body = block->body()) {
        body->setBodyActive(true);
        body->setAwake(true);
    }
    // The reset follows the resume: resume sets an old spikes wait going again, then resetState
    // stops it and enters idle afresh.
    block->resume();
    block->resetState();
    return block;
}

// std::less<> lets find take the string_view without building a string. The reference stays valid
// because std::map does not move its entries when others are added.
const vl::Value& BlockModule::typeId(std::string_view type) {
    auto it = typeIds_.find(type);
    if (it == typeIds_.end()) it = typeIds_.emplace(std::string(type), vl::Value(type)).first;
    return it->second;
}

void BlockModule::clearBlockCaches() {
    caches_.cleanupAllCaches([](const vl::Value& pooled) {
        if (auto block = pooled.asObjectOf<Block>()) block->removeSelf();
    });
}

// The type has to be one of those in kBlocks, since the constructor makes pools for no other.
std::size_t BlockModule::pooled(std::string_view type) { return caches_.getCacheForId(vl::Value(type))->count(); }

}  // namespace game

// ---- the dynamic face ----

namespace game {

void BlockParams::schema(vl::Schema<BlockParams>& s) {
    s.field("type", &BlockParams::type)
        .field("timeToMenace", &BlockParams::timeToMenace)
        .field("timeToStab", &BlockParams::timeToStab)
        .field("timeToRetract", &BlockParams::timeToRetract);
}

void BlockExplodeParams::schema(vl::Schema<BlockExplodeParams>& s) {
    s.field("explosionCallback", &BlockExplodeParams::explosionCallback);
}

void Block::bind(vl::Binder<Block>& b) {
    b.name("Block")
        .include<engine::Group>()
        .include<vl::TimerControls>()
        .property("state", [](const Block& o) { return o.state(); })
        .property("type", [](const Block& o) { return o.type; })
        .property("cyclesCount", [](const Block& o) { return o.cyclesCount; })
        .property("sprite", [](const Block& o) { return o.sprite; })
        .method("transitionWithInput",
                [](Block& o, const std::string& input, const BlockExplodeParams& p) { o.transitionWithInput(input, p); })
        .method("resetState", [](Block& o) { o.resetState(); })
        .method("pause", &Block::pause)
        .method("resume", &Block::resume);
}

void BlockModule::bind(vl::Binder<BlockModule>& b) {
    b.name("Block")
        .function("new", [](engine::App& app, const BlockParams& p) { return Block::create(app, p); })
        .function("initCache", [](BlockModule& m) { m.initCache(); })
        .function("addBlockToCache",
                  [](BlockModule& m, const vl::Value& block) {
                      // A value that is not a Block gives false, the same answer as a full pool.
                      auto b = block.asObjectOf<Block>();
                      return b && m.addBlockToCache(b);
                  })
        .function("getBlockFromCache", [](BlockModule& m, const BlockParams& p) { return m.getBlockFromCache(p); })
        .function("clearBlockCaches", [](BlockModule& m) { m.clearBlockCaches(); });
}

VL_REGISTER_MODULE(modules::Screens::Block, vl::moduleValue<BlockModule>);

}  // namespace game
