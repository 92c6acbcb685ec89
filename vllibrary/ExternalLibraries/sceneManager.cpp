/*
 * Connects scripts to the engine's scene manager and to the loading screen. The module keeps no
 * copy of the purge switch: its getter and setter go through app() to engine::SceneManager on each
 * access. The three functions need no module object; they receive the App and look up
 * VLLoadingScreen when called, so binding the module does not touch the loading screen.
 */
#include "vllibrary/ExternalLibraries/sceneManager.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/scene/SceneManager.hpp"
#include "vllibrary/VLLoadingScreen.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

bool SceneManagerModule::purgeOnSceneChange() const { return app().get<engine::SceneManager>().purgeOnSceneChange(); }

void SceneManagerModule::setPurgeOnSceneChange(bool on) { app().get<engine::SceneManager>().setPurgeOnSceneChange(on); }

// The loading parameters arrive by value and are moved on, so the lambdas must not read them after
// the call.
void SceneManagerModule::bind(Binder<SceneManagerModule>& b) {
    b.name("sceneManager")
        .property("purgeOnSceneChange", &SceneManagerModule::purgeOnSceneChange,
                  &SceneManagerModule::setPurgeOnSceneChange)
        .function("gotoSceneWithLoading",
                  [](engine::App& app, const std::string& scene, LoadingScreenParams params) {
                      app.get<VLLoadingScreen>().gotoSceneWithLoading(scene, std::move(params));
                  })
        .function("showLoadingScreen",
                  [](engine::App& app, LoadingScreenParams params) {
                      app.get<VLLoadingScreen>().showLoadingScreen(std::move(params));
                  })
        .function("hideLoadingScreen", [](engine::App& app) { app.get<VLLoadingScreen>().hideLoadingScreen(); });
}

VL_REGISTER_MODULE(modules::ExternalLibraries::sceneManager, moduleValue<SceneManagerModule>);

}  // namespace vl
