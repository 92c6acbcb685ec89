/*
 * Hosts one run of the game and translates between it and the rest of the application. create
 * builds the run and then the HUD; show starts the run and opens the connections; hide closes them
 * and ends the run. Between those two, control travels by notification: keys and system events
 * post a pause, and the handlers registered in show answer with an overlay or a scene change.
 * paused_ and the beforeExit_ connection change together, so that one pause leads to one overlay.
 * The stored backKey_ value tells whether the scene currently has a place in the back-key stack.
 */
#include "game/Screens/ScreenGame/ScreenGame.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Hud.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace game {

namespace {
// A string_view does not convert to std::string by itself, so the name constants are copied
// explicitly before they are passed on.
std::string screenText(std::string_view v) { return std::string(v); }

// Adapts a C++ function without a result to the script-style function value that notifications and
// the back-key stack take; the wrapper always answers nil.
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

// The sound group is asked for when the module's value is made, and again in create at each visit.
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
    // The HUD goes into the view after the run, which is what puts it on top.
    hud_ = Hud::create(app_, {.highScoreCategory = game_->configuration().highScoreCategory,
                              .hero = game_->configuration().hero.type,
                              .heroIsDying = [run] {
                                  // The closure holds the run weakly, so the HUD does not keep it
                                  // alive. A run that is already gone counts as dying, which rules
                                  // out a pause.
                                  auto g = run.lock();
                                  return !g || g->heroIsDying();
                              }});
    view()->insert(hud_);
}

void ScreenGame::show(const engine::SceneEvent& e) {
    // Only the "did" phase acts; without this test the other phase would start the run and
    // register everything a second time.
    if (e.phase != "did") return;
    app_.get<engine::Display>().stage()->setMultitouch(true);
    app_.get<vl::VLSettingsFile>().write("firstPlay", false);
    app_.get<vl::VLAnalytics>().logEvent("startGame");
    game_->init();
    // The banner at the bottom centre of the visible screen, unless the player owns no-ads.
    auto& ads = app_.get<vl::VLAds>();
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    ads.setBannerAnchorPoint(vl::VLAds::bottomCenter);
    ads.setBannerPosition(screen.centerX, screen.screenBottom);
    ads.showBannerIfNoCredits();
    addPauseBeforeExitListener();

    // The callbacks below hold the scene weakly and lock it on each call, so a registration
    // neither keeps the scene alive nor reaches a destroyed one.
    std::weak_ptr<ScreenGame> weak = std::static_pointer_cast<ScreenGame>(shared_from_this());
    auto centre = vl::defaultNotificationCentre(app_);
    // (subject, payload...): the game-over payload is (score, high-score list, coins).
    using Handler = void (*)(ScreenGame&, const vl::Args&);
    // Registers one handler under a notification name and returns the connection, which must be
    // stored for hide to disconnect it. The handlers capture nothing, so they convert to plain
    // function pointers.
    auto hear = [&](std::string_view name, Handler handler) {
        return centre->registerCallback(screenText(name), callback([weak, handler](const vl::Args& a) {
            if (auto self = weak.lock()) handler(*self, a);
        }), weak);
    };
    gameOverNote_ = hear(kGameOverNotification, [](ScreenGame& s, const vl::Args& a) {
        // A payload that is too short reads as nil instead of running past the end: with two
        // arguments (subject, score), at(1) is the score while at(2) and at(3) are nil.
        auto at = [&a](std::size_t i) { return i < a.size() ? a[i] : vl::Value(); };
        s.gameOverListener(at(1), at(2), at(3));
    });
    exitNote_ = hear(kExitGameNotification, [](ScreenGame& s, const vl::Args&) { s.exitGameListener(); });
    pauseNote_ = hear(kPauseNotification, [](ScreenGame& s, const vl::Args&) { s.pauseEventListener(); });
    resumeNote_ = hear(kResumeNotification, [](ScreenGame& s, const vl::Args&) { s.resumeEventListener(); });
    // RESTART needs the same from the scene as CONTINUE: paused_ cleared and the suspend listener
    // back on.
    restartNote_ = hear(kRestartNotification, [](ScreenGame& s, const vl::Args&) { s.resumeEventListener(); });

    // The desktop's pause keys: P, and Escape (the back key) on top of the back-key stack.
    keys_ = app_.runtime().addEventListener("key", [weak](const vl::Value& event) {
        auto self = weak.lock();
        // Other keys are left alone. P is answered with true in each phase but asks for the pause
        // only on release, so holding it down does not repeat the request.
        if (!self || event["keyName"].stringOr("") != "p") return false;
        if (event["phase"].stringOr("") == "up") self->requestPause();
        return true;
    });
    // Kept as a member because hide and overlayEnded have to name this same function value to take
    // it off the stack.
    backKey_ = callback([weak](const vl::Args&) {
        if (auto self = weak.lock()) self->requestPause();
    });
    if (auto& stack = app_.get<vl::BackKeyListeners>().getSharedInstance()) stack->insertBackKeyListener(backKey_);
}

