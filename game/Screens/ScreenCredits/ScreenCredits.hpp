#pragma once
// The credits screen (module "Screens.ScreenCredits.ScreenCredits", the scene file
// creditsScreenSceneFile), opened by the options screen's CREDITS: over the lobby backdrop,
// which takes every touch, the "Credits" header, a deep-blue card holding the maker's logo (the
// first of the style sheet's `logo` list) 50 units above the centre and the sound-design credit
// in two centred lines below it, and BACK in the bottom-left corner. BACK and the back key
// cross-fade (400 ms) to the scene the scene manager names as the previous one, or home when
// there is none (the credits entered first). The back key is bound on entry and cleared on exit.
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"

namespace engine {
class App;
}

namespace game {

class ScreenCredits : public engine::Scene {
public:
    static constexpr double kFadeMs = 400;
    static constexpr double kLogoAboveCentre = 50;
    static constexpr double kCardWidth = 280, kCardHeight = 200;
    static constexpr const char* kSoundDesignTitle = "Sound design by:";
    static constexpr const char* kSoundDesigner = "The Vellor Pop sound studio";

    // The module's load: the general sound group.
    explicit ScreenCredits(engine::App& app);
    std::string typeName() const override { return "ScreenCredits"; }

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;

    void backButtonEvent();

    const engine::DisplayObjectPtr& logo() const { return logo_; }
    // "btBack".
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }

private:
    engine::App& app_;
    engine::DisplayObjectPtr logo_;
    menu::Buttons buttons_;
};

}  // namespace game
