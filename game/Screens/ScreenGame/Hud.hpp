#pragma once
// Hud (module "Screens.ScreenGame.Hud"; Hud::create is its `new`): the run's head-up display
// over the game. Bottom to top: the frame along the top of the screen (border style 1), the
// score and the run's coins in its two plaques, the progress bar toward the best score (only
// when a best score exists), the new-high-score popup (hidden) and the pause button.
//
// It learns everything from notifications: "scoreChanged" (score, platform points) shows the
// score and moves the bar, "coinsChanged" (coins) shows the coins, the pause and resume
// notifications freeze and thaw its tweens and timers, a restart or a continue hides the popup.
// Its pause button posts the pause notification unless the hero is dying.
//
// Its parts keep to the screen's edges when the geometry changes (a window resized during the
// run): the frame is made again at the screen's new size, the rest follow their edges.
//
// Progress: the best score b gives highScore = b^(1/1.1), the platform points at which the best
// score is reached (score = floor(points^1.1)); the bar shows min(100, 100 x points / highScore).
// Reaching 100 plays the popup once; the bar then stays full for the run (a restart's score 0
// moves it back). A best score of 0 is no record to beat: the bar fills but no popup plays.
//
// Parts: the counters are text style 11, anchored at their right ends; the bar's marker is the
// loaded hero skin's "progressbar_you", else that of HudOptions::hero; the pause button is
// button style 22. The popup is twelve chained tweens under "highScoreTransition", each started
// in the completion of the one before. The HUD is a group
// with the timer controls and its own tween registry, and listens on the default centre with
// owner-bound callbacks (ended by removeEventListeners or with the HUD).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/display/DisplayObject.hpp"
#include "game/Constants.hpp"
#include "vllibrary/VLPowerBar.hpp"
#include "vllibrary/VLTimer.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace game {

struct HudOptions {
    std::string highScoreCategory{kHighScoreCategoryDistance};
    std::string hero{kHeroTypeNimbo};  // whose marker the bar shows when no hero skin is loaded
    // Whether the run's hero is in its death (no pause then); absent: never.
    std::function<bool()> heroIsDying{};
    static void schema(vl::Schema<HudOptions>& s);
};

class Hud : public engine::Group, public vl::TimerControls, public vl::ImprovedTransitionControls {
public:
    static constexpr double kHighScoreExponent = 0.9090909090909091;  // 1 / 1.1
    static constexpr const char* kHighScoreTransition = "highScoreTransition";
    using Options = HudOptions;

    // Reads the best score of the category, builds the parts and registers the listeners.
    static std::shared_ptr<Hud> create(engine::App& app, HudOptions options = {});
    explicit Hud(engine::App& app) : TimerControls(app), app_(app) {}
    VL_BOUND(Hud);
    std::string typeName() const override { return "Hud"; }

    // The notification listeners (registered by create; the scene removes them on exit).
    void addEventListeners();
    void removeEventListeners();
    bool listening() const { return !listeners_.empty(); }

    void displayNewHighScoreAnimation();
    void hideNewHighScoreAnimation();
    // The pause button's action.
    void pauseGame();
    void updateScoreText(double score);
    void updateCointText(double coins);
    void pauseHud();
    void resumeHud();
    void restartHud();
    // A score change: the score shown and the bar moved toward the best score.
    void scoreChanged(double score, double platformPoints);

    // ---- parts ----
    const engine::DisplayObjectPtr& border() const { return border_; }
    const engine::DisplayObjectPtr& scoreText() const { return scoreText_; }
    const engine::DisplayObjectPtr& coinText() const { return coinText_; }
    const std::shared_ptr<vl::VLPowerBar>& progressBar() const { return progressBar_; }
    const engine::DisplayObjectPtr& highScoreImage() const { return highScoreImage_; }
    const engine::DisplayObjectPtr& pauseButton() const { return pauseButton_; }
    // The best score's platform points; absent without a best score.
    const std::optional<double>& highScore() const { return highScore_; }
    const std::optional<double>& bestScore() const { return bestScore_; }

private:
    void build();
    // The frame along the top, at the screen's size, in place of the one before.
    void placeBorder();
    // One step of the popup, held under kHighScoreTransition in place of the step before.
    void popupStep(vl::TweenParams params);
    // The popup's turn `turn` of ten (then its shrink), each begun by the one before.
    void popupTurn(int turn);

    engine::App& app_;
    HudOptions options_;
    std::optional<double> bestScore_, highScore_;
    engine::DisplayObjectPtr border_, scoreText_, coinText_, highScoreImage_, pauseButton_;
    std::shared_ptr<vl::VLPowerBar> progressBar_;
    std::vector<engine::ScopedConnection> listeners_;
    // The popup's id for the lookups, made with the HUD (a continue hides the popup mid-run).
    const vl::Value highScoreTransitionId_{kHighScoreTransition};
};

}  // namespace game
