#pragma once
// The run controller (`Game.new`, the module "Screens.ScreenGame.Game"): one display group
// that owns everything of a run: the scrolling camera group with the platforms, the hero and
// its sensors, the background, the chronometer whose ticks drive the run, the steering
// control, the waves manager, the run's overlays, the score and the coins.
//
// States (the run state machine):
//   Initial  - the start overlay and the start platform; the chronometer ticks (the hero can
//              be steered) but nothing scrolls. Start: Started. Finish: Ended.
//   Started  - the shaft scrolls. End (a death with a continue credit): Continue. Finish (a
//              death without one): Ended. Restart: Initial.
//   Continue - the counting continue button, 3 s. Continue: Started. NotContinue: Ended.
//              Restart: Initial.
//   Ended    - the score goes to the high scores, the coins to the ledger, and 1250 ms later
//              kGameOverNotification (score, the category's high-score list, coins). Final.
//
// The tree, bottom to top: the backdrop, the shaft wall (a vl::Parallax of one layer on the tile
// grid: rows of "background_ingame" a screen wide and 141 high, factors x 0 and y 0.5, placed on
// every camera update; its tiles pass between the layer and the pool "parallaxBackgroundTiles"
// of 14, kept hidden in the controller group), the camera group (the platform stage's group, the hero, the magnet
// and smasher sensors joined to the hero, the pickups' group, the ball), the touch area of touch
// steering, the frozen layer (blue through the mask "mask_frozen.png"), the continue button
// (button style 21); the start overlay (box style 3, header style 2 "GET READY...", button style
// 23), the control hint and the game-over popup come and go. A restart rebuilds the start
// platform and the start overlay and resets score, coins, markings, waves and the chronometer
// (the hero's shield stays). A run left by RESTART or EXIT never reaches Ended: its coins are
// added to the balance then (they were collected); its score is not recorded (an unfinished run
// sets no high score).
//
// The tick (the chronometer's "chronometer" event): the scroll (a fifth while frozen), steering,
// the side wrap, the camera, and on ticks 1, 11, 21 ... the platform stage's update and the top
// check; the numbers are the pure functions of RunSteering.hpp. Collisions dispatch on the
// `bodyId` field of the other body's host; a change of bodies waits a frame (deferred outcomes
// are 1 ms timers). A hole-breaking platform's floor is broken by the run itself
// (breakHoleFloor; the platform's vanish is never sent): its fixture leaves the body a frame
// after a ball's landing, 400 ms after a step.
//
// The per-tick work lives in GameLoop.cpp, scoring, markings and power-ups in GameSpecials.cpp.
// Every delayed step is one of the controller's timers (TimerControls): they pause with the run,
// and a restart or the teardown cancels every one of them, so nothing of an old run lands in
// the next.
//
// Ownership: the scene's view holds the controller; the controller holds its parts. Listeners
// it registers are ScopedConnection members or bound to it weakly.
#include <array>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/physics/BodyHost.hpp"
#include "engine/widget/Button.hpp"
#include "game/Screens/ScreenGame/GameConfiguration.hpp"
#include "game/Screens/ScreenGame/GameWavesManager.hpp"
#include "game/Screens/ScreenGame/Hero.hpp"
#include "vllibrary/VLCache.hpp"
#include "vllibrary/VLChronometer.hpp"
#include "vllibrary/VLGridController.hpp"
#include "vllibrary/VLStateMachine.hpp"
#include "vllibrary/VLSteeringControl.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTransitionImproved.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace engine {
class App;
}
namespace vl {
class HighScoresManager;
class VLAccelerometerControl;
struct StageEvent;
struct TouchControlEvent;
struct Signal;
}

namespace game {
class Block;
class CoinsRainStage;
class Item;
class MagneticEffect;
class Platform;
class PlatformStage;
class SmasherEffect;
}  // namespace game

