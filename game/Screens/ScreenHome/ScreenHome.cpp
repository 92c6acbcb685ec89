/*
 * Builds the home menu and ties its life on screen to the music, the interstitial ad and the
 * Android-style back key. create lays out the view and wires the buttons to member handlers, which
 * play a click and then change scene or call a service. The back-key stack is shared with other
 * screens, so this screen's listener is added when it is fully shown or an overlay ends, and
 * removed when it starts to leave or an overlay begins. Those calls have to stay paired. The
 * sounds are loaded in the constructor, before show or a handler can ask for them.
 */
#include "game/Screens/ScreenHome/ScreenHome.hpp"

#include <string>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/FacebookShare.hpp"
#include "game/Screens/MenuActions.hpp"
#include "game/VLConfig/VLAudioConfig.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLAds.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLGameNetwork.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLUtilImageSheets.hpp"

namespace game {

namespace {
// The play button's art carries its glow; on the 320-wide screen it is drawn at this scale.
constexpr double kPlayScale = 0.62;

// Adds and removes both go through this one shared stack, so a removal finds the listener that an
// earlier call put there.
vl::BackKeyListenerStack& homeBackKeys(engine::App& app) {
    return *app.get<vl::BackKeyListeners>().getSharedInstance();
}
}  // namespace

ScreenHome::ScreenHome(engine::App& app) : app_(app) {
    auto& sounds = app.get<VLAudioConfig>();
    auto& audio = app.get<vl::VLAudio>();
    audio.loadSoundGroup(sounds.kGameMusicGroup);
    audio.loadSoundGroup(sounds.kGeneralSoundGroup);
    audio.loadSoundGroup(sounds.kGameSoundGroup);
    homeSheet_ = vl::newImageSheet(app, std::string(homeResourcesFolder) + "Home-sheet.png",
                                   std::string(modules::assets::ScreenHome::HomeSheet.full()))
                     .imageSheet;
}

// Including both bases gives dynamic readers the group's own members and the transition controls
// under a single bound name.
void HomeView::bind(vl::Binder<HomeView>& b) {
    b.name("ScreenHome").include<engine::Group>().include<vl::ImprovedTransitionControls>();
}

engine::GroupPtr ScreenHome::makeView() {
    auto view = std::make_shared<HomeView>();
    vl::addImprovedTransitionControlsToTable(*view);
    return view;
}

// Runs once the scene is owned by a shared pointer, which shared_from_this needs; the same wiring
// in the constructor would throw. The background is inserted first so that the title and the
// buttons lie over it.
void ScreenHome::create(const engine::SceneEvent&) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app_);
    const auto& group = view();
    const auto self = std::static_pointer_cast<ScreenHome>(shared_from_this());
    // Returns the new button so that the caller can scale it or tie it to an edge. It captures
    // locals by reference, so it must not be kept beyond create; the release handler gets the
    // shared self instead.
    auto button = [&](const char* id, int style, void (ScreenHome::*method)(), double x, double y) {
        return menu::addButton(app_, *group, buttons_,
                               {.id = id, .style = style, .x = x, .y = y, .onRelease = menu::handler(self, method)});
    };

    // True selects the light background; the options screen passes false for the dark one.
    background_ = app_.get<ScreenBackgroundBuilder>().build(true);
    background_->setPosition(screen.centerX, screen.centerY);
    group->insert(background_);

    button("btPlay", style::kButtonPlay, &ScreenHome::playButtonEvent, screen.centerX, screen.centerY + 52)
        ->setScale(kPlayScale, kPlayScale);

    // The title's image parameters come from the global style configuration, so a change of title
    // art belongs there and not in this layout code.
    title_ = vl::VLStyle::newImage(app_, vl::fromValue<vl::ImageParams>(
                                             vl::global(app_, "configVLStyle")["gameTitle"], {&app_.console(), "ScreenHome", "create"}));
    title_->setPosition(screen.centerX, screen.screenTop + 104);
    group->insert(title_);
    // Horizontally the title keeps to the centre and vertically to the top edge, matching the
    // position just given to it.
    vl::followScreenEdges(app_, title_, vl::ScreenEdge::Centre, vl::ScreenEdge::Start);

    // The bottom row: options, Facebook, leaderboards (iOS), more games.
    const bool ios = menu::isIos(app_);
    const double rowY = screen.screenBottom - 42;
    const double step = ios ? 78 : 100;
    // Centres the row on the screen. On iOS four buttons stand 78 apart, at -117, -39, 39 and 117
    // from the centre; elsewhere three stand 100 apart, at -100, 0 and 100. Adding a button means
    // changing both the step and the 1.5 or 1 here.
    const double first = screen.centerX - step * (ios ? 1.5 : 1);
    auto atBottom = [this](const engine::DisplayObjectPtr& b) {
        vl::followScreenEdges(app_, b, vl::ScreenEdge::Centre, vl::ScreenEdge::End);
    };
    // More games takes the last slot: index 3 on iOS, where the leaderboards hold index 2, and
    // index 2 elsewhere. Without that shift the two would overlap on iOS.
    atBottom(button("btMoreGames", style::kButtonMoreGames, &ScreenHome::moreGamesButtonEvent,
                    first + step * (ios ? 3 : 2), rowY));
    atBottom(button("btSettings", style::kButtonOptions, &ScreenHome::settingsButtonEvent, first, rowY));
    atBottom(button("btFacebook", style::kButtonFacebook, &ScreenHome::facebookButtonEvent, first + step, rowY));
    if (ios)
        atBottom(button("btGameCenter", style::kButtonGameCenter, &ScreenHome::gameCenterButtonEvent,
                        first + step * 2, rowY));

    // The handlers and the background as the view's fields, for dynamic readers.
    const vl::Value fields(std::static_pointer_cast<vl::Object>(group));
    fields.set("background", vl::Value(std::static_pointer_cast<vl::Object>(background_)));
    // The names are what dynamic callers look up, so renaming a method must leave its string
    // alone. The shop and tutorial handlers have no button here and are reached through this
    // table.
    menu::exposeHandlers(group, self,
                         {{"playButtonEvent", &ScreenHome::playButtonEvent}, {"settingsButtonEvent", &ScreenHome::settingsButtonEvent},
                          {"moreGamesButtonEvent", &ScreenHome::moreGamesButtonEvent}, {"facebookButtonEvent", &ScreenHome::facebookButtonEvent},
                          {"gameCenterButtonEvent", &ScreenHome::gameCenterButtonEvent}, {"shopButtonEvent", &ScreenHome::shopButtonEvent},
                          {"tutorialButtonEvent", &ScreenHome::tutorialButtonEvent}});
}

