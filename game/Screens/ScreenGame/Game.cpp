#include "game/Screens/ScreenGame/Game.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Events.hpp"
#include "engine/Random.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Block.hpp"
#include "game/Screens/ScreenGame/CoinsRainStage.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "game/Screens/ScreenGame/MagneticEffect.hpp"
#include "game/Screens/ScreenGame/Platform.hpp"
#include "game/Screens/ScreenGame/PlatformStage.hpp"
#include "game/Screens/ScreenGame/SmasherEffect.hpp"
#include "game/Sprites/SpriteHero.hpp"
#include "game/VLStyleConfig.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAccelerometerControl.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLHighScoresManager.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTouchControl.hpp"

namespace game {

namespace {
std::string str(std::string_view v) { return std::string(v); }

// The most tweens a run has live at once, with room to spare: the widest platform (26 tiles)
// breaking apart tweens every tile, and two of them can crack together while pickups fly to the
// counter, the coin rain falls and the hero, the popups and the tutorial tween.
constexpr std::size_t kRunTweens = 96;
// The most delayed calls a run has live at once, with room to spare: the coin rain's steps, a
// timer a counted platform, the pickups' and specials' effects, the hero's and the blocks' own.
constexpr std::size_t kRunTimers = 64;
// The most pickups a run has at once, with room to spare: a few streamed platforms with their
// rows of coins, and a coin rain.
constexpr std::size_t kRunItems = 48;
// The most sprites made in play that a run has at once, with room to spare: each pickup's
// sprite and sparkle, and the effects.
constexpr std::size_t kRunSprites = 2 * kRunItems + 16;
// The most listeners that objects made in play have at once, with room to spare: each pickup's
// sprite hears its frames, and the effects and popups theirs.
constexpr std::size_t kRunListeners = kRunItems + 16;
// The most bodies a run adds to its world at once, with room to spare: every pickup, and the
// streamed platforms with their sensors.
constexpr std::size_t kRunBodies = kRunItems + 32;
// The most contacts that begin or end in one step, with room to spare: the hero landing among a
// row of coins on a platform's sensor while a coin rain lands.
constexpr std::size_t kRunContacts = 32;

// The continue offer's post, made once (the run makes it as it loads).
const vl::Signal& continueSignal() {
    static const vl::Signal signal{std::string(kContinueNotification)};
    return signal;
}
// The popup's swings run under one id; its value for the lookups is made once.
constexpr std::string_view kGameOverTransition = "gameOverTransition";
const vl::Value& gameOverTransitionId() {
    static const vl::Value id(kGameOverTransition);
    return id;
}
}  // namespace

// ---- construction ----

Game::Game(engine::App& app, RunParameters parameters)
    : TimerControls(app),
      app_(app),
      params_(std::move(parameters)),
      wavesManager_(app, params_.waves ? *params_.waves : std::vector<Wave>{}) {
    pointsPerPlatform_ = params_.pointsPerPlatform;
}

Game::~Game() = default;

std::shared_ptr<Game> makeGame(engine::App& app, RunParameters parameters) {
    auto game = std::make_shared<Game>(app, std::move(parameters));
    game->build();
    return game;
}

void Game::build() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    // Loading the run makes room for what its play makes in bursts, so that no burst takes heap
    // room in the middle of a frame (a run that needs more still plays: the pools grow).
    vl::VLTransitionImproved::reserve(app_, kRunTweens);
    vl::VLTransitionImproved::reserveIds(kGameOverTransition, 1);
    vl::reserveTimers(app_, kRunTimers);
    Item::reserve(app_, kRunItems);
    engine::Sprite::reserve(kRunSprites);
    engine::EventDispatcher::reserve(kRunListeners);
    (void)continueSignal();
    auto& physics = app_.get<engine::PhysicsWorld>();
    physics.start();
    physics.reserve(kRunBodies, kRunContacts);
    physics.setGravity(0, 40);
    app_.get<SpriteHero>().loadHeroSkin(params_.hero.type);
    gameSheet_ = vl::newImageSheet(app_, str(gameResourcesFolder) + "Game-sheet.png",
                                   str(gameResourcesPath) + "Game-sheet");
    // The game-over popup, made with the run and kept outside the picture until a game over
    // shows it on top.
    gameOverPopup_ = vl::imageFromImageSheet(app_, gameSheet_.imageSheet, *gameSheet_.sheetInfo, "popup_gameover", true);
    gameOverPopupStore_ = engine::Group::create();
    gameOverPopupStore_->insert(gameOverPopup_);

