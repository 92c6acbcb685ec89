#include "game/Screens/ScreenGame/ScreenGame.hpp"

#include <algorithm>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Hud.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace game {

namespace {
std::string str(std::string_view v) { return std::string(v); }

vl::Value callback(std::function<void(const vl::Args&)> f) {
    return vl::Value(vl::Function([f = std::move(f)](const vl::Args& args) {
        f(args);
        return vl::Value();
    }));
}

bool sceneInBuild(engine::App& app, std::string_view name) { return app.modules().exists(std::string(name)); }

// A scene change to a scene this build lacks would stop the game: the run stays where it is,
// with one line saying why.
bool goTo(engine::App& app, std::string_view name, engine::SceneOptions options) {
    if (!sceneInBuild(app, name)) {
        app.console().print("WARNING : ScreenGame : no scene " + std::string(name) + " in this build");
        return false;
    }
    app.get<engine::SceneManager>().gotoScene(std::string(name), std::move(options));
    return true;
}
}  // namespace

ScreenGame::ScreenGame(engine::App& app) : app_(app) {
    app_.get<vl::VLAudio>().loadSoundGroup(app_.get<VLAudioConfig>().kGameSoundGroup);
}

void ScreenGame::create(const engine::SceneEvent&) {
    app_.get<vl::VLAudio>().loadSoundGroup(app_.get<VLAudioConfig>().kGameSoundGroup);
    // The parameters are read afresh on every visit (upgrades, hero, no-ads).
    game_ = makeGame(app_, app_.get<GameConfiguration>().make());
    view()->insert(game_);
    // The HUD reads the hero (no pause while it dies) and the category from the run.
    std::weak_ptr<Game> run = game_;
    hud_ = Hud::create(app_, {.highScoreCategory = game_->configuration().highScoreCategory,
                              .hero = game_->configuration().hero.type,
                              .heroIsDying = [run] {
                                  auto g = run.lock();
                                  return !g || g->heroIsDying();
                              }});
    view()->insert(hud_);
}

void ScreenGame::show(const engine::SceneEvent& e) {
    if (e.phase != "did") return;
    app_.get<engine::Display>().stage()->setMultitouch(true);
    app_.get<vl::VLSettingsFile>().write("firstPlay", false);
    app_.get<vl::VLAnalytics>().logEvent("startGame");
    game_->init();
    // The banner: this build has no advertising, which is the no-ads path (no banner, and the
    // run parameters keep the hero's full distance from the bottom).
    addPauseBeforeExitListener();

    std::weak_ptr<ScreenGame> weak = std::static_pointer_cast<ScreenGame>(shared_from_this());
    auto centre = vl::defaultNotificationCentre(app_);
    gameOverNote_ = centre->registerCallback(str(kGameOverNotification), callback([weak](const vl::Args& a) {
        // (subject, score, list, coins)
        if (auto self = weak.lock()) self->gameOverListener(a.size() > 1 ? a[1] : vl::Value(),
                                                            a.size() > 2 ? a[2] : vl::Value(),
                                                            a.size() > 3 ? a[3] : vl::Value());
    }), weak);
    exitNote_ = centre->registerCallback(str(kExitGameNotification), callback([weak](const vl::Args&) {
        if (auto self = weak.lock()) self->exitGameListener();
    }), weak);
    pauseNote_ = centre->registerCallback(str(kPauseNotification), callback([weak](const vl::Args&) {
        if (auto self = weak.lock()) self->pauseEventListener();
    }), weak);
    resumeNote_ = centre->registerCallback(str(kResumeNotification), callback([weak](const vl::Args&) {
        if (auto self = weak.lock()) self->resumeEventListener();
    }), weak);
    restartNote_ = centre->registerCallback(str(kRestartNotification), callback([weak](const vl::Args&) {
        if (auto self = weak.lock()) self->resumeEventListener();
    }), weak);

    // The desktop's pause keys: P, and Escape (the back key) on top of the back-key stack.
    keys_ = app_.runtime().addEventListener("key", [weak](const vl::Value& event) {
        auto self = weak.lock();
        if (!self || event["keyName"].stringOr("") != "p") return false;
        if (event["phase"].stringOr("") == "up") self->requestPause();
        return true;
    });
    backKey_ = callback([weak](const vl::Args&) {
        if (auto self = weak.lock()) self->requestPause();
    });
    if (auto& stack = app_.get<vl::BackKeyListeners>().getSharedInstance()) stack->insertBackKeyListener(backKey_);
}

