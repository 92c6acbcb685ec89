/*
 * Reports an install to the native with the app id taken from the configuration, and does nothing
 * when the native is absent.
 */
#include "vllibrary/VLNatives/VLFBInstall.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

void VLFBInstall::registerInstall() {
    if (!native_.present()) return;
    // Fetched after the native test and on each call, so without the native the configuration is
    // not asked for.
    const Value config = require(app(), configModule(app(), modules::VLConfig::VLFBConfig));
    native_.call("registerInstall", config.get("appId"));
}

void VLFBInstall::bind(Binder<VLFBInstall>& b) {
    b.name("VLFBInstall").function("registerInstall", &VLFBInstall::registerInstall);
}

VL_REGISTER_MODULE(modules::VLNatives::VLFBInstall, moduleValue<VLFBInstall>);

}  // namespace vl
