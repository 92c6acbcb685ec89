/*
 * Builds the smasher's sensor group with its physics body and exposes it to scripts. The body's
 * definition comes from RunShapes under "smasherSensor"; activating and deactivating only flip a
 * flag and leave the body as it is.
 */
#include "game/Screens/ScreenGame/SmasherEffect.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/RunObjects.hpp"

namespace game {

// The body returned by addBody is dropped, since body() looks it up again from the group.
std::shared_ptr<SmasherEffect> SmasherEffect::create(engine::App& app) {
    auto smasher = std::make_shared<SmasherEffect>();
    (void)app.get<engine::PhysicsWorld>().addBody(*smasher, app.get<RunShapes>().bodyDef("smasherSensor"));
    return smasher;
}

std::shared_ptr<engine::Body> SmasherEffect::body() const { return bodyOf(*this); }

}  // namespace game

// ---- the dynamic face ----

namespace game {

void SmasherEffect::bind(vl::Binder<SmasherEffect>& b) {
    b.name("SmasherEffect")
        .include<engine::Group>()
        .property("isActive", [](const SmasherEffect& s) { return s.isActive; })
        .method("activate", &SmasherEffect::activate)
        .method("deactivate", &SmasherEffect::deactivate)
        .method("stop", &SmasherEffect::stop);
}

void SmasherEffectModule::bind(vl::Binder<SmasherEffectModule>& b) {
    b.name("SmasherEffect").function("new", [](engine::App& app) { return SmasherEffect::create(app); });
}

VL_REGISTER_MODULE(modules::Screens::SmasherEffect, vl::moduleValue<SmasherEffectModule>);

}  // namespace game
