/*
 * Gives dynamic callers `new`; each call makes another centre, so parties that are to hear one
 * another must share one result.
 */
#include "vllibrary/VLInteraction/VLInteractionCenter.hpp"

#include "engine/App.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

void InteractionCenterModule::bind(Binder<InteractionCenterModule>& b) {
    b.name("VLInteractionCenter").function("new", [](const InteractionCenterModule& m, Args) { return m.create(); });
}

VL_REGISTER_MODULE(modules::VLInteraction::VLInteractionCenter, moduleValue<InteractionCenterModule>);

}  // namespace vl
