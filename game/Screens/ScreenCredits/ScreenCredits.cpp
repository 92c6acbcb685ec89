/*
 * Shows the credits screen and leads back to the scene the player came from. The constructor loads
 * the sounds, create builds the view once, and show and hide bind and clear the back key around
 * each visit. The BACK button and the back key both end in backButtonEvent, so the two ways out
 * behave alike.
 */
#include "game/Screens/ScreenCredits/ScreenCredits.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Shapes.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"

namespace game {

ScreenCredits::ScreenCredits(engine::App& app) : app_(app) {
    // Loaded with the screen, so the button sound is ready before backButtonEvent plays it.
    app.get<vl::VLAudio>().loadSoundGroup(app.get<VLAudioConfig>().kGeneralSoundGroup);
}

void ScreenCredits::create(const engine::SceneEvent&) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();

    auto backdrop = vl::VLStyle::newBackground(app_, {.style = style::kBackgroundBackdrop});
    backdrop->setPosition(screen.centerX, screen.centerY);
    // The backdrop goes in first, so it takes only the touches that nothing above it has handled;
    // the BACK button, inserted later, still gets its own.
    menu::swallowTouches(backdrop);
    group->insert(backdrop);

    group->insert(vl::VLStyle::newHeader(app_, {.style = style::kHeaderTitle, .label = "Credits", .x = screen.centerX,
                                                .y = screen.screenTop + 70}));

    // A card of deep blue under the logo and the credit, so the white lines read on the light wall.
    auto card = engine::RoundedRect::create(kCardWidth, kCardHeight, 14);
    card->setFillColor(0.11, 0.27, 0.5, 0.82);
    card->setStrokeColor(1, 1, 1, 0.7);
    card->setStrokeWidth(2);
    card->setPosition(screen.centerX, screen.centerY);
    group->insert(card);

    // The picture is described by the style configuration's first logo entry, so its file and
    // frame are changed there; only its place is set here.
    logo_ = vl::VLStyle::newImage(app_, vl::fromValue<vl::ImageParams>(vl::global(app_, "configVLStyle")["logo"][1],
                                                                       {&app_.console(), "ScreenCredits", "create"}));
    logo_->setPosition(screen.centerX, screen.centerY - kLogoAboveCentre);
    group->insert(logo_);

    group->insert(vl::VLStyle::newText(app_, {.style = style::kTextCredits, .label = kSoundDesignTitle,
                                              .x = screen.centerX, .y = screen.centerY + 30, .align = "center"}));
    group->insert(vl::VLStyle::newText(app_, {.style = style::kTextCredits, .label = kSoundDesigner,
                                              .x = screen.centerX, .y = screen.centerY + 58, .align = "center"}));

    // shared_from_this needs a shared_ptr that already owns the screen, so this cannot move into
    // the constructor. The handler keeps only a weak pointer; a strong one would form a cycle,
    // since the screen holds the button in buttons_.
    const auto self = std::static_pointer_cast<ScreenCredits>(shared_from_this());
    menu::addBackButton(app_, *group, buttons_, menu::handler(self, &ScreenCredits::backButtonEvent));
}

void ScreenCredits::show(const engine::SceneEvent& e) {
    // Waits for "did" because a leaving menu scene empties the whole back-key stack in its hide
    // "will"; a listener bound before that would be lost.
    if (e.phase == "did")
        menu::bindBackKey(app_, std::static_pointer_cast<ScreenCredits>(shared_from_this()), &ScreenCredits::backButtonEvent);
}

void ScreenCredits::hide(const engine::SceneEvent& e) {
    // Cleared as the fade begins, so pressing the back key during it does not ask for a second
    // scene change.
    if (e.phase == "will") menu::clearBackKeys(app_);
}

void ScreenCredits::backButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    const std::string previous = app_.get<engine::SceneManager>().previousSceneName();
    // The previous name is empty when no scene came before this one; the home screen then takes
    // its place, so BACK still has somewhere to go.
    menu::goToScene(app_, previous.empty() ? std::string(homeScreenSceneFile) : previous, kFadeMs, {}, "ScreenCredits");
}

VL_REGISTER_MODULE(modules::Screens::ScreenCredits,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenCredits>(app)); });

}  // namespace game
