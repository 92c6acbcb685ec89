/*
 * Vibrates the device only while a saved setting allows it. The constructor runs init, which
 * copies the setting into `enabled_`; vibrate checks that copy alone, so a setting written
 * elsewhere counts only after another init.
 */
#include "vllibrary/VLVibrate.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/Vibration.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

Vibrate::Vibrate(engine::App& app) : ModuleObject(app) { init(); }

bool Vibrate::init() {
    const Value stored = app().get<VLSettingsFile>().read(kVLVibrateEnabled);
    // Nothing stored means on; only a stored false turns it off.
    enabled_ = stored.isNil() ? true : stored.truthy();
    return enabled_;
}

void Vibrate::vibrate() {
    if (enabled_) app().get<engine::Vibration>().vibrate();
}

void Vibrate::setEnabled(bool enabled, bool force) {
    // An unchanged value is not written unless `force` is set.
    if (enabled == enabled_ && !force) return;
    enabled_ = enabled;
    app().get<VLSettingsFile>().write(kVLVibrateEnabled, enabled);
}

void Vibrate::bind(Binder<Vibrate>& b) {
    b.name("VLVibrate")
        .function("vibrate", &Vibrate::vibrate)
        .function("init", &Vibrate::init)
        .function("getEnabled", &Vibrate::getEnabled)
        .function("setEnabled", withDefaults(&Vibrate::setEnabled, false));
}

VL_REGISTER_MODULE(modules::VLVibrate, moduleValue<Vibrate>);

}  // namespace vl
