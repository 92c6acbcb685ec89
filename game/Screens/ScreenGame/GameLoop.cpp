// The run loop: the chronometer's tick (scroll, steering, wrap, camera, the periodic stage
// update and top check), the waves, the platform stage's events and the dispatch of the hero's
// collisions. Nothing here changes a body inside a collision: those outcomes wait a frame on
// the controller's timers.
#include <cstdint>

#include "engine/App.hpp"
#include "engine/Random.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/CoinsRainStage.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "game/Screens/ScreenGame/PlatformStage.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/Screens/ScreenGame/RunSteering.hpp"
#include "game/Screens/ScreenGame/SmasherEffect.hpp"
#include "game/Sprites/SpritePlatform.hpp"
#include "vllibrary/VLAccelerometerControl.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStage.hpp"
#include "vllibrary/VLTouchControl.hpp"

namespace game {

namespace {
std::string loopText(std::string_view v) { return std::string(v); }

// The `bodyId` of what the hero touched. The run's own kinds declare it read-only, so theirs is
// known without reading the field (which would copy the text twice); anything else is read by
// name into `readByName`.
std::string_view collisionBodyId(const vl::ObjectPtr& other, std::string& readByName) {
    if (dynamic_cast<const Platform*>(other.get())) return kBodyPlatform;
    if (dynamic_cast<const PlatformSensor*>(other.get())) return kBodyPlatformSensor;
    if (dynamic_cast<const Item*>(other.get())) return kBodyItem;
    readByName = vl::Value(other).get("bodyId").stringOr("");
    return readByName;
}
}  // namespace

void Game::playGameSound(const vl::SoundInfoPtr VLAudioConfig::*sound, double volume) {
    game::playGameSound(app_, app_.get<VLAudioConfig>().*sound, volume);
}

void Game::stopGameSound(const vl::SoundInfoPtr VLAudioConfig::*sound) {
    game::stopGameSound(app_, app_.get<VLAudioConfig>().*sound);
}

bool Game::heroInBallForm() const {
    return hero_->state() == kHeroStateBall || hero_->state() == kHeroStateBallHit;
}

// ---- the tick ----

void Game::chronometerEventListener(const vl::ChronometerEvent& event) {
    if (event.phase != vl::ChronometerPhase::TimeChanged || event.target != chronometer_) return;
    const int tickCount = event.tickCount;
    move();
    if (touchControl_) {
        if (isAccelerating_ && control_->x())
            increaseHeroVelocity(run::touchOrientation(*control_->x(), vl::screenGeometry(app_).centerX));
        else
            decreaseHeroVelocity();
    } else {
        setHeroVelocity(run::tiltTarget(tiltControl_ ? tiltControl_->xGravity() : 0, hero_->maximumVelocity.x));
    }
    updateHeroPosition();
    if (!heroIsDying()) updateCameraFocus();
    if (run::isStageTick(tickCount)) {
        platformStage_->update();
        if (!heroIsDying()) checkHeroPosition();
    }
}

// The state's key is the held definition's own (StateMachine::state), and a held definition
// never changes, so kGameStateStarted's key, found once per definition, tells the state by its
// address.
bool Game::isStarted() const {
    if (states() != startedStates_) {
        startedStates_ = states();
        startedKey_ = nullptr;
        if (startedStates_)
            if (auto it = startedStates_->find(loopText(kGameStateStarted)); it != startedStates_->end())
                startedKey_ = &it->first;
    }
    return &state() == startedKey_;
}

void Game::move() {
    if (!isStarted()) return;
    const double f = frozen_ ? run::kFrozenScrollFactor : 1;
    cameraGroup_->setPosition(cameraGroup_->x() + speed_.x * f, cameraGroup_->y() - speed_.y * f);
}

void Game::touchEventListener(const vl::TouchControlEvent& event) {
    using engine::TouchPhase;
    if (event.phase == TouchPhase::Began) isAccelerating_ = true;
    if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled) isAccelerating_ = false;
}

// ---- steering ----

void Game::setHeroVelocity(std::optional<double> velocityX) { steer(false, velocityX); }

