/*
 * Builds the options menu and passes its switches on to the audio and notification services. The
 * services hold the real values: create reads them to set each switch's opening state, and a
 * release advances the switch first and then hands its new state back. The back key follows the
 * screen's life, bound when the screen has arrived or an overlay has ended, and cleared when an
 * overlay begins or the screen starts to leave. BACK and the back key share one handler, so both
 * ways out behave alike.
 */
#include "game/Screens/ScreenSettings/ScreenSettings.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "game/main.hpp"
#include "vllibrary/VLAudio.hpp"
#include "vllibrary/VLLegalLinks.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

namespace {
// The legal links' colour: a warm yellow over the darkened background.
vl::Value legalLinksStylesheet() {
    // The nesting is the path by which the style is looked up: text, then ExternalLink, then its
    // properties. The colour is red, green, blue and alpha from 0 to 1, so 226/255 is about 0.89
    // and 92/255 about 0.36.
    return vl::Value::record(
        {{"text", vl::Value::record({{"ExternalLink", vl::Value::record({{"font", "cartwheel"},
                                                                         {"size", 11},
                                                                         {"color", vl::Value::array({1, 226 / 255.0, 92 / 255.0, 1})}})}})}});
}
// The switches' column, and the gap between a label's right end and its switch.
constexpr double kSwitchX = 72;
constexpr double kLabelGap = 12;
// RESTORE, CREDITS and BACK are drawn smaller than on the other screens, so that the two rows
// of buttons, the switches and the legal links all fit the 480-high screen.
constexpr double kSmallButtonScale = 0.8;
}  // namespace

ScreenSettings::ScreenSettings(engine::App& app) : app_(app) {
    app.get<vl::VLAudio>().loadSoundGroup(app.get<VLAudioConfig>().kGeneralSoundGroup);
}

// Both states carry the same release handler; the handler learns which way the switch went from
// the state value, not from the button's id. Needs the scene to be owned by a shared pointer
// already, so it can be called from create but not from the constructor.
vl::StateButtonPtr ScreenSettings::addSwitch(const char* label, bool on, double y, void (ScreenSettings::*method)()) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto self = std::static_pointer_cast<ScreenSettings>(shared_from_this());
    const auto released = menu::handler(self, method);
    auto toggle = vl::VLStyle::newStateButton(
        app_, {.states = {{.id = "btOn", .style = style::kButtonToggle, .label = "ON", .onRelease = released, .state = true},
                          {.id = "btOff", .style = style::kButtonToggle, .label = "OFF", .onRelease = released, .state = false}},
               .initialState = on,
               .x = screen.centerX + kSwitchX,
               .y = y});
    view()->insert(toggle);
    // The label is placed from the switch's measured width, so the switch has to exist first. With
    // anchorX 1, x is the text's right end: a switch centred at 232 and 80 wide starts at 192, and
    // its label ends at 180. Longer labels grow to the left and the gap stays 12.
    view()->insert(vl::VLStyle::newText(app_, {.style = style::kTextOptionLabel, .label = label,
                                               .x = toggle->x() - toggle->contentWidth() / 2 - kLabelGap, .y = y,
                                               .align = "right", .anchorX = 1}));
    return toggle;
}

