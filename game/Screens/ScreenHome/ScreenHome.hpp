#pragma once
// The home screen (module "Screens.ScreenHome.ScreenHome", the scene file homeScreenSceneFile):
// the title over the light menu background, the play button and a row of small buttons
// (options, Facebook, the leaderboards on iOS only, more games; without the leaderboards the
// Facebook button stands in the middle of the row).
//
// Play goes to the game scene on the very first play (setting "firstPlay" true) and to the
// tabbed shop afterwards. Each entry after the first play asks for the "HomeScreen"
// interstitial; the back key answers with the confirm-exit alert, except while an overlay lies
// over the screen. Leaving stops the clouds and drops an interstitial still loading.
//
// The view is a HomeView: a group with the library's own tween registry (startTransition ...
// cancelAllTransitions; nothing on the screen tweens yet) that carries, as fields, the handlers
// below and `background`.
#include <memory>

#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace engine {
class App;
}

namespace game {

// The home screen's view group: a group with the own tween registry.
class HomeView : public engine::Group, public vl::ImprovedTransitionControls {
public:
    HomeView() = default;
    VL_BOUND(HomeView);
};

class ScreenHome : public engine::Scene {
public:
    static constexpr double kFadeMs = 400;

    // The module's load: the three sound groups and the Home sheet, held for the screen.
    explicit ScreenHome(engine::App& app);
    std::string typeName() const override { return "ScreenHome"; }

    // A HomeView, its registry installed.
    engine::GroupPtr makeView() override;
    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;
    void overlayBegan(const engine::SceneEvent& e) override;
    void overlayEnded(const engine::SceneEvent& e) override;

    // The handlers (each on a button's release).
    void playButtonEvent();
    void settingsButtonEvent();
    void moreGamesButtonEvent();
    void facebookButtonEvent();
    void gameCenterButtonEvent();
    // Bound to no button in this build.
    void shopButtonEvent();
    void tutorialButtonEvent();

    const std::shared_ptr<MenuBackground>& background() const { return background_; }
    const engine::DisplayObjectPtr& title() const { return title_; }
    // The buttons by id: "btPlay", "btSettings", "btMoreGames", "btFacebook", "btGameCenter"
    // (nullptr where not built).
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }

private:
    engine::App& app_;
    engine::ImageSheetPtr homeSheet_;
    std::shared_ptr<MenuBackground> background_;
    engine::DisplayObjectPtr title_;
    menu::Buttons buttons_;
};

}  // namespace game