void Game::changeHeroVelocity(std::optional<double> velocityX) { steer(true, velocityX); }

// One steering step: tilt (the falling factor from vy / 300, smoothed only on ice, the body's
// speed held to the maximum) or touch (from vy / 100, always smoothed by the hero's
// acceleration factor); the vertical velocity is never touched.
void Game::steer(bool touch, std::optional<double> velocityX) {
    engine::Body* body = hero_->bodyPtr();  // used before the hero's inputs below can change it
    if (!body) return;
    const engine::PhysicsVec v = body->linearVelocity();
    const double m = hero_->maximumVelocity.x;
    const double last = lastVelocity_ ? lastVelocity_->x : 0;
    const double target = velocityX.value_or(m);
    std::optional<double> ice;
    if (hero_->decelerationFactor) ice = hero_->accelerationFactor.x;
    const run::SteeringStep step = touch ? run::touchStep(last, v.y, target, m, hero_->accelerationFactor.x)
                                         : run::tiltStep(last, v.y, target, m, ice);
    lastVelocity_ = engine::PhysicsVec{step.lastX, v.y};
    body->setLinearVelocity(step.bodyX, v.y);
    updateSprites(step.target, v.y, m, touch ? run::kTouchFallThreshold : run::kTiltFallThreshold);
}

void Game::increaseHeroVelocity(double orientation) {
    changeHeroVelocity(hero_->maximumVelocity.x * orientation);
    if (hero_->isCollidingWithPlatform && hero_->isNotPlayingBallRollSound && heroInBallForm()) {
        playGameSound(&VLAudioConfig::kSFXBallRoll);
        hero_->isNotPlayingBallRollSound = false;
    }
}

void Game::decreaseHeroVelocity() {
    changeHeroVelocity(0);
    stopGameSound(&VLAudioConfig::kSFXBallRoll);
    hero_->isNotPlayingBallRollSound = true;
}

// The steering inputs the hero's state lists, one bit each (an input it does not list is
// ignored, so sending it would only cost its parameters' allocations every tick); all of them
// while a transition runs (they wait in the machine's queue).
unsigned Game::heroTakes() const {
    constexpr unsigned all = (1u << kSteerInputs) - 1;
    if (hero_->machineIsOnTransition()) return all;
    const auto* table = hero_->transitionTable();
    if (!table) return 0;
    // The answers per state table are kept; the definition the tables come from is held, so no
    // table of another one can take a kept one's address.
    if (hero_->states() != takesStates_) {
        takes_ = {};
        takesStates_ = hero_->states();
    }
    Takes& t = takes_[(reinterpret_cast<std::uintptr_t>(table) >> 4) % takes_.size()];
    if (t.table != table) {
        t.table = table;
        t.inputs = 0;
        for (std::size_t i = 0; i < kSteerInputs; ++i)
            if (table->find(kSteerInputNames[i]) != table->end()) t.inputs |= 1u << i;
    }
    return t.inputs;
}

// `takes` is heroTakes() as it was since the step's last input was sent; it is read again after
// this one is.
void Game::sendHeroInput(SteerInput input, bool withState, unsigned& takes) {
    if (!((takes >> input) & 1u)) return;
    // The state as it was before the step's inputs: nothing before the first one changes it
    // (the sprite's time scale is all the step sets before), so it is read now.
    if (!heroStateKept_) {
        heroStateBefore_ = hero_->state();
        heroStateKept_ = true;
    }
    if (withState) {
        // The parameters' storage is kept from input to input.
        steerParams_.heroState = heroStateBefore_;
        hero_->transitionWithInput(kSteerInputNames[input], steerParams_);
    } else {
        hero_->transitionWithInput(kSteerInputNames[input]);
    }
    takes = heroTakes();
}

