#pragma once
// VLWidget.ButtonBaseSkeleton: the look of a skeletal animation, shown through VLSkeleton (the
// library's name for the runtime "vlspine.VLSkeleton", which this build does not contain: the
// look cannot be made without it). Pressing plays "pressing" once and then loops "pressed";
// releasing plays "releasing" and then loops "released" (queued by the skeleton's `onStart` of
// the default configuration); `dontLoopPressed` and `dontLoopReleased` keep the steady
// animations from looping when the button shows them itself. The look is a game object whose
// child is the skeleton, so the animation starts, pauses and stops with the button; starting
// shows the released animation. The touch rectangle is a quarter of the skeleton's size.
//
// What the look needs of VLSkeleton.new(config): a skeleton that is a game object (an object, or
// a record host of the game-object capability), calling the hooks of `config.gameObject.callbacks`
// (its `onStart` with the skeleton); its field `group`, the display object that shows it;
// `data.skeleton.width` and `height`; `setAnimationByName(skeleton, name, loop)` to play an
// animation now and `addAnimationByName(skeleton, name, loop)` to queue one after it; the
// `onStart` of each group of `config.animationStates`, called (skeleton, data) as one of its
// animations starts, `data.animation.name` naming it.
#include <memory>

#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLWidget/Core/VLButton.hpp"

namespace engine {
class App;
}

namespace vl {

struct ButtonSkeletonConfig : ButtonConfig {
    Value skeleton{};  // the skeleton's configuration, completed from defaultSkeletonConfig()
    GameObjectCallbacks gameObjectCallbacks{};
    GameObjectNotifications gameObjectNotifications{};
    bool dontLoopPressed = false, dontLoopReleased = false;
};

class ButtonBaseSkeleton : public ButtonLook, public GameObject {
public:
    // Raises "ERROR : VLWidget.ButtonBaseSkeleton : new - the skeletal-animation module
    // vlspine.VLSkeleton is missing" when the build has none.
    static std::shared_ptr<ButtonBaseSkeleton> create(engine::App& app, std::shared_ptr<ButtonSkeletonConfig> config);
    VL_BOUND(ButtonBaseSkeleton);
    std::string typeName() const override { return "buttonSkeleton"; }
    const Value& skeleton() const { return skeleton_; }

private:
    explicit ButtonBaseSkeleton(engine::App& app) : GameObject(app) {}
    void play(const char* name, bool loop) const;
    Value skeleton_{};
};

// A new record: animationStates.general (the four animations and the queueing onStart) with
// zIndex {"general"}, empty mixes, and gameObject.callbacks.onStart showing the button released.
Value defaultSkeletonConfig();
std::shared_ptr<ButtonSkeletonConfig> buttonSkeletonConfigOf(engine::App& app, const Value& record);

class ButtonBaseSkeletonModule : public ModuleObject {
public:
    // Loading needs the skeletal-animation module (raises as create does).
    explicit ButtonBaseSkeletonModule(engine::App& app);
    VL_BOUND(ButtonBaseSkeletonModule);
    std::string typeName() const override { return "ButtonBaseSkeleton"; }
};

}  // namespace vl
