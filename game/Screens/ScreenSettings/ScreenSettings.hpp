#pragma once
// The options screen (module "Screens.ScreenSettings.ScreenSettings", the scene file
// settingsScreenSceneFile), opened by the home screen's options button: over the dark menu
// background (statue and darkening layer) the "Options" header, three rows of a label and an
// ON/OFF switch (music, sound, notifications), RESTORE, CREDITS, the legal links in the
// bottom-right corner and BACK in the bottom-left.
//
// Each switch is a state button of two states of the toggle style, true "ON" and false "OFF",
// opening on the current value of what it switches. Its release goes to the next state, hands
// the new state to the service (VLAudio setEnableBgm / setEnableSfx, the reminders' switch of
// game/main.hpp) and then plays the button click, so switching the sound off is silent and
// switching it on clicks; the music switch then asks for the menu music, which starts when the
// music came on. The services keep the values in the settings (the App's settings file), so the
// switches open the same way after a restart.
//
// RESTORE asks the shop front end to restore earlier store purchases (VLShop::restore). CREDITS
// (the credits handler, offered on this screen) logs "ScreenCredits" and cross-fades to the
// credits screen. BACK and the back key cross-fade home (400 ms). The back key is bound on entry,
// unbound while an overlay lies over the screen and cleared on exit, with the clouds stopped.
//
// selectedControlType is the listener a control-type radio group would call; no group is built,
// so the run keeps steering by tilt.
//
// The view group carries, as fields, `background`, `bgmButton`, `sfxButton`,
// `localNotificationsButton` and the handlers by name.
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/SceneManager.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/Screens/ScreenBackgroundBuilder.hpp"
#include "vllibrary/VLStateButton.hpp"

namespace engine {
class App;
}

namespace game {

class ScreenSettings : public engine::Scene {
public:
    static constexpr double kFadeMs = 400;
    static constexpr double kRowStep = 70;
    // The legal links' distance from the right and bottom edges.
    static constexpr double kLinksMargin = 10;

    // The module's load: the general sound group.
    explicit ScreenSettings(engine::App& app);
    std::string typeName() const override { return "ScreenSettings"; }

    void create(const engine::SceneEvent& e) override;
    void show(const engine::SceneEvent& e) override;
    void hide(const engine::SceneEvent& e) override;
    void overlayBegan(const engine::SceneEvent& e) override;
    void overlayEnded(const engine::SceneEvent& e) override;

    // The switches' releases.
    void bgmButtonEvent();
    void sfxButtonEvent();
    void localNotificationsButtonEvent();
    void restoreButtonEvent();
    void backButtonEvent();
    void creditsButtonEvent();
    // Index 2 chooses tilt steering, any other touch steering (setting kCurrentGameControl).
    void selectedControlType(const vl::StateButtonPtr& button, double index);

    const std::shared_ptr<MenuBackground>& background() const { return background_; }
    const vl::StateButtonPtr& bgmButton() const { return bgmButton_; }
    const vl::StateButtonPtr& sfxButton() const { return sfxButton_; }
    const vl::StateButtonPtr& localNotificationsButton() const { return localNotificationsButton_; }
    const engine::GroupPtr& legalLinks() const { return legalLinks_; }
    // "btBack", "btRestore", "btCredits".
    engine::DisplayObjectPtr button(std::string_view id) const { return menu::buttonOf(buttons_, id); }

private:
    // A row's label and its switch, opening on `on`.
    vl::StateButtonPtr addSwitch(const char* label, bool on, double y, void (ScreenSettings::*method)());
    void bindBack();

    engine::App& app_;
    std::shared_ptr<MenuBackground> background_;
    vl::StateButtonPtr bgmButton_, sfxButton_, localNotificationsButton_;
    engine::GroupPtr legalLinks_;
    menu::Buttons buttons_;
};

}  // namespace game