void ScreenGame::hide(const engine::SceneEvent& e) {
    // Leaving acts in the "will" phase, before the change is done; without a run there is nothing
    // to undo.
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
    // Nil marks the listener as given up: an overlay that ends after this point finds it nil in
    // overlayEnded and does not put it back on the stack.
    backKey_ = vl::Value();
    app_.get<vl::VLAds>().hideBanner();
    // The run is torn down after the disconnects above, so a notification posted during the
    // teardown no longer reaches this scene's handlers.
    game_->teardown();
    if (hud_) hud_->removeEventListeners();
}

void ScreenGame::overlayEnded(const engine::SceneEvent&) {
    auto& stack = app_.get<vl::BackKeyListeners>().getSharedInstance();
    if (!stack || backKey_.isNil()) return;
    // Taken out before it is inserted again, so the listener moves to the top instead of standing
    // in the stack twice.
    stack->removeBackKeyListener(backKey_);
    stack->insertBackKeyListener(backKey_);
}

bool ScreenGame::canPause() const { return game_ && !paused_ && !game_->heroIsDying(); }

bool ScreenGame::requestPause() {
    if (!canPause()) return false;
    // Only the notification is sent from here; paused_ and the overlay follow in
    // pauseEventListener, which hears it.
    vl::defaultNotificationCentre(app_)->notify(screenText(kPauseNotification));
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
    // Script lists count from 1, so [1] is the first entry. With no list or an empty one the key
    // stays out, and GameOverParams keeps its default for it.
    if (highScores.isTable() && !highScores[1].isNil()) params.set("highScore", highScores[1]);
    params.set("coins", coins);
    (void)goTo(app_, gameOverScreenSceneFile, {.effect = "crossFade", .time = 500, .params = params});
}

void ScreenGame::pauseEventListener() {
    removePauseBeforeExitListener();
    // Set before the overlay is shown, so canPause already refuses further key presses while the
    // overlay is still fading in over 400 ms.
    paused_ = true;
    app_.get<engine::SceneManager>().showOverlay(screenText(pauseScreenSceneFile),
                                                 {.effect = "crossFade", .time = 400, .isModal = true});
}

void ScreenGame::resumeEventListener() {
    paused_ = false;
    addPauseBeforeExitListener();
}

// This does not look at paused_. A suspend during a pause posts nothing because pauseEventListener
// has disconnected the listener that calls this, so the two must stay in step.
void ScreenGame::pauseGameBeforeExit(const std::string& type) {
    if (type != "applicationSuspend" && type != "applicationExit") return;
    if (game_ && !game_->heroIsDying()) vl::defaultNotificationCentre(app_)->notify(screenText(kPauseNotification));
}

void ScreenGame::addPauseBeforeExitListener() {
    // Both show and resumeEventListener come here; the test keeps a resume without a pause before
    // it from replacing a live connection.
    if (beforeExit_.connected()) return;
    std::weak_ptr<ScreenGame> weak = std::static_pointer_cast<ScreenGame>(shared_from_this());
    beforeExit_ = app_.runtime().on<engine::SystemEvent>(weak, [weak](const engine::SystemEvent& e) {
        if (auto self = weak.lock()) self->pauseGameBeforeExit(e.type);
        return false;
    });
}

void ScreenGame::removePauseBeforeExitListener() { beforeExit_.disconnect(); }

// The factory must use make_shared: show and addPauseBeforeExitListener call shared_from_this,
// which needs a shared owner.
VL_REGISTER_MODULE(modules::Screens::ScreenGame,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenGame>(app)); });

}  // namespace game
