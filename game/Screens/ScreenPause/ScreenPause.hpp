#pragma once
// The pause overlay (module "Screens.ScreenPause.ScreenPause", the scene file
// pauseScreenSceneFile), shown modally over a paused run: a dimmed screen that swallows every
// touch, the "Pause" header and CONTINUE, RESTART and EXIT. A button plays its sound, posts its
// notification (kResumeNotification, kRestartNotification, kExitGameNotification) and hides the
// overlay with a 500 ms cross-fade, during which a touch-swallowing cover keeps every other
// button from being pressed. The game's sound effects are paused while it is shown; the back
// key is bound to none of its buttons. The overlay empties the back-key stack as it hides (so
// its own presses leave nothing behind); the game scene's overlayEnded puts the run's Escape
// listener back, so a run paused and continued pauses again on Escape.
#include <memory>
#include <string>

#include "engine/Binding.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"

namespace engine {
class App;
}

namespace game {

class ScreenPause : public engine::Scene {
public:
    static constexpr double kHideMs = 500;
    static constexpr double kDimAlpha = 192 / 255.0;

    // The module's load: the general sound group.
    explicit ScreenPause(engine::App& app);
    std::string typeName() const override { return "ScreenPause"; }
    // Its face: the button handlers, disableUI and enableUI as methods, the cover as `touchSwallower` (nil while the
    // overlay takes touches), the dim and the header.
    VL_BOUND(ScreenPause);

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    // The handlers: each answers true (the touch is taken).
    bool resumeButtonEvent();
    bool restartButtonEvent();
    bool backButtonEvent();
    // Bound to no button in this build: the tutorial over the run, which shows this overlay again.
    bool tutorialButtonEvent();
    // The cover over the whole overlay (made once), and its removal.
    void disableUI();
    void enableUI();

    const engine::DisplayObjectPtr& dim() const { return dim_; }
    const engine::DisplayObjectPtr& header() const { return header_; }
    const engine::DisplayObjectPtr& touchSwallower() const { return touchSwallower_; }
    // "btResume", "btRestart", "btBack".
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }

private:
    bool choose(std::string_view notification);

    engine::App& app_;
    engine::DisplayObjectPtr dim_, header_, touchSwallower_;
    menu::Buttons buttons_;
};

}  // namespace game
