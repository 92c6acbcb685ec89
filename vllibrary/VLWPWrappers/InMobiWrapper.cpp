/*
 * Supplies the message names and field names with which the shared WPAdBridge talks to the host
 * about InMobi ads; the module only owns and binds that bridge.
 */
#include "vllibrary/VLWPWrappers/InMobiWrapper.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

InMobiWrapper::InMobiWrapper(engine::App& app)
    : ModuleObject(app), bridge_(app, {"WP8InMobi-", {"appId"}, "didCloseEvent", "type", true}) {}

void InMobiWrapper::bind(Binder<InMobiWrapper>& b) {
    b.name("InMobiWrapper");
    WPAdBridge::bindOperations(b);
}

VL_REGISTER_MODULE(modules::VLWPWrappers::InMobiWrapper, moduleValue<InMobiWrapper>);

}  // namespace vl
