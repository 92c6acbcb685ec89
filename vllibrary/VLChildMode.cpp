/*
 * Derives a yes/no flag from an age, persists it through the settings file and broadcasts each
 * write. The age path compares with what is stored before it reaches the writer, so repeated calls
 * with the same age stay silent.
 */
#include "vllibrary/VLChildMode.hpp"

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace vl {

void VLChildMode::updateChildMode(std::optional<double> age) {
    if (!age) return;
    // The limit is inclusive and fractions count: 13 gives true, 13.5 gives false.
    const bool child = *age <= kAgeLimit;
    if (isChildModeEnabled() != std::optional<bool>(child)) setChildModeState(child);
}

void VLChildMode::setChildModeState(bool enabled) {
    // Written before the notification goes out, so an observer that reads the flag back finds the
    // new value.
    app().get<VLSettingsFile>().write(kChildModeSettingsKey, enabled);
    defaultNotificationCentre(app())->notify(Signal(kChildModeNotification), {Value(enabled)});
}

std::optional<bool> VLChildMode::isChildModeEnabled() const {
    const Value stored = app().get<VLSettingsFile>().read(kChildModeSettingsKey);
    if (!stored.isBool()) return std::nullopt;
    return stored.boolOr(false);
}

void VLChildMode::bind(Binder<VLChildMode>& b) {
    using M = VLChildMode;
    b.name("VLChildMode")
        .function("updateChildMode", &M::updateChildMode)
        .function("setChildModeState", &M::setChildModeState)
        .function("isChildModeEnabled", &M::isChildModeEnabled)
        .constant("childModeNotification", std::string(kChildModeNotification));
}

VL_REGISTER_MODULE(modules::VLChildMode, moduleValue<VLChildMode>);

}  // namespace vl