    auto backdrop = engine::Rect::create(g.screenWidth, g.screenHeight);
    backdrop->setPosition(g.centerX, g.centerY);
    backdrop->setFillColor(0.09, 0.12, 0.25);
    insert(backdrop);
    addGameBackground();

    cameraGroup_ = engine::Group::create();
    insert(cameraGroup_);
    platformStageSubgroup_ = engine::Group::create();
    cameraGroup_->insert(platformStageSubgroup_);

    hero_ = Hero::create(app_, {.type = params_.hero.type});
    hero_->setPosition(g.centerX, g.screenTop + 125);
    cameraGroup_->insert(hero_);
    hero_->game = std::static_pointer_cast<HeroGame>(self());
    std::shared_ptr<engine::Body> heroBody = hero_->addBody();

    magneticSensor_ = MagneticEffect::create(app_);
    magneticSensor_->setPosition(hero_->x(), hero_->y());
    cameraGroup_->insert(magneticSensor_);
    if (auto b = magneticSensor_->body()) (void)physics.newPivotJoint(*heroBody, *b, hero_->x(), hero_->y());
    magneticSensor_->deactivate();

    smasherSensor_ = SmasherEffect::create(app_);
    smasherSensor_->setPosition(hero_->x(), hero_->y());
    cameraGroup_->insert(smasherSensor_);
    if (auto b = smasherSensor_->body()) (void)physics.newWeldJoint(*heroBody, *b, hero_->x(), hero_->y());
    smasherSensor_->deactivate();

    itemsSubgroup_ = engine::Group::create();
    cameraGroup_->insert(itemsSubgroup_);
    hero_->addBall(*cameraGroup_);

    chronometer_ = vl::Chronometer::create(app_, {.tick = params_.gameChronometer.tick,
                                                  .initialTime = params_.gameChronometer.initialTime});
    chronometer_->stop();

    controlType_ = app_.get<vl::VLSettingsFile>().read(kCurrentGameControl, str(kControlAccelerometer)).stringOr(
        str(kControlAccelerometer));
    touchControl_ = controlType_ == kControlTouch;
    if (controlType_ == kControlAccelerometer) {
        control_ = vl::VLAccelerometerControl::create(
            app_, {.xAcceleration = 1.5, .yAcceleration = 1.5, .frequency = 20,
                   .suportedOrientations = {"portrait", "portraitUpsideDown"}});
    } else {
        auto area = engine::Rect::create(g.screenWidth, g.screenHeight);
        area->setPosition(g.centerX, g.centerY);
        area->setVisible(false);
        area->setHitTestable(true);
        insert(area);
        control_ = vl::VLTouchControl::create(app_, {.group = area});
    }
    control_->activate();
    tiltControl_ = dynamic_cast<const vl::VLAccelerometerControl*>(control_.get());

    platformStage_ = PlatformStage::create(app_, platformStageSubgroup_, PlatformStage::runConfiguration(app_),
                                           g.screenTop + g.screenHeight);
    // Room for the largest wave's batch, so that loading waves in play takes no heap room.
    int largestWave = 0;
    for (const Wave& w : wavesManager_.waves()) largestWave = std::max(largestWave, w.goalPlatforms);
    platformStage_->reserve(static_cast<std::size_t>(largestWave));

    // The frost: a blue screen seen through the mask, clear in the middle.
    frozenLayer_ = engine::Group::create();
    frozenLayer_->setPosition(g.centerX, g.centerY);
    auto frost = engine::Rect::create(g.screenWidth, g.screenHeight);
    frost->setFillColor(50.0 / 255, 50.0 / 255, 240.0 / 255, 1);
    frozenLayer_->insert(frost);
    frozenLayer_->setMask(engine::Mask::create(app_, str(gameResourcesFolder) + "mask_frozen.png"));
    frozenLayer_->setVisible(false);
    insert(frozenLayer_);

