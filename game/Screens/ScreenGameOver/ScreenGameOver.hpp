#pragma once
// The game-over screen (module "Screens.ScreenGameOver.ScreenGameOver", the scene file
// gameOverScreenSceneFile): the result of a finished run over the dark menu background. The
// coin balance in the top-right corner, the best score in the top-left one, and the result box:
// the score, "COINS EARNED:" with the run's coins and a spinning coin, the Facebook share (and
// on iOS the leaderboards) at its lower corners; HOME and RETRY below it.
//
// The params {totalScore, highScore, coins} are completed from the defaults {2444401, 2444400,
// 123}. HOME and the back key go home (250 ms); RETRY goes to the tabbed shop (500 ms) with the
// tab hint `focusOnTab`: 2 (upgrades) the first time ever, 3 (coin shop) the second, none later.
//
// Ads (vllibrary/VLAds.hpp): entering asks for an interstitial of the placement "GameOverScreen"
// (unless the player owns no-ads); leaving hides the banner and withdraws a pending interstitial.
// displayAds would show the banner at the bottom centre (unless no-ads); nothing calls it, so the
// screen shows no banner.
#include <memory>

#include "engine/Value.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"

namespace engine {
class App;
}

namespace game {

struct GameOverParams {
    double totalScore = 2444401, highScore = 2444400, coins = 123;
    // A record completed from the defaults: a key the caller gives wins (nil or no record: all
    // defaults; a key of the wrong kind is one warning at `where` and keeps its default).
    static GameOverParams from(const vl::Value& params, const vl::Where& where);
    static void schema(vl::Schema<GameOverParams>& s);
};

class ScreenGameOver : public engine::Scene {
public:
    static constexpr double kHomeFadeMs = 250;
    static constexpr double kShopFadeMs = 500;

    explicit ScreenGameOver(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "ScreenGameOver"; }

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    // The handlers.
    void backButtonEvent();
    void nextButtonEvent();
    void facebookButtonEvent();
    void gameCenterButtonEvent();
    // The banner, anchored at its bottom centre at the bottom centre of the screen, unless the
    // player owns no-ads.
    void displayAds();
    // The tab the next RETRY opens the shop on (2, 3, or nothing), writing the settings flag it
    // used.
    static vl::Value retryTabHint(engine::App& app);
    // What the Facebook post answered ({isError, response}): an alert, and an error hit on error.
    void shareAnswered(const vl::Value& result);

    const GameOverParams& params() const { return params_; }
    const std::shared_ptr<MenuBackground>& background() const { return background_; }
    const engine::DisplayObjectPtr& box() const { return box_; }
    const engine::DisplayObjectPtr& coinBalanceText() const { return balance_; }
    const engine::DisplayObjectPtr& coinsGroup() const { return coinsGroup_; }
    const engine::DisplayObjectPtr& coinsText() const { return coinsText_; }
    const engine::DisplayObjectPtr& scoreHolder() const { return scoreHolder_; }
    const engine::DisplayObjectPtr& highScoreHolder() const { return highScoreHolder_; }
    // "btMenu", "btNext", "btFacebook", "btGameCenter" (nullptr where not built).
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }

private:
    engine::App& app_;
    GameOverParams params_;
    std::shared_ptr<MenuBackground> background_;
    engine::DisplayObjectPtr box_, balance_, coinsGroup_, coinsText_, scoreHolder_, highScoreHolder_;
    menu::Buttons buttons_;
};

}  // namespace game
