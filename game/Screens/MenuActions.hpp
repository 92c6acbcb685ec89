#pragma once
// What the menu screens do over and over: play a button sound, log an analytics event, change
// scene, bind the back key, and call a library service that this build may not have.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Modules.hpp"
#include "engine/Value.hpp"
#include "engine/scene/SceneManager.hpp"
#include "vllibrary/VLAudio.hpp"

namespace engine {
class App;
}

namespace game::menu {

void playSound(engine::App& app, const vl::SoundInfoPtr& sound);
void logEvent(engine::App& app, const std::string& name, const vl::Value& parameters = {});

// A cross-fade of `timeMs` to a scene. A scene that is not part of the build is not entered:
// one warning names it and the screen stays (the button does nothing rather than stop the game).
void goToScene(engine::App& app, std::string_view scene, double timeMs, vl::Value params = {},
               std::string_view caller = "menu");

// A back-key listener (a function value) running `action`.
vl::Value backKeyListener(std::function<void()> action);

// The value of a library module when the build has it, else nil (without a load failure).
vl::Value presentModule(engine::App& app, engine::ModuleId id);
// Calls the function field `operation` of a present library module with `args`; nothing when
// the module or the operation is absent.
void callIfPresent(engine::App& app, engine::ModuleId id, std::string_view operation, const vl::Args& args = {});

// Whether the device is an iOS one (the `platform` record's flag).
bool isIos(engine::App& app);

}  // namespace game::menu