    coinsRain_ = CoinsRainStage::create(app_, cameraGroup_);
    coinsRain_->init();

    std::weak_ptr<Game> weak = weakSelf();
    continueButton_ = vl::VLStyle::newButton(app_, {.id = "continueButton", .style = style::kButtonContinueRun,
                                                    .label = "3", .x = g.centerX, .y = g.centerY,
                                                    .onRelease = [weak](const engine::widget::ButtonEvent&) {
                                                        if (auto self = weak.lock()) self->continueButtonEvent();
                                                    }});
    continueButton_->setVisible(false);
    insert(continueButton_);

    app_.get<BlockModule>().initCache();
    installStateMachine();
    resetState();
    registerNotifications();
}

// The shaft's wall: a parallax group of one layer, rows of the background tile one screen wide
// and 141 high, endless up and down, following half of the camera's vertical movement and none
// of its horizontal one. Its tiles come from the pool "parallaxBackgroundTiles" (14, all made
// here); a tile the layer lets go of is hidden, kept in the controller and offered back to the
// pool, and only one the full pool refuses is destroyed.
void Game::addGameBackground() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    auto pool = caches_->addCacheForId(vl::Value(str(kParallaxBackgroundTilesCache)), kParallaxBackgroundTiles);
    for (std::size_t i = 0; i < kParallaxBackgroundTiles; ++i) {
        auto tile = makeTile();
        tile->setVisible(false);
        insert(tile);
        (void)pool->addObjectToCache(vl::Value(std::static_pointer_cast<vl::Object>(tile)));
    }
    std::weak_ptr<Game> weak = weakSelf();
    vl::GridImage image;
    image.image = vl::Value(vl::Function([weak](const vl::Args&) -> vl::Value {
        auto self = weak.lock();
        if (!self) return {};
        return vl::Value(std::static_pointer_cast<vl::Object>(self->takeBackgroundTile()));
    }));
    vl::ParallaxLayer layer;
    layer.grid.images = {{image}};
    layer.grid.width = g.screenWidth;
    layer.grid.height = 141;
    layer.grid.exitOffsetTop = 1;
    layer.grid.exitOffsetBottom = 1;
    layer.grid.loopsX = false;
    layer.grid.loopsY = true;
    layer.velocityFactorX = 0;
    layer.velocityFactorY = 0.5;
    layer.zIndex = 1;
    parallaxBackground_ = vl::Parallax::create(app_, {layer});
    std::weak_ptr<vl::GridController> grid = parallaxBackground_->layers().front();
    parallaxBackground_->layers().front()->stage().removeItem = [weak, grid](vl::VLStage&, const vl::Value& tile) {
        if (auto g = grid.lock()) g->freeCellOf(tile);
        if (auto self = weak.lock())
            self->recycleBackgroundTile(tile);
        else if (auto object = tile.asObjectOf<engine::DisplayObject>())
            object->removeSelf();
    };
    parallaxBackground_->setX(g.screenLeft);
    parallaxBackground_->setY(g.centerY);
    insert(parallaxBackground_);
}

// A row of "background_ingame": enough copies to cover the screen's width, each overlapping
// the one before by a unit, one unit taller than its row so that rows overlap too.
engine::DisplayObjectPtr Game::makeTile() {
    const double tiles = std::floor(vl::screenGeometry(app_).screenWidth / 141) + 1;
    vl::TiledImageParams p;
    p.image.imageSheet = gameSheet_.imageSheet;
    p.image.sheetInfo = vl::Value(std::const_pointer_cast<vl::SheetInfo>(gameSheet_.sheetInfo));
    p.image.name = "background_ingame";
    p.image.usePlainImage = true;
    p.horizontalTiles = tiles;
    p.width = tiles * 141;
    p.height = 142;
    p.tileOffsetX = -1;
    return vl::VLStyle::newTiledImage(app_, p);
}

namespace {
// The background tiles' pool key, made once (tiles are taken and given back all through a run).
const vl::Value& gameBackgroundTilesKey() {
    static const vl::Value key{kParallaxBackgroundTilesCache};
    return key;
}
}  // namespace

