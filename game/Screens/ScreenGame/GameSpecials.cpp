// The run controller's score, coins, the marking lines of the last and the best score, the
// effects of collected items and the five power-ups.
#include <string>
#include <string_view>
#include <utility>

#include "engine/App.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/CoinsRainStage.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"
#include "game/Screens/ScreenGame/SmasherEffect.hpp"
#include "game/Sprites/SpriteEffects.hpp"
#include "game/Screens/ScreenGame/RunSteering.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game {

namespace {
std::string specialText(std::string_view v) { return std::string(v); }

// Built on the first call and then reused, so a post of the score does not make the signal's text
// again.
const vl::Signal& scoreChangedSignal() {
    static const vl::Signal signal{specialText(kScoreChangedNotification)};
    return signal;
}

const vl::Signal& coinsChangedSignal() {
    static const vl::Signal signal{specialText(kCoinsChangedNotification)};
    return signal;
}
}  // namespace

// Sends the payload to the default notification centre. Moving the spare list out first is what
// keeps a nested post from overwriting the arguments that the outer notify is still handing round.
void Game::post(const vl::Signal& signal, std::initializer_list<vl::Value> payload) {
    // The payload list is kept between posts; a listener that posts again meanwhile gets a new
    // one.
    vl::Args args = std::move(spareArgs_);
    args.assign(payload.begin(), payload.end());
    vl::defaultNotificationCentre(app_)->notify(signal, args);
    // Emptied before it is kept, so the spare list does not hold on to the values of the last
    // post.
    args.clear();
    spareArgs_ = std::move(args);
}

// Keeps score_ derived from platformPoints_ and posts both, the score first and the points second;
// listeners read them by that order.
void Game::setScore(double platformPoints) {
    platformPoints_ = platformPoints;
    score_ = run::scoreOf(platformPoints);
    post(scoreChangedSignal(), {vl::Value(score_), vl::Value(platformPoints_)});
}

// Adds to the points and not to score_, so the result of scoreOf is never fed back into the next
// sum.
void Game::increaseScore(double points) { setScore(platformPoints_ + points); }

// Reached one timer step after the hero touches a platform's sensor, with a count of 1 for that
// platform.
void Game::increasePlatformCount(int count) { increaseScore(count * pointsPerPlatform()); }

void Game::resetScore() {
    platformPoints_ = 0;
    score_ = 0;
    post(scoreChangedSignal(), {vl::Value(0), vl::Value(0)});
}

// Listeners receive the new total, not the number of coins just added.
void Game::increaseCoins(int coins) {
    coins_ += coins;
    post(coinsChangedSignal(), {vl::Value(coins_)});
}

void Game::resetCoins() {
    coins_ = 0;
    post(coinsChangedSignal(), {vl::Value(0)});
}

// ---- markings ----

std::shared_ptr<vl::HighScoresManager> Game::highScores() {
    auto config = vl::require(app_, vl::configModule(app_, vl::modules::VLConfig::VLHighScoresManagerConfig));
    return vl::HighScoresManager::create(app_, config);
}

void Game::removeMarkings() {
    if (highScoreMarking_) highScoreMarking_->removeSelf();
    if (lastScoreMarking_) lastScoreMarking_->removeSelf();
    highScoreMarking_.reset();
    lastScoreMarking_.reset();
}

// Turns the stored last and best scores into platform counts, because updateMarkings compares them
// with totalPlatformCount_. Both counts are cleared first, so a category without a numeric score
// leaves its count empty and gets no marking.
void Game::initGameMarkings() {
    removeMarkings();
    lastScorePlatformCount_.reset();
    highScorePlatformCount_.reset();
    vl::Value info = highScores()->getInfoForCategory(params_.highScoreCategory);
    const vl::Value last = info["scores"][1], best = info["highScores"][1];
    if (last.isNumber()) lastScorePlatformCount_ = run::platformCountOfScore(last.asNumber(), pointsPerPlatform());
    if (best.isNumber()) highScorePlatformCount_ = run::platformCountOfScore(best.asNumber(), pointsPerPlatform());
    // The images of the markings this run can reach are made as it starts, so that reaching a
    // score in the middle of the run only places its marking.
    highScoreMarkingImage_ = highScorePlatformCount_ ? markingImage(kHighScoreMarkingFrame) : nullptr;
    lastScoreMarkingImage_ = lastScorePlatformCount_ ? markingImage(kLastScoreMarkingFrame) : nullptr;
}

