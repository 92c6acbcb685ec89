/*
 * Looks the plug-in up when `register` is called and, if it is present, leaves the report to a
 * one-shot timer.
 */
#include "vllibrary/VLRegister.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLTimer.hpp"

namespace vl {

void VLRegister::registerInstall() {
    plugin_ = Native::plugin(app(), kPlugin, Native::Missing::Quiet);
    if (!plugin_.present()) return;
    std::weak_ptr<Object> self = weak_from_this();
    timer::performWithDelay(
        app(), 0,
        [self, this](const TimerEvent&) {
            // The lock shows that the module still exists before `plugin_` is reached through the
            // raw `this`.
            if (self.lock()) plugin_.call("publishInstall");
        },
        1, false);
}

void VLRegister::bind(Binder<VLRegister>& b) {
    b.name("VLRegister").function("register", &VLRegister::registerInstall);
}

VL_REGISTER_MODULE(modules::VLRegister, moduleValue<VLRegister>);

}  // namespace vl