engine::DisplayObjectPtr Game::takeBackgroundTile() {
    const vl::Value pooled = caches_->getObjectFromCacheId(gameBackgroundTilesKey());
    engine::DisplayObjectPtr tile = pooled.asObjectOf<engine::DisplayObject>();
    if (!tile) tile = makeTile();
    tile->setVisible(true);
    return tile;
}

void Game::recycleBackgroundTile(const vl::Value& tile) {
    auto object = tile.asObjectOf<engine::DisplayObject>();
    if (!object) return;
    object->setVisible(false);
    insert(object);
    if (!caches_->addObjectToCacheId(gameBackgroundTilesKey(), tile)) object->removeSelf();
}

void Game::installStateMachine() {
    using SM = vl::StateMachine;
    auto states = std::make_shared<SM::States>();
    auto on = [this](void (Game::*f)()) {
        return [this, f](SM&, const vl::Args&) { (this->*f)(); };
    };
    auto step = [this](std::initializer_list<void (Game::*)()> fs) {
        std::vector<void (Game::*)()> list(fs);
        return SM::TransitionAction(
            [this, list](SM&, const vl::Args&, const std::string&, const std::string&) {
                for (auto f : list) (this->*f)();
            });
    };
    (*states)[str(kGameStateInitial)] = {
        on(&Game::onEnterInitial), {},
        {{str(kGameInputStart), {str(kGameStateStarted), step({&Game::onStartingGame})}},
         {str(kGameInputFinish), {str(kGameStateEnded), step({&Game::onTransitionToGameOver})}}}};
    (*states)[str(kGameStateStarted)] = {
        {}, {},
        {{str(kGameInputEnd), {str(kGameStateContinue), step({&Game::onTransitionToGameOver})}},
         {str(kGameInputFinish), {str(kGameStateEnded), step({&Game::onTransitionToGameOver})}},
         {str(kGameInputRestart), {str(kGameStateInitial), step({&Game::onRestartingGame})}}}};
    (*states)[str(kGameStateContinue)] = {
        on(&Game::onEnterContinue), on(&Game::onExitContinue),
        {{str(kGameInputContinue), {str(kGameStateStarted), step({&Game::onContinuingGame})}},
         {str(kGameInputNotContinue), {str(kGameStateEnded)}},
         {str(kGameInputRestart),
          {str(kGameStateInitial), step({&Game::onContinuingGame, &Game::onRestartingGame})}}}};
    (*states)[str(kGameStateEnded)] = {on(&Game::onEnterEnded), {}, {}};
    addStateMachine({.initialState = str(kGameStateInitial), .initialParameters = {}, .states = states});
}

void Game::send(std::string_view input) { transitionWithInput(str(input)); }

// ---- operations ----

void Game::init() { app_.get<SpriteHero>().loadHeroSkin(params_.hero.type); }

bool Game::heroIsDying() const { return hero_->state() == kHeroStateDie; }

void Game::pauseChronometer() { chronometer_->pause(); }

void Game::deactivateMagneticSensor() { magneticSensor_->deactivate(); }

void Game::finish() { send(kGameInputFinish); }

void Game::pause() {
    pauseAllTimers();
    pauseAllTransitions();
    app_.get<engine::PhysicsWorld>().pause();
    control_->deactivate();
    if (state() != kGameStateContinue && state() != kGameStateEnded) removeEventListeners();
    hero_->pause();
    for (const auto& platform : platformStage_->platformItems()) platform->pause();
    coinsRain_->pause();
    if (state() != kGameStateInitial) chronometer_->pause();
}

void Game::resume() {
    resumeAllTimers();
    resumeAllTransitions();
    app_.get<engine::PhysicsWorld>().start();
    control_->activate();
    if (state() != kGameStateContinue && state() != kGameStateEnded) addEventListeners();
    hero_->resume();
    for (const auto& platform : platformStage_->platformItems()) platform->resume();
    coinsRain_->resume();
    if (state() != kGameStateInitial) chronometer_->resume();
}

void Game::restart() {
    resume();
    if (!heroIsDying()) send(kGameInputRestart);
}