// The background goes in first so that the controls lie over it. The three switch fields are
// filled here, and their handlers use them without a null check, so no handler may run before
// this.
void ScreenSettings::create(const engine::SceneEvent&) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();
    const auto self = std::static_pointer_cast<ScreenSettings>(shared_from_this());
    auto button = [&](const char* id, int style, const char* label, void (ScreenSettings::*method)(), double x, double y) {
        return menu::addButton(app_, *group, buttons_,
                               {.id = id, .style = style, .label = label, .x = x, .y = y, .onRelease = menu::handler(self, method)});
    };

    background_ = app_.get<ScreenBackgroundBuilder>().build(false);
    background_->setPosition(screen.centerX, screen.centerY);
    group->insert(background_);

    menu::addBackButton(app_, *group, buttons_, menu::handler(self, &ScreenSettings::backButtonEvent), kSmallButtonScale);

    group->insert(vl::VLStyle::newHeader(app_, {.style = style::kHeaderTitle, .label = "Options", .x = screen.centerX,
                                                .y = screen.screenTop + 70}));

    // The three rows, then RESTORE and CREDITS under them.
    const double firstRow = screen.centerY - 108;
    auto& audio = app_.get<vl::VLAudio>();
    // Measured from the screen's centre, the rows fall at -108, -38 and 32, with RESTORE at 94 and
    // CREDITS at 142. On a 480-high screen that is 132, 202, 272, 334 and 382. Changing kRowStep
    // moves the two buttons as well, since they count three steps from the first row.
    bgmButton_ = addSwitch("Music:", audio.getEnableBgm(), firstRow, &ScreenSettings::bgmButtonEvent);
    sfxButton_ = addSwitch("Sound:", audio.getEnableSfx(), firstRow + kRowStep, &ScreenSettings::sfxButtonEvent);
    localNotificationsButton_ = addSwitch("Notifications:", app_.get<vl::VLLocalNotifications>().getEnableLocalNotifications(), firstRow + 2 * kRowStep,
                                          &ScreenSettings::localNotificationsButtonEvent);
    button("btRestore", style::kButtonPause, "RESTORE", &ScreenSettings::restoreButtonEvent, screen.centerX,
           firstRow + 3 * kRowStep - 8)
        ->setScale(kSmallButtonScale, kSmallButtonScale);
    button("btCredits", style::kButtonPause, "CREDITS", &ScreenSettings::creditsButtonEvent, screen.centerX,
           firstRow + 3 * kRowStep + 40)
        ->setScale(kSmallButtonScale, kSmallButtonScale);

    legalLinks_ = app_.get<vl::LegalLinks>().newPrivacyPolicyAndTermsOfService(
        {.alignPolicy = "right", .breakLine = true, .stylesheet = legalLinksStylesheet()});
    // Half the measured size is taken off because the position is the group's centre. With the
    // right edge at 320 and a width of 100, x is 260, and the links end at 310, 10 short of the
    // edge.
    legalLinks_->setPosition(screen.screenRight - kLinksMargin - legalLinks_->contentWidth() / 2,
                             screen.screenBottom - kLinksMargin - legalLinks_->contentHeight() / 2);
    group->insert(legalLinks_);

    // The fields, for dynamic readers.
    const vl::Value fields(std::static_pointer_cast<vl::Object>(group));
    fields.set("background", vl::Value(std::static_pointer_cast<vl::Object>(background_)));
    fields.set("bgmButton", vl::Value(std::static_pointer_cast<vl::Object>(bgmButton_)));
    fields.set("sfxButton", vl::Value(std::static_pointer_cast<vl::Object>(sfxButton_)));
    fields.set("localNotificationsButton", vl::Value(std::static_pointer_cast<vl::Object>(localNotificationsButton_)));
    menu::exposeHandlers(group, self,
                         {{"restoreButtonEvent", &ScreenSettings::restoreButtonEvent},
                          {"backButtonEvent", &ScreenSettings::backButtonEvent},
                          {"creditsButtonEvent", &ScreenSettings::creditsButtonEvent}});
    // The function is stored on the view, which belongs to this scene, so a shared pointer in it
    // could keep the two alive through each other. A weak one lets the scene go.
    std::weak_ptr<ScreenSettings> weak = self;
    fields.set("selectedControlType", vl::Value(vl::Function([weak](const vl::Args& args) {
                   auto s = weak.lock();
                   // Once the scene is gone the call returns an empty value and changes nothing.
                   if (!s) return vl::Value();
                   auto radio = args.size() > 0 ? args[0].asObjectOf<vl::StateButton>() : nullptr;
                   // Missing arguments are tolerated: the radio becomes null and the index 0,
                   // which selects touch control.
                   s->selectedControlType(radio, args.size() > 1 ? args[1].numberOr(0) : 0);
                   return vl::Value(true);
               })));
}

// Used on arrival and again after an overlay, so both cases bind the same handler as the BACK
// button, click included.
void ScreenSettings::bindBack() {
    menu::bindBackKey(app_, std::static_pointer_cast<ScreenSettings>(shared_from_this()), &ScreenSettings::backButtonEvent);
}

void ScreenSettings::show(const engine::SceneEvent& e) {
    if (e.phase == "did") bindBack();
}

// Acts in the "will" phase, so a back press during the fade cannot start a second scene change.
// The background is checked because it is null until create has run.
void ScreenSettings::hide(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    if (background_) background_->stop();
    menu::clearBackKeys(app_);
}

void ScreenSettings::overlayBegan(const engine::SceneEvent&) { menu::clearBackKeys(app_); }

void ScreenSettings::overlayEnded(const engine::SceneEvent&) { bindBack(); }

// The switch has to advance before its state is read, or the service would be given the old value.
// The service is set before the music is requested, so that the request meets the new setting.
void ScreenSettings::bgmButtonEvent() {
    bgmButton_->goToNextState();
    auto& sounds = app_.get<VLAudioConfig>();
    app_.get<vl::VLAudio>().setEnableBgm(bgmButton_->currentState().truthy());
    menu::playSound(app_, sounds.kSFXButtonGeneric);
    menu::playSound(app_, sounds.kBGMMenu);
}

// The click comes after the setting is stored and so obeys the new value; played earlier, it would
// sound on switching off.
void ScreenSettings::sfxButtonEvent() {
    sfxButton_->goToNextState();
    app_.get<vl::VLAudio>().setEnableSfx(sfxButton_->currentState().truthy());
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
}

// The service is handed a plain bool taken from the switch's new state, as with the other two
// rows; the click here depends on the sound setting, not on this one.
void ScreenSettings::localNotificationsButtonEvent() {
    localNotificationsButton_->goToNextState();
    app_.get<vl::VLLocalNotifications>().setEnableLocalNotifications(localNotificationsButton_->currentState().truthy());
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
}

// Only starts the restore; no result is awaited or shown here.
void ScreenSettings::restoreButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    app_.get<vl::VLShop>().restore();
}

void ScreenSettings::backButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::goToScene(app_, homeScreenSceneFile, kFadeMs, {}, "ScreenSettings");
}

void ScreenSettings::creditsButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::logEvent(app_, "ScreenCredits");
    menu::goToScene(app_, creditsScreenSceneFile, kFadeMs, {}, "ScreenSettings");
}

// The radio itself is ignored and the index alone decides: 2 stores the accelerometer value, while
// 0, 1 or anything else stores touch. Nothing is applied to a run here, only written to the
// settings file.
void ScreenSettings::selectedControlType(const vl::StateButtonPtr&, double index) {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    app_.get<vl::VLSettingsFile>().write(std::string(kCurrentGameControl),
                                         std::string(index == 2 ? kControlAccelerometer : kControlTouch));
}

// Registered under the module name with a make_shared factory, which create and addSwitch rely on
// when they call shared_from_this.
VL_REGISTER_MODULE(modules::Screens::ScreenSettings,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenSettings>(app)); });

}  // namespace game
