/*
 * Configures the shared WPAdBridge for Vmax. The final false in the names makes showBanner pass
 * nil for onPhone, whatever size the caller gives.
 */
#include "vllibrary/VLWPWrappers/VmaxWrapper.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

VmaxWrapper::VmaxWrapper(engine::App& app)
    : ModuleObject(app),
      bridge_(app, {"WP8Vmax-", {"bannerId", "interstitialId"}, "didCloseEvent", "success", false}) {}

void VmaxWrapper::bind(Binder<VmaxWrapper>& b) {
    b.name("VmaxWrapper");
    WPAdBridge::bindOperations(b);
}

VL_REGISTER_MODULE(modules::VLWPWrappers::VmaxWrapper, moduleValue<VmaxWrapper>);

}  // namespace vl
