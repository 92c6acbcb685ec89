#pragma once
// The game scene (module "Screens.ScreenGame.ScreenGame", the scene file gameScreenSceneFile):
// the one scene in which a run is played. Create makes the run parameters, the run controller
// (Game.hpp) and the HUD above it; enter joins them to the rest of the game (the banner, the
// pause overlay, the game-over screen, the shop), exit undoes every one of those joins and tears
// the run down. Each visit (the scene is purged on every change) gets a fresh run.
//
// Enter turns multitouch on, writes the setting "firstPlay" false, logs "startGame", registers
// the five notifications and the suspend listener, and puts its back-key listener on top of the
// shared stack; exit undoes all of that and tears the run down (the HUD's listeners too). The
// pause overlay is the scene Screens.ScreenPause.ScreenPause, shown modally; a scene change to a
// scene the build lacks leaves the run where it is, with a warning. The banner (vllibrary/VLAds.hpp)
// is anchored at its bottom centre at the bottom centre of the visible screen and shown on enter
// unless the player owns no-ads; exit hides it.
//
// Pause: the HUD's button, P or Escape on the desktop, or the application going to the
// background (suspend, exit) post kPauseNotification while the run is live; the scene answers
// by showing the pause overlay modally and switching its suspend listener off until the
// overlay's CONTINUE or RESTART (kResumeNotification, kRestartNotification). Nothing pauses a
// hero that is dying (the death, the continue offer, the end of the run).
//
// Game over: kGameOverNotification (score, high-score list, coins) changes to the game-over
// scene with {totalScore, highScore (the list's first entry, absent when empty), coins}.
// EXIT (kExitGameNotification) goes to the tabbed shop without params.
#include <functional>
#include <memory>

#include "engine/Connection.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/Hud.hpp"

namespace game {

class Hud;

class ScreenGame : public engine::Scene {
public:
    explicit ScreenGame(engine::App& app);
    std::string typeName() const override { return "ScreenGame"; }

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;
    // The pause overlay leaves the back-key stack empty behind it: the run's listener goes back
    // on top.
    void overlayEnded(const engine::SceneEvent& e) override;

    // The handlers.
    void exitGameListener();
    void gameOverListener(const vl::Value& score, const vl::Value& highScores, const vl::Value& coins);
    void pauseEventListener();
    void resumeEventListener();
    // A system event: suspend or exit pauses a live run.
    void pauseGameBeforeExit(const std::string& type);
    void addPauseBeforeExitListener();
    void removePauseBeforeExitListener();
    bool listensBeforeExit() const { return beforeExit_.connected(); }

    // True when a pause may be asked now: a run is there, the hero is not dying and no pause
    // overlay is up.
    bool canPause() const;
    // Posts kPauseNotification when canPause (the desktop keys and the suspend listener).
    bool requestPause();

    const std::shared_ptr<Game>& game() const { return game_; }
    // The HUD drawn above the run.
    const std::shared_ptr<Hud>& hud() const { return hud_; }

private:
    engine::App& app_;
    std::shared_ptr<Game> game_;
    std::shared_ptr<Hud> hud_;
    bool paused_ = false;  // the pause overlay is up (or was asked for)
    engine::ScopedConnection beforeExit_, keys_;
    engine::ScopedConnection gameOverNote_, exitNote_, pauseNote_, resumeNote_, restartNote_;
    vl::Value backKey_;
};

}  // namespace game