void Game::teardown() {
    bankRunCoins();
    app_.get<BlockModule>().clearBlockCaches();
    coinsRain_->finish();
    stopAllTimers();
    vl::VLTransitionImproved::cancel(startFade_);
    cancelAllTransitions();
    removeEventListeners();
    deregisterNotifications();
    finishPlatformStage();
    app_.get<BlockModule>().clearBlockCaches();
    chronometer_->stop();
    control_->deactivate();
    const auto& sounds = app_.get<VLAudioConfig>();
    app_.get<vl::VLAudio>().stopGroup(sounds.kGameMusicGroup);
}

void Game::resetVariables() {
    totalPlatformCount_ = 0;
    lastPlatformY_.reset();
    currentPlatformY_.reset();
    initGameMarkings();
    stopSmasherSpecial();
    stopMagneticSpecial();
    stopFreezeSpecial();
    goalPlatformCount_.reset();
    wavesManager_.resetWaves();
    loadCurrentWave();
    chronometer_->reset();
    isAccelerating_ = false;
    resetScore();
    resetCoins();
    coinsBanked_ = false;
}

// ---- listeners ----

void Game::registerNotifications() {
    auto centre = vl::defaultNotificationCentre(app_);
    std::weak_ptr<Game> weak = weakSelf();
    auto call = [weak](void (Game::*f)()) {
        return vl::Value(vl::Function([weak, f](const vl::Args&) {
            if (auto self = weak.lock()) ((*self).*f)();
            return vl::Value();
        }));
    };
    pauseNote_ = centre->registerCallback(str(kPauseNotification), call(&Game::pause), weak);
    restartNote_ = centre->registerCallback(str(kRestartNotification), call(&Game::restart), weak);
    resumeNote_ = centre->registerCallback(str(kResumeNotification), call(&Game::resume), weak);
}

void Game::deregisterNotifications() {
    pauseNote_.disconnect();
    restartNote_.disconnect();
    resumeNote_.disconnect();
}

template <engine::TypedEvent E>
engine::Connection Game::hearRuntime(const std::weak_ptr<Game>& weak, void (Game::*listener)(const E&)) {
    return app_.runtime().on<E>(weak, [weak, listener](const E& e) {
        if (auto self = weak.lock()) ((*self).*listener)(e);
    });
}

void Game::addEventListeners() {
    if (hasGeneralEventListeners_) return;
    hasGeneralEventListeners_ = true;
    std::weak_ptr<Game> weak = weakSelf();
    heroCollision_ = hero_->on<engine::CollisionEvent>(weak, [weak](const engine::CollisionEvent& e) {
        if (auto self = weak.lock()) self->collisionEventListener(e, false);
        return false;
    });
    ballCollision_ = hero_->ballHero->on<engine::CollisionEvent>(weak, [weak](const engine::CollisionEvent& e) {
        if (auto self = weak.lock()) self->collisionEventListener(e, true);
        return false;
    });
    chronometerListener_ = hearRuntime(weak, &Game::chronometerEventListener);
    touchListener_ = hearRuntime(weak, &Game::touchEventListener);
    stageListener_ = hearRuntime(weak, &Game::stageEventListener);
}

void Game::removeEventListeners() {
    if (!hasGeneralEventListeners_) return;
    hasGeneralEventListeners_ = false;
    chronometerListener_.disconnect();
    touchListener_.disconnect();
    stageListener_.disconnect();
    heroCollision_.disconnect();
    ballCollision_.disconnect();
}

// The platform stage's finish with the stage listener on for its course, so that every
// platform's "remove" takes its sensor, pickups and obstacles with it.
void Game::finishPlatformStage() {
    engine::ScopedConnection listening = hearRuntime(weakSelf(), &Game::stageEventListener);
    platformStage_->finish();
}

// ---- state actions ----

void Game::onEnterInitial() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    addEventListeners();
    setHeroPosition(g.centerX, g.screenTop + 125);
    parallaxBackground_->loadPosition(0, 0);
    updateCameraFocus(0, 0);
    resetVariables();
    continueButton_->setVisible(false);
    chronometer_->start();
    showStartOverlay();
    addInitialPlatform();
    app_.get<engine::PhysicsWorld>().start();
}

