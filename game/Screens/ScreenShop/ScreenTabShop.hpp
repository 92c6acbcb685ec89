#pragma once
// The tabbed shop screen (module "Screens.ScreenShop.ScreenTabShop", the scene file
// tabShopScreenSceneFile), in its least form until its tabs are built: the dark menu
// background, the "Shop" header, the coin balance, PLAY (a new run) and HOME; the back key goes
// home. It keeps the tab it was asked to open (`focusOnTab`, else `initialTab`, else 1).
#include <memory>

#include "engine/Value.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"

namespace engine {
class App;
}

namespace game {

class ScreenTabShop : public engine::Scene {
public:
    static constexpr double kFadeMs = 400;

    explicit ScreenTabShop(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "ScreenTabShop"; }

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    void playButtonEvent();
    void homeButtonEvent();

    double tab() const { return tab_; }
    // "btPlay", "btHome".
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }
    const std::shared_ptr<MenuBackground>& background() const { return background_; }

private:
    engine::App& app_;
    double tab_ = 1;
    std::shared_ptr<MenuBackground> background_;
    menu::Buttons buttons_;
};

}  // namespace game