// Called by stageEventListener after totalPlatformCount_ has gone up, so the count already
// includes the platform at platformY. The previous height must be saved before the new one
// replaces it, since addMarking needs both.
void Game::updateMarkings(double platformY) {
    lastPlatformY_ = currentPlatformY_;
    currentPlatformY_ = platformY;
    // The best score is tested first: when both counts are equal, only its marking is placed.
    if (highScorePlatformCount_ && *highScorePlatformCount_ == totalPlatformCount_)
        highScoreMarking_ = addMarking(highScoreMarkingImage_, kHighScoreMarkingFrame);
    else if (lastScorePlatformCount_ && *lastScorePlatformCount_ == totalPlatformCount_)
        lastScoreMarking_ = addMarking(lastScoreMarkingImage_, kLastScoreMarkingFrame);
}

engine::ImagePtr Game::markingImage(std::string_view frame) {
    return vl::imageFromImageSheet(app_, gameSheet_.imageSheet, *gameSheet_.sheetInfo, std::string(frame), true);
}

engine::ImagePtr Game::addMarking(engine::ImagePtr& made, std::string_view frame) {
    // The image made at the run's start, once; a marking placed again is made anew.
    auto image = made ? std::exchange(made, nullptr) : markingImage(frame);
    // Without a platform height the image is returned unplaced, outside the camera group. A null
    // image is passed on too, and removeMarkings copes with it.
    if (!image || !currentPlatformY_) return image;
    // Anchored by the middle of its right edge, so the line ends exactly at the right side of the
    // screen.
    image->setAnchor(1, 0.5);
    // Between two platforms the line sits 20 units above their midpoint: heights 400 and 600 give
    // 480. With no earlier platform it sits 40 above the current one, so 600 gives 560.
    const double y = lastPlatformY_ ? (*lastPlatformY_ + *currentPlatformY_) / 2 - 20 : *currentPlatformY_ - 40;
    image->setPosition(vl::screenGeometry(app_).screenRight, y);
    // Inside the camera group the line scrolls along with the platforms.
    cameraGroup_->insert(image);
    return image;
}

}  // namespace game

