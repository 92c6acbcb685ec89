#include "vllibrary/VLInteraction/VLInteractionManager.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLInteraction/VLInteractionCenter.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

InteractionManager::InteractionManager(engine::App& app)
    : ModuleObject(app), centre_(app.get<InteractionCenterModule>().create()) {}

void InteractionManager::bind(Binder<InteractionManager>& b) {
    b.name("VLInteractionManager").property("notificationCenter", [](const InteractionManager& m) {
        return m.notificationCenter();
    });
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteractionManager, moduleValue<InteractionManager>);

}  // namespace vl