void Game::addInitialPlatform() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    PlatformParams p;
    p.type = str(kPlatformTypeNormal);
    p.tiles = 26;
    p.tileWidth = 35;
    p.tileHeight = 24;
    p.noHoles = true;
    p.x = g.centerX;
    p.y = g.screenTop + 165;
    auto record = std::make_shared<PlatformRecord>(p);
    std::weak_ptr<PlatformStage> stage = platformStage_;
    record->newItem = vl::Value(vl::Function([stage](const vl::Args& args) -> vl::Value {
        auto s = stage.lock();
        auto r = args.empty() ? nullptr : args[0].asObjectOf<PlatformRecord>();
        if (!s || !r) return {};
        return vl::Value(s->newPlatformStageItem(r->params));
    }));
    // Its "add" event (during the direct add) names it the start platform, which never counts.
    initialPlatform_.reset();
    addingInitialPlatform_ = true;
    platformStage_->addItemToStage(vl::Value(record));
    addingInitialPlatform_ = false;
}

void Game::showStartOverlay() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    if (gameStartOverlay_) gameStartOverlay_->removeSelf();
    gameStartOverlay_ = engine::Group::create();
    gameStartOverlay_->setPosition(g.centerX, g.centerY + 64);
    auto box = engine::Group::create();
    box->insert(vl::VLStyle::newBox(app_, {.style = style::kBoxPanel, .x = 0, .y = 0, .width = 240, .height = 200}));
    box->insert(vl::VLStyle::newHeader(app_, {.style = style::kHeaderStartBox, .label = "GET READY...", .x = 0, .y = -92}));
    std::weak_ptr<Game> weak = weakSelf();
    startButton_ = vl::VLStyle::newButton(app_, {.id = "startButton", .style = style::kButtonStartRun, .x = 0, .y = 5,
                                                 .onRelease = [weak](const engine::widget::ButtonEvent&) {
                                                     auto self = weak.lock();
                                                     if (!self) return;
                                                     self->playGameSound(&VLAudioConfig::kSFXButtonGeneric);
                                                     self->send(kGameInputStart);
                                                 }});
    box->insert(startButton_);
    gameStartOverlay_->insert(box);
    insert(gameStartOverlay_);
}

void Game::onStartingGame() {
    const auto& sounds = app_.get<VLAudioConfig>();
    auto& audio = app_.get<vl::VLAudio>();
    audio.stopSound(sounds.kBGMMenu);
    audio.playSound(sounds.kBGMGame);
    // The box fades outside the controller's registry: a pause does not hold it.
    std::weak_ptr<Game> weak = weakSelf();
    engine::GroupPtr overlay = gameStartOverlay_;
    vl::TweenParams fade{.xScale = 1.2, .yScale = 1.2, .alpha = 0, .time = 300};
    fade.onComplete = [weak, overlay](const vl::Value&) {
        overlay->removeSelf();
        if (auto self = weak.lock()) {
            if (self->gameStartOverlay_ == overlay) self->gameStartOverlay_.reset();
            self->showControlTutorial();
        }
    };
    startFade_ = vl::VLTransitionImproved::to(app_, vl::Value(gameStartOverlay_->children().front()), std::move(fade));
    if (initialPlatform_) initialPlatform_->vanish();
}

void Game::showControlTutorial() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    hideControlTutorial();
    controlTutorialImage_ =
        vl::imageFromImageSheet(app_, gameSheet_.imageSheet, *gameSheet_.sheetInfo, "ingametutorial_tilt", true);
    if (!controlTutorialImage_) return;
    controlTutorialImage_->setAnchor(0.5, 0);
    controlTutorialImage_->setPosition(g.centerX, g.screenTop + 45);
    insert(controlTutorialImage_);
    engine::ImagePtr image = controlTutorialImage_;
    vl::TweenParams fade{.alpha = 0, .time = 1000, .delay = 2500};
    fade.onComplete = [image](const vl::Value&) { image->setVisible(false); };
    startTransition("controlTutorialTransition", vl::VLTransitionImproved::to(app_, vl::Value(image), std::move(fade)));
}