namespace game {

// ---- items ----

void Game::resolveItemEffect(const std::shared_ptr<Item>& item) {
    // Runs from a timer started in the collision listener, so bodies may be changed here. A type
    // that matches no branch has no effect.
    const std::string_view type = item->type;
    if (type == kCoinType1 || type == kCoinType2) {
        // A coin without a configuration, or without a value in it, counts as 1.
        increaseCoins(item->configuration && item->configuration->value ? *item->configuration->value : 1);
        // Held weakly because the item may be removed before the timer fires.
        std::weak_ptr<Item> weak = item;
        (void)startTimer(0, [weak](const vl::TimerEvent&) {
            auto it = weak.lock();
            if (!it) return;
            it->lockInPlace(true);
            if (auto b = it->body()) b->setBodyActive(false);
        });
    } else if (type == kPowerUpMagnetic) {
        startMagneticSpecial();
    } else if (type == kPowerUpSmasher) {
        startSmasherSpecial();
    } else if (type == kPowerUpFreeze) {
        startFreezeSpecial();
    } else if (type == kPowerUpShield) {
        startShieldSpecial();
    } else if (type == kPowerUpCoinsRain) {
        startCoinsRainSpecial();
    }
}

// ---- power-ups: each start runs its stop first, so a second pickup starts the full time ----

void Game::startMagneticSpecial() {
    stopMagneticSpecial();
    magneticSensor_->setPosition(hero_->x(), hero_->y());
    magneticSensor_->activate();
    // The flag records that the listener is connected; stopMagneticSpecial disconnects only when
    // it is set, which keeps it to one connection at a time.
    if (!hasMagneticCollision_) {
        hasMagneticCollision_ = true;
        std::weak_ptr<Game> weak = weakSelf();
        magnetCollision_ = magneticSensor_->on<engine::CollisionEvent>(weak, [weak](const engine::CollisionEvent& e) {
            if (auto self = weak.lock()) self->magneticCollisionEventListener(e);
            return false;
        });
    }
    std::weak_ptr<Game> weak = weakSelf();
    startTimer("magneticTimer", params_.powerUp(kPowerUpMagnetic), [weak](const vl::TimerEvent&) {
        if (auto self = weak.lock()) self->stopMagneticSpecial();
    });
}

void Game::stopMagneticSpecial() {
    stopTimer("magneticTimer");
    if (hasMagneticCollision_) {
        magnetCollision_.disconnect();
        hasMagneticCollision_ = false;
    }
    magneticSensor_->deactivate();
}

// A pickup while the smasher is running sends the hero the slim input and then the ball input
// within this one call.
void Game::startSmasherSpecial() {
    stopSmasherSpecial();
    smasherSensor_->activate();
    hero_->transitionWithInput(kHeroInputBall);
    std::weak_ptr<Game> weak = weakSelf();
    startTimer("smasherTimer", params_.powerUp(kPowerUpSmasher), [weak](const vl::TimerEvent&) {
        if (auto self = weak.lock()) self->stopSmasherSpecial();
    });
}

void Game::stopSmasherSpecial() {
    stopTimer("smasherTimer");
    smasherSensor_->deactivate();
    hero_->transitionWithInput(kHeroInputSlim);
}

// While frozen_ is set, move() scales the scroll by kFrozenScrollFactor; the steering is not
// affected.
void Game::startFreezeSpecial() {
    stopFreezeSpecial();
    frozenLayer_->setVisible(true);
    const double duration = params_.powerUp(kPowerUpFreeze);
    std::weak_ptr<Game> weak = weakSelf();
    // The loop sound starts 1500 ms in, and only for freezes longer than 2000 ms. A 5000 ms freeze
    // plays it for the last 3500 ms, and one of exactly 2000 ms stays without it.
    if (duration > 2000)
        startTimer("freezeSoundTimer", 1500, [weak](const vl::TimerEvent&) {
            if (auto self = weak.lock()) self->playGameSound(&VLAudioConfig::kSFXPowerupHourglassLoop);
        });
    frozen_ = true;
    startTimer("freezeTimer", duration, [weak](const vl::TimerEvent&) {
        if (auto self = weak.lock()) self->stopFreezeSpecial();
    });
}

void Game::stopFreezeSpecial() {
    static const vl::Value freezeSoundTimer("freezeSoundTimer");  // a text too long to make every game over
    stopTimer("freezeTimer");
    // Needed when the freeze ends before the 1500 ms are up, or the loop would start after it with
    // nothing left to stop it.
    stopTimer(freezeSoundTimer);
    frozen_ = false;
    frozenLayer_->setVisible(false);
    stopGameSound(&VLAudioConfig::kSFXPowerupHourglassLoop);
}

// Also called back by the hero's hit input with a layer count; without one, the configured value
// is used, cut to a whole number.
void Game::startShieldSpecial(std::optional<int> layers) {
    stopShieldSpecial();
    const int n = layers.value_or(static_cast<int>(params_.powerUp(kPowerUpShield)));
    // Stored before the range check, so a count outside 1 to 3 still reaches the hero but shows no
    // sprite.
    hero_->shieldLayers = n;
    if (n < 1 || n > 3) return;
    shieldEffect_ = app_.get<SpriteEffects>().create({.type = specialText(kShieldEffect), .id = n});
    if (!shieldEffect_) return;
    hero_->insert(shieldEffect_);
    shieldEffect_->setSequence(specialText(kEffectLoopSequence));
    shieldEffect_->play();
    wanderShield(shieldEffect_);
}

// The shield drifts within 25 units of the hero's centre, one wander after another; the tweens
// belong to the sprite and end with it.
void Game::wanderShield(const engine::SpritePtr& sprite) {
    auto& random = app_.random();
    // A random value of 0.9 gives an offset of 20, and 0.1 gives -20. Each leg takes between 1000
    // and 2000 ms.
    const double x = 50 * (random.real() - 0.5), y = 50 * (random.real() - 0.5);
    vl::TweenParams p{.x = x, .y = y, .transition = "inOutSine", .time = 1000 + random.real() * 1000};
    std::weak_ptr<Game> weak = weakSelf();
    std::weak_ptr<engine::Sprite> weakSprite = sprite;
    p.onComplete = [weak, weakSprite](const vl::Value&) {
        auto self = weak.lock();
        auto s = weakSprite.lock();
        // The chain goes on only for the sprite that is still the current shield, so a replaced
        // one does not start another leg.
        if (self && s && s == self->shieldEffect_ && !s->isRemoved()) self->wanderShield(s);
    };
    (void)vl::VLTransitionImproved::to(app_, vl::TweenObject(sprite), std::move(p));
}

void Game::stopShieldSpecial() {
    if (shieldEffect_) shieldEffect_->removeSelf();
    // Clearing the pointer also makes the comparison in wanderShield fail for the old sprite.
    shieldEffect_.reset();
}

// A collected item that has no platform is taken out through coinsRain_, in the collision
// listener's collect callback.
void Game::startCoinsRainSpecial() { coinsRain_->startSpawning(static_cast<int>(params_.powerUp(kPowerUpCoinsRain))); }

void Game::stopCoinsRainSpecial() { stopTimer("cornucopiaTimer"); }

}  // namespace game
