#include "game/Screens/ScreenGame/SmasherEffect.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"

namespace game {

std::shared_ptr<SmasherEffect> SmasherEffect::create(engine::App& app) {
    auto smasher = std::make_shared<SmasherEffect>();
    (void)app.get<engine::PhysicsWorld>().addBody(*smasher, app.get<RunShapes>().bodyDef("smasherSensor"));
    return smasher;
}

std::shared_ptr<engine::Body> SmasherEffect::body() const { return bodyOf(*this); }

}  // namespace game