void ScreenGame::hide(const engine::SceneEvent& e) {
    if (e.phase != "will" || !game_) return;
    app_.get<engine::Display>().stage()->setMultitouch(false);
    removePauseBeforeExitListener();
    gameOverNote_.disconnect();
    exitNote_.disconnect();
    pauseNote_.disconnect();
    resumeNote_.disconnect();
    restartNote_.disconnect();
    keys_.disconnect();
    if (auto& stack = app_.get<vl::BackKeyListeners>().getSharedInstance(); stack && !backKey_.isNil())
        stack->removeBackKeyListener(backKey_);
    backKey_ = vl::Value();
    game_->teardown();
    if (hud_) hud_->removeEventListeners();
}

bool ScreenGame::canPause() const { return game_ && !paused_ && !game_->heroIsDying(); }

bool ScreenGame::requestPause() {
    if (!canPause()) return false;
    vl::defaultNotificationCentre(app_)->notify(str(kPauseNotification));
    return true;
}

void ScreenGame::exitGameListener() {
    const auto& sounds = app_.get<VLAudioConfig>();
    app_.get<vl::VLAudio>().playSound(sounds.kBGMMenu);
    (void)goTo(app_, tabShopScreenSceneFile, {.effect = "crossFade", .time = 250});
}

void ScreenGame::gameOverListener(const vl::Value& score, const vl::Value& highScores, const vl::Value& coins) {
    vl::Value params = vl::Value::table();
    params.set("totalScore", score);
    if (highScores.isTable() && !highScores[1].isNil()) params.set("highScore", highScores[1]);
    params.set("coins", coins);
    (void)goTo(app_, gameOverScreenSceneFile, {.effect = "crossFade", .time = 500, .params = params});
}

void ScreenGame::pauseEventListener() {
    removePauseBeforeExitListener();
    paused_ = true;
    app_.get<engine::SceneManager>().showOverlay(str(pauseScreenSceneFile),
                                                 {.effect = "crossFade", .time = 400, .isModal = true});
}

void ScreenGame::resumeEventListener() {
    paused_ = false;
    addPauseBeforeExitListener();
}

void ScreenGame::overlayEnded(const engine::SceneEvent&) {
    // The pause overlay empties the back-key stack as it hides: the run's Escape goes back on.
    auto& stack = app_.get<vl::BackKeyListeners>().getSharedInstance();
    if (stack && !backKey_.isNil() &&
        std::find(stack->listeners().begin(), stack->listeners().end(), backKey_) == stack->listeners().end())
        stack->insertBackKeyListener(backKey_);
}

void ScreenGame::pauseGameBeforeExit(const std::string& type) {
    if (type != "applicationSuspend" && type != "applicationExit") return;
    if (game_ && !game_->heroIsDying()) vl::defaultNotificationCentre(app_)->notify(str(kPauseNotification));
}

void ScreenGame::addPauseBeforeExitListener() {
    if (beforeExit_.connected()) return;
    std::weak_ptr<ScreenGame> weak = std::static_pointer_cast<ScreenGame>(shared_from_this());
    beforeExit_ = app_.runtime().on<engine::SystemEvent>(weak, [weak](const engine::SystemEvent& e) {
        if (auto self = weak.lock()) self->pauseGameBeforeExit(e.type);
        return false;
    });
}

void ScreenGame::removePauseBeforeExitListener() { beforeExit_.disconnect(); }

VL_REGISTER_MODULE(modules::Screens::ScreenGame,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenGame>(app)); });

}  // namespace game