void Game::updateSprites(double target, double vy, double m, double fallThreshold) {
    heroStateKept_ = false;
    unsigned takes = heroTakes();
    if (vy >= fallThreshold) {
        hero_->sprite->setTimeScale(run::kSlowTimeScale);
        sendHeroInput(kSteerFall, false, takes);
    } else if (std::fabs(target) <= run::kIdleThreshold) {
        hero_->sprite->setTimeScale(run::kSlowTimeScale);
        sendHeroInput(kSteerIdle, false, takes);
    } else {
        sendHeroInput(target < 0 ? kSteerRunLeft : kSteerRunRight, true, takes);
        hero_->sprite->setTimeScale(run::runningTimeScale(target, m));
    }
    sendHeroInput(target < 0 ? kSteerTurnLeft : kSteerTurnRight, true, takes);
}

// ---- position, wrap, camera, top ----

void Game::setHeroPosition(double x, double y) {
    hero_->setPosition(x, y);
    magneticSensor_->setPosition(x, y);
    smasherSensor_->setPosition(x, y);
    if (hero_->ballHero) hero_->ballHero->setPosition(x, y);
}

void Game::updateHeroPosition() {
    const double hx = hero_->x() + cameraGroup_->x();
    const double limitLeft = params_.screenLimits.left, limitRight = params_.screenLimits.right;
    // Within the limits the hero wraps at no half width (h >= 0), so its bounds are only
    // measured once it is past one of them.
    if (hx >= limitLeft && hx <= limitRight) return;
    const double h = hero_->contentWidth() / 2;
    if (auto x = run::wrappedX(hx, h, limitLeft, limitRight))
        setHeroPosition(*x, hero_->y() - run::kWrapLift);
}

void Game::updateCameraFocus(std::optional<double> x, std::optional<double> y) {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    const double cx = x.value_or(0);
    const double cy = y ? *y : run::cameraY(cameraGroup_->y(), hero_->y(), g.screenBottom, params_.adsOffset);
    cameraGroup_->setPosition(cx, cy);
    // The wall follows half of the camera's vertical movement (its layer's factors: 0 and 0.5).
    parallaxBackground_->setPosition(g.centerX - 80, cy + g.screenHeight / 2);
}

bool Game::checkPositionInLimits(double, double y) const { return y > params_.screenLimits.top; }

void Game::checkHeroPosition() {
    const double hx = hero_->x() + cameraGroup_->x();
    const double hy = hero_->y() + cameraGroup_->y() + hero_->contentHeight() / 2;
    if (checkPositionInLimits(hx, hy)) return;
    const bool canContinue = app_.get<vl::VLCredits>().getCredits(loopText(kCreditContinue)) > 0;
    std::weak_ptr<Game> weak = weakSelf();
    HeroInputParams die;
    die.finishGame = [weak, canContinue] {
        if (auto self = weak.lock()) self->send(canContinue ? kGameInputEnd : kGameInputFinish);
    };
    hero_->transitionWithInput(kHeroInputDie, die);
}

// ---- waves ----

void Game::setSpeed(const WaveSpeed& speed) { speed_ = params_.capSpeed(speed); }

void Game::loadCurrentWave() {
    const Wave* w = wavesManager_.currentWave();
    if (!w) return;
    goalPlatformCount_ = totalPlatformCount_ + w->goalPlatforms;
    platformStage_->loadPlatforms(w->goalPlatforms, w->platforms);
    platformStage_->update();
    setSpeed(w->speed);
}

void Game::updateWaves() {
    if (!goalPlatformCount_ || totalPlatformCount_ < *goalPlatformCount_) return;
    wavesManager_.goToNextWave();
    loadCurrentWave();
}

// ---- the platform stage's events ----

void Game::stageEventListener(const vl::StageEvent& event) {
    if (event.target != platformStage_) return;
    auto platform = event.item.asObjectOf<Platform>();
    if (!platform) return;
    if (event.phase == vl::StagePhase::Add) {
        platform->addSensor();
        platform->addBlocks(*platformStageSubgroup_);
        platform->addItems(*itemsSubgroup_);
        platform->start();
        if (addingInitialPlatform_) initialPlatform_ = platform;
        if (platform == initialPlatform_) return;
        ++totalPlatformCount_;
        updateMarkings(platform->y());
        std::weak_ptr<Game> weak = weakSelf();
        (void)startTimer(1, [weak](const vl::TimerEvent&) {
            if (auto self = weak.lock()) self->updateWaves();
        });
    } else if (event.phase == vl::StagePhase::Remove) {
        platform->removeSensor();
        platform->removeItems();
        platform->removeBlocks();
    }
}