void Game::hideControlTutorial() {
    static const vl::Value controlTutorialId("controlTutorialTransition");
    cancelTransition(controlTutorialId);
    if (controlTutorialImage_) controlTutorialImage_->removeSelf();
    controlTutorialImage_.reset();
}

void Game::onTransitionToGameOver() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    stopSmasherSpecial();
    stopMagneticSpecial();
    stopFreezeSpecial();
    isAccelerating_ = false;
    hideControlTutorial();
    app_.get<engine::PhysicsWorld>().pause();
    removeEventListeners();
    chronometer_->pause();
    // The popup is shown afresh, as a new one would be: upright, in place, over everything.
    gameOverImage_ = gameOverPopup_;
    gameOverImage_->setRotation(0);
    gameOverImage_->setPosition(g.centerX, g.centerY - 92);
    insert(gameOverImage_);
    // Rocks between +3 and -3 degrees, 100 ms a swing, until cancelled.
    rocking_ = true;
    rockGameOverImage(3);
    stopTimer("shakeTimer");
    shakeGame();
    const auto& sounds = app_.get<VLAudioConfig>();
    auto& audio = app_.get<vl::VLAudio>();
    audio.stopGroup(sounds.kGameMusicGroup);
    audio.playSound(sounds.kSFXGameOver);
}

// One swing of the game-over popup to `to` degrees; the next one swings back.
void Game::rockGameOverImage(double to) {
    if (!rocking_ || !gameOverImage_) return;
    std::weak_ptr<Game> weak = weakSelf();
    vl::TweenParams swing{.rotation = to, .time = 100};
    swing.onComplete = [weak, to](const vl::Value&) {
        if (auto self = weak.lock()) self->rockGameOverImage(-to);
    };
    startTransition(kGameOverTransition, vl::VLTransitionImproved::to(app_, vl::Value(gameOverImage_), std::move(swing)));
}

void Game::shakeGame() {
    std::weak_ptr<Game> weak = weakSelf();
    shakeCount_ = 0;
    startTimer("shakeTimer", 1, [weak](const vl::TimerEvent&) {
        auto self = weak.lock();
        if (!self) return;
        auto& random = self->app_.random();
        if (++self->shakeCount_ >= kShakeFrames) {
            self->setPosition(0, 0);
            self->stopTimer("shakeTimer");
            return;
        }
        const double x = static_cast<double>(random.integer(-3, 3));
        self->setPosition(x, static_cast<double>(random.integer(-3, 3)));
    }, 0);
}

void Game::onEnterContinue() {
    continueButton_->setVisible(true);
    startContinueTimer(kContinueCount);
    vl::defaultNotificationCentre(app_)->notify(continueSignal());
}

void Game::startContinueTimer(int count) {
    continueButton_->setLabel(std::to_string(count));
    const auto& sounds = app_.get<VLAudioConfig>();
    app_.get<vl::VLAudio>().playSound(sounds.kSFXContinueCountdown);
    if (count <= 0) {
        send(kGameInputNotContinue);
        return;
    }
    std::weak_ptr<Game> weak = weakSelf();
    startTimer("continueTimer", kContinueStepDelay, [weak, count](const vl::TimerEvent&) {
        if (auto self = weak.lock()) self->startContinueTimer(count - 1);
    });
}

void Game::stopContinueTimer() { stopTimer("continueTimer"); }

void Game::onExitContinue() {
    continueButton_->setVisible(false);
    stopContinueTimer();
}

void Game::continueButtonEvent() {
    if (state() != kGameStateContinue) return;
    const auto& sounds = app_.get<VLAudioConfig>();
    app_.get<vl::VLAudio>().playSound(sounds.kSFXContinue);
    app_.get<vl::VLCredits>().removeCredits(str(kCreditContinue), 1);
    send(kGameInputContinue);
}

void Game::onContinuingGame() {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    setHeroPosition(g.centerX, g.screenHeight * 0.5 - cameraGroup_->y());
    hero_->markRecentlyRevived();
    hero_->transitionWithInput(kHeroInputRestore);
    onTransitionOutOfGameOver();
    const auto& sounds = app_.get<VLAudioConfig>();
    auto& audio = app_.get<vl::VLAudio>();
    audio.stopSound(sounds.kSFXGameOver);
    audio.playSound(sounds.kBGMGame);
}

