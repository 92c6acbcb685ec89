#include "game/Screens/MenuActions.hpp"

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"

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
        return vl::Value(true);
    }));
}

vl::Value presentModule(engine::App& app, engine::ModuleId id) {
    const std::string name = vl::libModule(app, id);
    if (!app.modules().exists(name)) return {};
    return vl::require(app, name);
}

void callIfPresent(engine::App& app, engine::ModuleId id, std::string_view operation, const vl::Args& args) {
    const vl::Value module = presentModule(app, id);
    if (module.isNil()) return;
    const vl::Value f = module.get(std::string(operation));
    if (f.isFunction()) f.call(args);
}

bool isIos(engine::App& app) {
    app.get<vl::Devices>();
    return vl::global(app, "platform")["ios"].truthy();
}

}  // namespace game::menu