// ---- collisions ----

// The wooden floor over a hole-breaking platform's hole cracks (the run breaks it itself; the
// platform's own vanish is never sent). A frame later the crack sounds and the floor's tiles
// take the break sequence and, after the delay, drop and turn; the floor's fixture leaves the
// body at once in ball form, else 400 ms later, with a second crack; the tiles hide when their
// break sequence loops.
void Game::breakHoleFloor(const std::shared_ptr<Platform>& platform, bool ball) {
    std::weak_ptr<Game> weak = weakSelf();
    std::weak_ptr<Platform> weakPlatform = platform;
    (void)startTimer(1, [weak, weakPlatform, ball](const vl::TimerEvent&) {
        auto self = weak.lock();
        auto p = weakPlatform.lock();
        if (!self || !p) return;
        const double delay = ball ? 0 : kHoleFloorBreakDelay;
        const double time = 600 - delay;
        self->playGameSound(&VLAudioConfig::kSFXPlatformCrack);
        auto& random = self->app_.random();
        for (const auto& sprite : p->sprites()) {
            sprite->setSequence(std::string(ball ? kSequencePlatformBreakFast : kSequencePlatformBreak));
            sprite->play();
            vl::TweenParams tween;
            tween.x = sprite->x() + random.real() * 0.05 * time;
            tween.y = sprite->y() + (0.096 + random.real() * 0.015) * time;
            tween.rotation = (-0.1 + random.real() * 0.2) * time;
            tween.time = time;
            tween.delay = delay;
            tween.transition = "linear";
            p->startTransition(vl::VLTransitionImproved::to(self->app_, vl::TweenObject(sprite), tween));
        }
        auto takeFloorAway = [weak, weakPlatform] {
            auto self = weak.lock();
            auto p = weakPlatform.lock();
            if (!self || !p) return;
            self->playGameSound(&VLAudioConfig::kSFXPlatformCrack);
            p->removeRawShape(kHoleFloorFixture - 1);
        };
        if (ball)
            takeFloorAway();
        else
            (void)self->startTimer(delay - 100, [takeFloorAway](const vl::TimerEvent&) { takeFloorAway(); });
        if (p->sprites().empty()) return;
        (void)p->sprites().front()->on<engine::SpriteEvent>(weakPlatform, [weakPlatform](const engine::SpriteEvent& e) {
            if (e.phase != engine::SpritePhase::Loop) return;
            if (auto p = weakPlatform.lock())
                for (const auto& sprite : p->sprites()) sprite->setVisible(false);
        });
    });
}

