/*
 * Covers a paused run with a dimmed, touch-blocking menu and reports the player's choice to the
 * rest of the game by notification, not by calling the game scene. The three buttons funnel into
 * one helper that clicks, posts the notification and asks for the overlay to be hidden. Hiding
 * then locks the view against further touches, clears the back-key stack and resumes the game
 * sounds that showing had paused. The pause and the resume name the same sound group and must stay
 * matched.
 */
#include "game/Screens/ScreenPause/ScreenPause.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/display/Shapes.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTouchLocker.hpp"

namespace game {

ScreenPause::ScreenPause(engine::App& app) : app_(app) {
    app.get<vl::VLAudio>().loadSoundGroup(app.get<VLAudioConfig>().kGeneralSoundGroup);
}

void ScreenPause::create(const engine::SceneEvent&) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();

    // The dimmed screen, which nothing below it gets a touch through.
    auto dim = engine::Rect::create(screen.screenWidth, screen.screenHeight);
    // Black at 192/255, about 75 percent opaque, so the run stays faintly visible behind the menu.
    dim->setFillColor(0, 0, 0, kDimAlpha);
    // The midpoint of the edges centres the rectangle even when the visible area reaches past the
    // content area: edges at -40 and 360 give x = 160.
    dim->setPosition((screen.screenLeft + screen.screenRight) / 2, (screen.screenTop + screen.screenBottom) / 2);
    // The buttons are inserted after this rectangle and so lie above it; they get their touches
    // first, and the rest stop here.
    menu::swallowTouches(dim);
    dim_ = dim;
    group->insert(dim_);

    header_ = vl::VLStyle::newHeader(app_, {.style = style::kHeaderTitle, .label = "Pause", .x = screen.centerX,
                                            .y = screen.screenTop + 70});
    group->insert(header_);
    vl::followScreenEdges(app_, header_, vl::ScreenEdge::Centre, vl::ScreenEdge::Start);

    const auto self = std::static_pointer_cast<ScreenPause>(shared_from_this());
    // The handlers return bool here, unlike those of the other menus, because their answer tells
    // the caller that the touch was taken. The three rows stand 72 apart around the screen's
    // centre.
    auto button = [&](const char* id, const char* label, bool (ScreenPause::*method)(), double y) {
        menu::addButton(app_, *group, buttons_, {.id = id, .style = style::kButtonPause, .label = label,
                                                 .x = screen.centerX, .y = y, .onRelease = menu::handler(self, method)});
    };
    button("btResume", "CONTINUE", &ScreenPause::resumeButtonEvent, screen.centerY - 72);
    button("btRestart", "RESTART", &ScreenPause::restartButtonEvent, screen.centerY);
    button("btBack", "EXIT", &ScreenPause::backButtonEvent, screen.centerY + 72);
}

// The sounds are paused in the "will" phase, before the overlay is up, so they do not play on
// through its appearance.
void ScreenPause::show(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    app_.get<vl::VLAudio>().pauseGroup(app_.get<VLAudioConfig>().kGameSoundGroup);
}

// The lock comes first, at the start of the fade, so a second button cannot post a second
// notification while the overlay is still visible. The sounds resume whichever button was chosen,
// EXIT included.
void ScreenPause::hide(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    disableUI();
    app_.get<vl::BackKeyListeners>().getSharedInstance()->removeBackKeyListener();
    app_.get<vl::VLAudio>().resumeGroup(app_.get<VLAudioConfig>().kGameSoundGroup);
}

// The notification is posted before the hide is requested, and it is the only thing that tells the
// three choices apart. Listeners should therefore expect the overlay to be still on screen when
// they are called.
bool ScreenPause::choose(std::string_view notification) {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    vl::defaultNotificationCentre(app_)->notify(std::string(notification));
    app_.get<engine::SceneManager>().hideOverlay("crossFade", kHideMs);
    return true;
}

bool ScreenPause::resumeButtonEvent() { return choose(kResumeNotification); }
bool ScreenPause::restartButtonEvent() { return choose(kRestartNotification); }
bool ScreenPause::backButtonEvent() { return choose(kExitGameNotification); }

// Without a tutorial module it stops after the click and still answers true, so the touch counts
// as handled.
bool ScreenPause::tutorialButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    app_.get<vl::BackKeyListeners>().getSharedInstance()->removeBackKeyListener();
    const std::string tutorial(tutorialScreenSceneFile);
    if (!app_.modules().exists(tutorial)) return true;
    engine::App* app = &app_;
    // Captures the app pointer and not this scene, so the tutorial can bring the pause menu back
    // even if this instance is gone by then. The app has to outlive the callback.
    auto again = vl::Value(vl::Function([app](const vl::Args&) {
        app->get<engine::SceneManager>().showOverlay(std::string(pauseScreenSceneFile), {.isModal = true});
        return vl::Value();
    }));
    app_.get<engine::SceneManager>().showOverlay(tutorial, {.params = vl::Value::record({{"callback", again}}), .isModal = true});
    return true;
}

// The stored cover doubles as the locked flag: a second call returns at once and does not stack
// another lock on the view.
void ScreenPause::disableUI() {
    if (touchSwallower_) return;
    app_.get<vl::TouchLocker>().lockGlobalTouch(view());
    touchSwallower_ = vl::TouchLocker::touchLockOf(*view());
}

// The reset matters as much as the unlock, since a cover left in the field would make the next
// disableUI return without locking.
void ScreenPause::enableUI() {
    vl::TouchLocker::unlockTouch(view());
    touchSwallower_.reset();
}

// The display objects are bound through getters, so a reader sees the current value; the cover,
// for one, comes and goes with disableUI and enableUI.
void ScreenPause::bind(vl::Binder<ScreenPause>& b) {
    b.name("ScreenPause")
        .method("resumeButtonEvent", &ScreenPause::resumeButtonEvent)
        .method("restartButtonEvent", &ScreenPause::restartButtonEvent)
        .method("backButtonEvent", &ScreenPause::backButtonEvent)
        .method("tutorialButtonEvent", &ScreenPause::tutorialButtonEvent)
        .method("disableUI", &ScreenPause::disableUI)
        .method("enableUI", &ScreenPause::enableUI)
        .property("touchSwallower", [](const ScreenPause& s) { return s.touchSwallower(); })
        .property("dim", [](const ScreenPause& s) { return s.dim(); })
        .property("header", [](const ScreenPause& s) { return s.header(); });
}

VL_REGISTER_MODULE(modules::Screens::ScreenPause,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenPause>(app)); });

}  // namespace game
