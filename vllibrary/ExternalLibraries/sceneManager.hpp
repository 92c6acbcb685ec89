#pragma once
// The scene manager's module "vllibrary.ExternalLibraries.sceneManager" (the loader maps the bare
// name "sceneManager" to it): the library's face of the engine's scene manager. Its value's field
// `purgeOnSceneChange` is the engine::SceneManager's own switch, read and written live; its
// `gotoSceneWithLoading`, `showLoadingScreen` and `hideLoadingScreen` are the loading screen's
// (VLLoadingScreen, loaded by the first of them).
#include "engine/Binding.hpp"

namespace engine {
class App;
}

namespace vl {

class SceneManagerModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(SceneManagerModule);
    bool purgeOnSceneChange() const;
    void setPurgeOnSceneChange(bool on);
};

}  // namespace vl
