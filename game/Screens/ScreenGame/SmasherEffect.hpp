#pragma once
// SmasherEffect (module "Screens.ScreenGame.SmasherEffect"): the smasher's sensor, a display
// group with a dynamic sensor body that touches nothing; its `isActive` is the flag the run
// reads when the hero touches an obstacle.
#include <memory>
#include <string>

#include "engine/display/DisplayObject.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace engine {
class App;
}

namespace game {

class SmasherEffect : public engine::Group {
public:
    // `new`: the group and its body, inactive.
    static std::shared_ptr<SmasherEffect> create(engine::App& app);
    SmasherEffect() = default;
    std::string typeName() const override { return "smasherEffect"; }
    // A group's fields, `isActive` and the operations.
    VL_BOUND(SmasherEffect);

    void activate() { isActive = true; }
    void deactivate() { isActive = false; }
    void stop() { isActive = false; }
    std::shared_ptr<engine::Body> body() const;

    bool isActive = false;
};

// The module's value: `new`.
class SmasherEffectModule : public vl::ModuleObject {
public:
    using vl::ModuleObject::ModuleObject;
    std::string typeName() const override { return "SmasherEffect"; }
    VL_BOUND(SmasherEffectModule);
};

}  // namespace game
