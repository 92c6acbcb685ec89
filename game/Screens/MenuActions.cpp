/*
 * Gives the menu screens one short call for each library service they share. Most functions fetch
 * the service from the App at the moment of the call and keep nothing themselves. What lasts is
 * kept elsewhere: buttons in the caller's group and Buttons map, and back-key listeners in the
 * shared BackKeyListeners instance. The screens pair addBackKeyListener on entry with
 * clearBackKeys on exit.
 */
#include "game/Screens/MenuActions.hpp"

#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/VLStyleConfig.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBackKeyListeners.hpp"
#include "vllibrary/VLCredits.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game::menu {

void playSound(engine::App& app, const vl::SoundInfoPtr& sound) { app.get<vl::VLAudio>().playSound(sound); }

void logEvent(engine::App& app, const std::string& name, const vl::Value& parameters) {
    app.get<vl::VLAnalytics>().logEvent(name, parameters);
}

void goToScene(engine::App& app, std::string_view scene, double timeMs, vl::Value params, std::string_view caller) {
    const std::string name(scene);
    if (!app.modules().exists(name)) {
        app.console().print("WARNING : " + std::string(caller) + " : the scene " + name + " is not part of this build");
        return;
    }
    app.get<engine::SceneManager>().gotoScene(name, {.effect = "crossFade", .time = timeMs, .params = std::move(params)});
}

vl::Value backKeyListener(std::function<void()> action) {
    return vl::Value(vl::Function([action = std::move(action)](const vl::Args&) {
        action();
        // The action has no result to pass on, so the listener answers true after every run.
        return vl::Value(true);
    }));
}

void addBackKeyListener(engine::App& app, std::function<void()> action) {
    app.get<vl::BackKeyListeners>().getSharedInstance()->addBackKeyListener(backKeyListener(std::move(action)));
}

void clearBackKeys(engine::App& app) { app.get<vl::BackKeyListeners>().getSharedInstance()->removeBackKeyListener(); }

vl::Value presentModule(engine::App& app, engine::ModuleId id) {
    const std::string name = vl::libModule(app, id);
    // Asked before require, which is reached only for a module the build has.
    if (!app.modules().exists(name)) return {};
    return vl::require(app, name);
}

void callIfPresent(engine::App& app, engine::ModuleId id, std::string_view operation, const vl::Args& args) {
    const vl::Value module = presentModule(app, id);
    if (module.isNil()) return;
    const vl::Value f = module.get(std::string(operation));
    // A field that exists but is not a function is skipped like a missing one. The call's result
    // is dropped, so this suits only operations run for their effect.
    if (f.isFunction()) f.call(args);
}

bool isIos(engine::App& app) {
    // The result is not used: the call makes sure Devices is loaded before the platform global is
    // read.
    app.get<vl::Devices>();
    return vl::global(app, "platform")["ios"].truthy();
}

// Floors before the cast, which by itself would cut towards zero: 12.9 gives "12" and -0.5 gives
// "-1", not "0". The value must be finite and fit a long long.
std::string wholeNumber(double n) { return std::to_string(static_cast<long long>(std::floor(n))); }

engine::DisplayObjectPtr addButton(engine::App& app, engine::Group& group, Buttons& buttons, const vl::ButtonParams& params) {
    engine::DisplayObjectPtr button = vl::VLStyle::newButton(app, params);
    group.insert(button);
    // A second button with the same id takes over the map entry, while the first stays in the
    // group, so ids must be unique within a screen.
    buttons[params.id] = button;
    return button;
}

engine::DisplayObjectPtr addBackButton(engine::App& app, engine::Group& group, Buttons& buttons,
                                       engine::widget::ButtonCallback onRelease, double scale) {
    constexpr double kInset = 12;
    const vl::ScreenGeometry screen = vl::screenGeometry(app);
    auto back = addButton(app, group, buttons,
                          {.id = "btBack", .style = style::kButtonMenu, .label = "BACK", .onRelease = std::move(onRelease)});
    // The scale comes before the position because contentWidth and contentHeight include it. A
    // button 100 wide at scale 0.5 measures 50, so its centre goes 12 + 25 = 37 units from the
    // left edge.
    back->setScale(scale, scale);
    back->setPosition(screen.screenLeft + kInset + back->contentWidth() / 2,
                      screen.screenBottom - kInset - back->contentHeight() / 2);
    return back;
}

void swallowTouches(const engine::DisplayObjectPtr& object) {
    // The object is the owner of its own listeners, held weakly, so they do not keep it alive.
    // Returning true marks the event as handled, which stops it from going on to what lies below.
    std::weak_ptr<const void> owner = object;
    for (const char* name : {"touch", "tap"}) (void)object->addEventListener(name, owner, [](const vl::Value&) { return true; });
}

engine::DisplayObjectPtr buttonOf(const Buttons& buttons, std::string_view id) {
    // Buttons compares with std::less<>, so the string_view is looked up without building a
    // string.
    auto it = buttons.find(id);
    return it == buttons.end() ? nullptr : it->second;
}

engine::DisplayObjectPtr addCoinBalance(engine::App& app, engine::Group& group) {
    const vl::ScreenGeometry screen = vl::screenGeometry(app);
    auto corner = vl::VLStyle::newImage(
        app, {.imageSheet = std::string(gameResourcesFolder) + "Game-sheet.png",
              .sheetInfo = vl::Value(std::string(modules::assets::ScreenGame::GameSheet.full())),
              .name = "hud_corner_topright"});
    corner->setPosition(screen.screenRight - corner->width() / 2, screen.screenTop + corner->height() / 2);
    group.insert(corner);
    // With anchorX 1, x is the text's right edge: it stays 32 units from the screen edge and
    // longer numbers grow to the left. The label is read once here, so a caller that changes the
    // coins must update the returned text.
    auto balance = vl::VLStyle::newText(
        app, {.style = style::kTextCounter, .label = wholeNumber(app.get<vl::VLCredits>().getCredits(std::string(kCreditCoins))),
              .x = screen.screenRight - 32, .y = screen.screenTop + 18, .width = 100, .align = "right", .anchorX = 1});
    group.insert(balance);
    // Both pieces follow the right and top edges together, so the number stays on its corner when
    // the visible area changes.
    for (const engine::DisplayObjectPtr& item : {corner, balance})
        vl::followScreenEdges(app, item, vl::ScreenEdge::End, vl::ScreenEdge::Start);
    return balance;
}

}  // namespace game::menu