// Works in the "did" phase, so the ad request and the back key wait until the screen has finished
// arriving. Leftover game sounds are stopped before the menu music is asked for.
void ScreenHome::show(const engine::SceneEvent& e) {
    if (e.phase != "did") return;
    // While "firstPlay" is still truthy the player has not yet had a first run, and no ad is
    // requested.
    if (!app_.get<vl::VLSettingsFile>().read("firstPlay").truthy())
        (void)app_.get<vl::VLAds>().showInterstitialIfNoCredits("HomeScreen");
    homeBackKeys(app_).addHomeBackKeyListener();
    auto& sounds = app_.get<VLAudioConfig>();
    app_.get<vl::VLAudio>().stopGroup(sounds.kGameSoundGroup);
    menu::playSound(app_, sounds.kBGMMenu);
}

// Works in the "will" phase, before the transition out, so that a late ad or a back press cannot
// act on a screen that is already leaving. The background is null until create has run, hence the
// check.
void ScreenHome::hide(const engine::SceneEvent& e) {
    if (e.phase != "will") return;
    if (background_) background_->stop();
    app_.get<vl::VLAds>().ignorePendingInterstitial();
    homeBackKeys(app_).removeHomeBackKeyListener();
}

// With the listener gone, a back press during an overlay does not raise the home screen's exit
// alert underneath it.
void ScreenHome::overlayBegan(const engine::SceneEvent&) { homeBackKeys(app_).removeHomeBackKeyListener(); }

void ScreenHome::overlayEnded(const engine::SceneEvent&) { homeBackKeys(app_).addHomeBackKeyListener(); }

// The setting is read here but not changed, so pressing Play does not by itself end the first-play
// state.
void ScreenHome::playButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonPlay);
    if (app_.get<vl::VLSettingsFile>().read("firstPlay").truthy())
        menu::goToScene(app_, gameScreenSceneFile, kFadeMs, {}, "ScreenHome");
    else
        menu::goToScene(app_, tabShopScreenSceneFile, kFadeMs, {}, "ScreenHome");
}

void ScreenHome::settingsButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::logEvent(app_, "ScreenSettings");
    menu::goToScene(app_, settingsScreenSceneFile, kFadeMs, {}, "ScreenHome");
}

void ScreenHome::moreGamesButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::logEvent(app_, "moreGames");
    // The module is addressed by name and method string, so this screen needs no header or type of
    // it.
    menu::callIfPresent(app_, vl::modules::VLMoreGames, "open");
}

void ScreenHome::facebookButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::logEvent(app_, "facebook");
    facebook::openMakerPage(app_);
}

void ScreenHome::gameCenterButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::logEvent(app_, "gameCenter");
    app_.get<vl::VLGameNetwork>().showLeaderboard();
}

// Opens the same scene as Play does after the first run, but passes initialTab 4, whereas Play
// passes no parameters.
void ScreenHome::shopButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    menu::logEvent(app_, "ScreenShop");
    menu::goToScene(app_, tabShopScreenSceneFile, kFadeMs, vl::Value::record({{"initialTab", 4}}), "ScreenHome");
}

void ScreenHome::tutorialButtonEvent() {
    menu::playSound(app_, app_.get<VLAudioConfig>().kSFXButtonGeneric);
    homeBackKeys(app_).removeBackKeyListener();
    const std::string tutorial(tutorialScreenSceneFile);
    // The scene file name doubles as the module name, so the registry can tell whether there is a
    // tutorial to show before the overlay is requested.
    if (app_.modules().exists(tutorial))
        app_.get<engine::SceneManager>().showOverlay(tutorial, {.effect = "crossFade", .time = kFadeMs, .isModal = true});
}

// The factory uses make_shared because create calls shared_from_this.
VL_REGISTER_MODULE(modules::Screens::ScreenHome,
                   [](engine::App& app) { return vl::Value(std::make_shared<ScreenHome>(app)); });

}  // namespace game