namespace game {

// The run's state and input names (each its own name).
inline constexpr std::string_view kGameStateInitial = "kGameStateInitial";
inline constexpr std::string_view kGameStateStarted = "kGameStateStarted";
inline constexpr std::string_view kGameStateEnded = "kGameStateEnded";
inline constexpr std::string_view kGameStateContinue = "kGameStateContinue";
inline constexpr std::string_view kGameInputStart = "kGameInputStart";
inline constexpr std::string_view kGameInputContinue = "kGameInputContinue";
inline constexpr std::string_view kGameInputNotContinue = "kGameInputNotContinue";
inline constexpr std::string_view kGameInputRestart = "kGameInputRestart";
inline constexpr std::string_view kGameInputEnd = "kGameInputEnd";
inline constexpr std::string_view kGameInputFinish = "kGameInputFinish";

// The delays of the run, ms.
inline constexpr double kGameOverDispatchDelay = 1250;
inline constexpr double kContinueStepDelay = 1000;
inline constexpr int kContinueCount = 3;
inline constexpr int kShakeFrames = 25;
// The background's tile pool: its id and size (all of them made with the run).
inline constexpr std::string_view kParallaxBackgroundTilesCache = "parallaxBackgroundTiles";
inline constexpr std::size_t kParallaxBackgroundTiles = 14;
// The hole floor: the fixture the hero touches (numbered from 1 in the platform's body), and
// the wait before its tiles fall when not landed on as a ball, ms.
inline constexpr int kHoleFloorFixture = 2;
inline constexpr double kHoleFloorBreakDelay = 500;

class Game : public engine::Group,
             public vl::TimerControls,
             public vl::StateMachine,
             public vl::ImprovedTransitionControls,
             public HeroGame {
public:
    Game(engine::App& app, RunParameters parameters);
    ~Game() override;
    std::string typeName() const override { return "game"; }
    // The dynamic face: the run's operations and its live fields.
    VL_BOUND(Game);

    // ---- run states ----
    // `init`: the hero skin loaded again (no work when it is); the scene calls it on enter.
    void init();
    void pause();
    void resume();
    // resume, then the restart input unless the hero is dying.
    void restart();
    void finish();
    // Ends the controller (the scene's exit).
    void teardown();
    void resetVariables();
    // The hero is in its death (dying, the continue offer, the end of the run): no pause then.
    bool heroIsDying() const;

    // ---- scoring (GameSpecials.cpp) ----
    void setScore(double platformPoints);
    void increaseScore(double points = 1);
    void increasePlatformCount(int count = 1);
    void resetScore();
    void increaseCoins(int coins = 1);
    void resetCoins();
    // The marking lines: the counts at which the last and the best stored score are reached
    // (Initial), and the line drawn when a counted platform reaches one (y: the platform's).
    void initGameMarkings();
    void updateMarkings(double platformY);
    void removeMarkings();
    double pointsPerPlatform() const { return pointsPerPlatform_; }

    // ---- items and power-ups (GameSpecials.cpp) ----
    void resolveItemEffect(const std::shared_ptr<Item>& item);
    void startMagneticSpecial();
    void stopMagneticSpecial();
    void startSmasherSpecial();
    void stopSmasherSpecial();
    void startFreezeSpecial();
    void stopFreezeSpecial();
    void startShieldSpecial(std::optional<int> layers = std::nullopt);
    void stopShieldSpecial() override;
    void startCoinsRainSpecial();
    void stopCoinsRainSpecial();

    // ---- the run loop (GameLoop.cpp) ----
    void chronometerEventListener(const vl::ChronometerEvent& event);
    void touchEventListener(const vl::TouchControlEvent& event);
    void stageEventListener(const vl::StageEvent& event);
    // The hero's and the ball's collisions (`ofBall`: the event came from the ball body).
    void collisionEventListener(const engine::CollisionEvent& event, bool ofBall);
    void magneticCollisionEventListener(const engine::CollisionEvent& event);
    void resolveBlockCollision(const std::shared_ptr<Block>& block);
    void move();
    void setSpeed(const WaveSpeed& speed);
    void loadCurrentWave();
    void updateWaves();
    void updateCameraFocus(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);
    void setHeroVelocity(std::optional<double> velocityX = std::nullopt);
    void changeHeroVelocity(std::optional<double> velocityX = std::nullopt);
    void increaseHeroVelocity(double orientation);
    void decreaseHeroVelocity();
    void setHeroPosition(double x, double y);
    void updateHeroPosition();
    void checkHeroPosition();
    bool checkPositionInLimits(double x, double y) const;

    // ---- what the hero asks of its run ----
    void pauseChronometer() override;
    void deactivateMagneticSensor() override;

    // ---- the continue offer ----
    void startContinueTimer(int count);
    void stopContinueTimer();
    void continueButtonEvent();

    // ---- listeners ----
    void registerNotifications();
    void deregisterNotifications();
    void addEventListeners();
    void removeEventListeners();
    // A runtime listener of E calling `listener` while the game lives.
    template <engine::TypedEvent E>
    engine::Connection hearRuntime(const std::weak_ptr<Game>& weak, void (Game::*listener)(const E&));

    // ---- fields ----
    engine::App& app() const { return app_; }
    int score() const { return score_; }
    double platformPoints() const { return platformPoints_; }
    int coins() const { return coins_; }
    int totalPlatformCount() const { return totalPlatformCount_; }
    std::optional<int> lastScorePlatformCount() const { return lastScorePlatformCount_; }
    std::optional<int> highScorePlatformCount() const { return highScorePlatformCount_; }
    bool frozen() const { return frozen_; }
    bool isAccelerating() const { return isAccelerating_; }
    bool hasGeneralEventListeners() const { return hasGeneralEventListeners_; }
    const std::shared_ptr<vl::Chronometer>& chronometer() const { return chronometer_; }
    const std::shared_ptr<vl::SteeringControl>& control() const { return control_; }
    const std::string& controlType() const { return controlType_; }
    const engine::GroupPtr& cameraGroup() const { return cameraGroup_; }
    const engine::widget::ButtonPtr& continueButton() const { return continueButton_; }
    const engine::GroupPtr& gameStartOverlay() const { return gameStartOverlay_; }
    const engine::widget::ButtonPtr& startButton() const { return startButton_; }
    const engine::ImagePtr& gameOverImage() const { return gameOverImage_; }
    const engine::ImagePtr& controlTutorialImage() const { return controlTutorialImage_; }
    const engine::GroupPtr& frozenLayer() const { return frozenLayer_; }
    const RunParameters& configuration() const { return params_; }
    const std::shared_ptr<Hero>& hero() const { return hero_; }
    const std::shared_ptr<MagneticEffect>& magneticSensor() const { return magneticSensor_; }
    const std::shared_ptr<SmasherEffect>& smasherSensor() const { return smasherSensor_; }
    const std::shared_ptr<PlatformStage>& platformStage() const { return platformStage_; }
    const std::shared_ptr<CoinsRainStage>& coinsRain() const { return coinsRain_; }
    const GameWavesManager& wavesManager() const { return wavesManager_; }
    const std::shared_ptr<Platform>& initialPlatform() const { return initialPlatform_; }
    const WaveSpeed& speed() const { return speed_; }
    std::optional<int> goalPlatformCount() const { return goalPlatformCount_; }
    const std::shared_ptr<vl::Parallax>& parallaxBackground() const { return parallaxBackground_; }
    // The controller's object pools (the background tiles' among them).
    vl::CachePools& caches() { return *caches_; }
    const engine::ImagePtr& highScoreMarking() const { return highScoreMarking_; }
    const engine::ImagePtr& lastScoreMarking() const { return lastScoreMarking_; }

private:
    friend std::shared_ptr<Game> makeGame(engine::App& app, RunParameters parameters);
    void build();
    void installStateMachine();
    std::shared_ptr<Game> self() { return std::static_pointer_cast<Game>(shared_from_this()); }
    std::weak_ptr<Game> weakSelf() { return self(); }
    void send(std::string_view input);
    // Posts on the default notification centre.
    void post(const vl::Signal& signal, std::initializer_list<vl::Value> payload);

    // state actions
    void onEnterInitial();
    void onStartingGame();
    void onTransitionToGameOver();
    void onEnterContinue();
    void onExitContinue();
    void onContinuingGame();
    void onTransitionOutOfGameOver();
    void onEnterEnded();
    void onRestartingGame();

    void breakHoleFloor(const std::shared_ptr<Platform>& platform, bool ball);
    void showStartOverlay();
    void wanderShield(const engine::SpritePtr& sprite);
    void addInitialPlatform();
    void addGameBackground();
    engine::DisplayObjectPtr makeTile();
    engine::DisplayObjectPtr takeBackgroundTile();
    void recycleBackgroundTile(const vl::Value& tile);
    void finishPlatformStage();
    void steer(bool touch, std::optional<double> velocityX);
    void updateSprites(double target, double vy, double m, double fallThreshold);
    // The inputs of a steering step (kSteerInputNames holds their names).
    enum SteerInput : unsigned { kSteerFall, kSteerIdle, kSteerRunLeft, kSteerRunRight, kSteerTurnLeft, kSteerTurnRight };
    static constexpr std::size_t kSteerInputs = 6;
    static constexpr std::array<std::string_view, kSteerInputs> kSteerInputNames{
        kHeroInputFall, kHeroInputIdle, kHeroInputRunLeft, kHeroInputRunRight, kHeroInputTurnLeft, kHeroInputTurnRight};
    unsigned heroTakes() const;
    // Sends the input when `takes` holds it, with the state before the step as its parameters'
    // heroState (`withState`) or without parameters.
    void sendHeroInput(SteerInput input, bool withState, unsigned& takes);
    // heroTakes' answers: per state table, one bit per steering input.
    struct Takes {
        const void* table = nullptr;
        unsigned inputs = 0;
    };
    mutable std::array<Takes, 8> takes_{};
    mutable std::shared_ptr<const vl::StateMachine::States> takesStates_;
    HeroInputParams steerParams_;      // sendHeroInput's parameters
    std::string heroStateBefore_;      // updateSprites' reading of the hero's state
    bool heroStateKept_ = false;       // heroStateBefore_ holds the running step's reading
    bool heroInBallForm() const;
    // state() == kGameStateStarted.
    bool isStarted() const;
    mutable std::shared_ptr<const vl::StateMachine::States> startedStates_;  // what startedKey_ is of
    mutable const std::string* startedKey_ = nullptr;  // kGameStateStarted's key there, if it has one
    void playGameSound(const vl::SoundInfoPtr VLAudioConfig::*sound, double volume = 1);
    void stopGameSound(const vl::SoundInfoPtr VLAudioConfig::*sound);
    void showControlTutorial();
    void hideControlTutorial();
    void shakeGame();
    void rockGameOverImage(double to);
    std::shared_ptr<vl::HighScoresManager> highScores();
    void bankRunCoins();
    // The image of a marking: the one `made` holds (taken from it), else a new one, placed
    // between the last two platforms at the screen's right edge.
    engine::ImagePtr addMarking(engine::ImagePtr& made, std::string_view frame);
    engine::ImagePtr markingImage(std::string_view frame);

    engine::App& app_;
    RunParameters params_;
    vl::ImageSheetWithInfo gameSheet_;

    std::shared_ptr<vl::CachePools> caches_ = std::make_shared<vl::CachePools>();
    std::shared_ptr<vl::Parallax> parallaxBackground_;
    engine::GroupPtr platformStageSubgroup_, itemsSubgroup_;
    std::shared_ptr<Hero> hero_;
    std::shared_ptr<MagneticEffect> magneticSensor_;
    std::shared_ptr<SmasherEffect> smasherSensor_;
    std::shared_ptr<PlatformStage> platformStage_;
    std::shared_ptr<CoinsRainStage> coinsRain_;
    GameWavesManager wavesManager_;
    std::shared_ptr<Platform> initialPlatform_;
    engine::SpritePtr shieldEffect_;
    WaveSpeed speed_{};
    std::optional<engine::PhysicsVec> lastVelocity_;

    engine::GroupPtr cameraGroup_;
    engine::GroupPtr frozenLayer_;
    std::shared_ptr<vl::Chronometer> chronometer_;
    std::shared_ptr<vl::SteeringControl> control_;
    const vl::VLAccelerometerControl* tiltControl_ = nullptr;  // control_ when it is the tilt one
    std::string controlType_;
    bool touchControl_ = false;  // controlType_ is kControlTouch
    engine::widget::ButtonPtr continueButton_;
    engine::GroupPtr gameStartOverlay_;
    engine::widget::ButtonPtr startButton_;
    engine::ImagePtr controlTutorialImage_, gameOverImage_;
    engine::ImagePtr gameOverPopup_;  // made with the run; gameOverImage_ while it shows
    engine::GroupPtr gameOverPopupStore_;  // holds the popup outside the picture meanwhile
    bool rocking_ = false;            // the popup swings until the run goes on or ends
    int shakeCount_ = 0;              // frames of the game-over shake so far

    engine::ImagePtr highScoreMarking_, lastScoreMarking_;
    static constexpr std::string_view kHighScoreMarkingFrame = "line_highscore", kLastScoreMarkingFrame = "line_lastscore";
    // The markings' images made as the run starts, until the run reaches their scores.
    engine::ImagePtr highScoreMarkingImage_, lastScoreMarkingImage_;
    std::optional<double> lastPlatformY_, currentPlatformY_;

    double pointsPerPlatform_ = 35.04;
    int score_ = 0;
    double platformPoints_ = 0;
    int coins_ = 0;
    vl::Args spareArgs_;  // the payload list of post, kept between posts
    int totalPlatformCount_ = 0;
    std::optional<int> goalPlatformCount_;
    std::optional<int> lastScorePlatformCount_, highScorePlatformCount_;
    bool isAccelerating_ = false;
    bool frozen_ = false;
    bool hasGeneralEventListeners_ = false;
    bool coinsBanked_ = false;
    bool hasMagneticCollision_ = false;
    bool addingInitialPlatform_ = false;  // the run's coins went to the balance
    std::shared_ptr<vl::Tween> startFade_;

    // the run listeners and the notifications heard
    engine::ScopedConnection chronometerListener_, touchListener_, stageListener_, heroCollision_, ballCollision_,
        magnetCollision_;
    engine::ScopedConnection pauseNote_, restartNote_, resumeNote_;
};

// `Game.new(parameters)`: the run, already in Initial.
std::shared_ptr<Game> makeGame(engine::App& app, RunParameters parameters);

// The module "Screens.ScreenGame.Game": `new()` makes a run on the run parameters the module
// GameConfiguration holds.
class GameModule : public vl::ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(GameModule);
    std::string typeName() const override { return "Game"; }
    std::shared_ptr<Game> create() const;
};

}  // namespace game