void Game::onTransitionOutOfGameOver() {
    if (gameOverImage_) gameOverPopupStore_->insert(gameOverImage_);  // out of the picture
    gameOverImage_.reset();
    cancelTransition(gameOverTransitionId());
    rocking_ = false;
    setPosition(0, 0);
    chronometer_->resume();
    addEventListeners();
    app_.get<engine::PhysicsWorld>().start();
}

void Game::onEnterEnded() {
    stopAllTimers();
    chronometer_->stop();
    const int s = score_;
    auto scores = highScores();
    const std::string category = params_.highScoreCategory;
    scores->addScoreToCategory(category, vl::Value(s));
    auto list = scores->getHighScoresForCategory(category);
    coinsBanked_ = true;
    app_.get<vl::VLCredits>().addCredits(str(kCreditCoins), coins_);
    vl::Value highScores = vl::Value::table();
    for (const auto& v : list) highScores.asTable()->push(v);
    const int coins = coins_;
    std::weak_ptr<Game> weak = weakSelf();
    startTimer("dispatchGameOverTimer", kGameOverDispatchDelay, [weak, s, highScores, coins](const vl::TimerEvent&) {
        if (auto self = weak.lock())
            vl::defaultNotificationCentre(self->app_)->notify(str(kGameOverNotification),
                                                              {vl::Value(s), highScores, vl::Value(coins)});
    });
}

// A run left by restart or exit never reaches Ended, where the coins go to the balance: they
// were collected all the same and are kept (the score of an unfinished run is not recorded).
void Game::bankRunCoins() {
    if (coinsBanked_ || coins_ <= 0) return;
    coinsBanked_ = true;
    app_.get<vl::VLCredits>().addCredits(str(kCreditCoins), coins_);
}

void Game::onRestartingGame() {
    bankRunCoins();
    // Nothing of the old run may land in the new one: every pending timer of the controller
    // (deferred collision outcomes, a floor break, the freeze's sound) and the start box's fade.
    stopAllTimers();
    vl::VLTransitionImproved::cancel(startFade_);
    startFade_.reset();
    if (gameStartOverlay_) gameStartOverlay_->removeSelf();
    gameStartOverlay_.reset();
    hideControlTutorial();
    removeEventListeners();
    finishPlatformStage();
    Platform::initCaches(app_);
    const auto& sounds = app_.get<VLAudioConfig>();
    auto& audio = app_.get<vl::VLAudio>();
    audio.stopGroup(sounds.kGameMusicGroup);
    audio.playSound(sounds.kBGMMenu);
}

// ---- the dynamic face ----

void Game::bind(vl::Binder<Game>& b) {
    b.name("Game")
        .include<engine::Group>()
        .method("init", &Game::init)
        .method("pause", &Game::pause)
        .method("resume", &Game::resume)
        .method("restart", &Game::restart)
        .method("finish", &Game::finish)
        .method("teardown", &Game::teardown)
        .method("increaseCoins", vl::withDefaults(&Game::increaseCoins, 1))
        .method("increasePlatformCount", vl::withDefaults(&Game::increasePlatformCount, 1))
        .property("state", [](Game& g) { return g.state(); })
        .property("score", [](Game& g) { return g.score(); })
        .property("platformPoints", [](Game& g) { return g.platformPoints(); })
        .property("coins", [](Game& g) { return g.coins(); })
        .property("totalPlatformCount", [](Game& g) { return g.totalPlatformCount(); })
        .property("frozen", [](Game& g) { return g.frozen(); })
        .property("hero", [](Game& g) { return std::static_pointer_cast<engine::DisplayObject>(g.hero()); });
}

std::shared_ptr<Game> GameModule::create() const { return makeGame(app(), app().get<GameConfiguration>().make()); }

void GameModule::bind(vl::Binder<GameModule>& b) {
    b.name("Game").function("new", [](GameModule& m) { return m.create(); });
}

VL_REGISTER_MODULE(modules::Screens::Game, vl::moduleValue<GameModule>);

}  // namespace game