void Game::collisionEventListener(const engine::CollisionEvent& event, bool ofBall) {
    const bool ball = heroInBallForm();
    if (ball != ofBall) return;
    if (heroIsDying() || !event.other) return;
    std::string readByName;
    const std::string_view bodyId = collisionBodyId(event.other, readByName);
    const bool began = event.phase == engine::CollisionPhase::Began;
    std::weak_ptr<Game> weak = weakSelf();
    auto body = hero_->body();
    const double vy = body ? body->linearVelocity().y : 0;
    if (bodyId == kBodyPlatform) {
        auto platform = std::dynamic_pointer_cast<Platform>(event.other);
        if (!platform) return;
        if (!began) {
            hero_->isCollidingWithPlatform = false;
            stopGameSound(&VLAudioConfig::kSFXBallRoll);
            hero_->isNotPlayingBallRollSound = true;
            if (hero_->onIce) {
                hero_->restoreVelocity();
                if (auto b = hero_->ballBody()) b->setFriction(1);
                hero_->onIce = false;
            }
            return;
        }
        hero_->isCollidingWithPlatform = true;
        const std::string& type = platform->type();
        if (type == kPlatformTypeFullBreak) {
            std::weak_ptr<Platform> p = platform;
            (void)startTimer(1, [p, ball](const vl::TimerEvent&) {
                if (auto pl = p.lock()) pl->vanish({}, ball);
            });
        } else if (type == kPlatformTypeHoleBreak && event.otherElement == kHoleFloorFixture &&
                   !vl::Value(platform).get("floorStartedDestroying").truthy()) {
            vl::Value(platform).set("floorStartedDestroying", true);
            breakHoleFloor(platform, ball);
        } else if (type == kPlatformTypeIce && !hero_->onIce) {
            hero_->decelerateVelocity(platform->configuration().decelerationFactor.value_or(10));
            if (auto b = hero_->ballBody()) b->setFriction(0);
            hero_->onIce = true;
        }
        playGameSound(ball ? &VLAudioConfig::kSFXPlatformFallFat : &VLAudioConfig::kSFXPlatformFall,
                      run::landingVolume(vy));
    } else if (bodyId == kBodyPlatformSensor) {
        if (!began) return;
        auto sensor = std::dynamic_pointer_cast<PlatformSensor>(event.other);
        std::weak_ptr<Platform> p = sensor ? sensor->platform() : nullptr;
        (void)startTimer(1, [weak, p](const vl::TimerEvent&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto pl = p.lock()) pl->deactivate();
            self->increasePlatformCount(1);
        });
    } else if (bodyId == kBodyItem) {
        auto item = std::dynamic_pointer_cast<Item>(event.other);
        if (!item || item->isCollected()) return;
        std::weak_ptr<Item> weakItem = item;
        item->collect([weak, weakItem] {
            auto self = weak.lock();
            auto it = weakItem.lock();
            if (!self || !it) return;
            if (auto platform = std::dynamic_pointer_cast<Platform>(it->platform.lock()))
                platform->removeItem(it);
            else
                self->coinsRain_->super()->removeItemOnUpdate(vl::Value(it));
        });
        (void)startTimer(1, [weak, weakItem](const vl::TimerEvent&) {
            auto self = weak.lock();
            auto it = weakItem.lock();
            if (self && it) self->resolveItemEffect(it);
        });
    } else if (bodyId == kBodyBlock) {
        if (!began) return;
        auto block = std::dynamic_pointer_cast<Block>(event.other);
        std::weak_ptr<Block> weakBlock = block;
        (void)startTimer(1, [weak, weakBlock](const vl::TimerEvent&) {
            auto self = weak.lock();
            auto b = weakBlock.lock();
            if (self && b) self->resolveBlockCollision(b);
        });
    }
}

void Game::resolveBlockCollision(const std::shared_ptr<Block>& block) {
    if (smasherSensor_->isActive && block->type != kObstacleTypeSpikes) {
        std::weak_ptr<Block> weakBlock = block;
        block->transitionWithInput(kObstacleInputExplode, {.explosionCallback = [weakBlock] {
                                                               auto b = weakBlock.lock();
                                                               if (!b) return;
                                                               if (auto p = std::dynamic_pointer_cast<Platform>(
                                                                       b->platform.lock()))
                                                                   p->destroyBlock(b);
                                                           }});
        return;
    }
    if (block->type != kObstacleTypeBobcat) {
        std::weak_ptr<Game> weak = weakSelf();
        HeroInputParams p;
        p.stopShieldSpecial = [weak] {
            if (auto self = weak.lock()) self->stopShieldSpecial();
        };
        p.startShieldSpecial = [weak](int layers) {
            if (auto self = weak.lock()) self->startShieldSpecial(layers);
        };
        p.finishGame = [weak] {
            auto self = weak.lock();
            if (!self) return;
            const bool canContinue = self->app_.get<vl::VLCredits>().getCredits(loopText(kCreditContinue)) > 0;
            self->send(canContinue ? kGameInputEnd : kGameInputFinish);
        };
        hero_->transitionWithInput(kHeroInputHit, p);
    }
    auto body = hero_->body();
    playGameSound(&VLAudioConfig::kSFXPlatformFall, run::bumpVolume(body ? body->linearVelocity().y : 0));
}

void Game::magneticCollisionEventListener(const engine::CollisionEvent& event) {
    if (event.phase != engine::CollisionPhase::Began) return;
    if (auto item = std::dynamic_pointer_cast<Item>(event.other)) magneticSensor_->startAttractingItem(item);
}

}  // namespace game
