/*
 * Hands scheduling and cancelling of local notifications to one native object, chosen once in the
 * constructor and kept in native_. The calls pass their arguments on unchecked and turn a missing
 * answer into nil. isAvailable tells beforehand whether a schedule is worth asking for.
 */
#include "vllibrary/VLNatives/VLNativeLocalNotifications.hpp"

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "vllibrary/VLDevices.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace vl {

VLNativeLocalNotifications::VLNativeLocalNotifications(engine::App& app) : ModuleObject(app) {
    Native own(app, kNative, Native::Missing::Quiet);
    if (own.present()) {
        // The app's own native wins on every platform; the platform flag is read only when it is
        // absent.
        native_ = std::move(own);
    } else if (platformFlag(app, "winphone")) {
        native_ = Native(app, "WPLocalNotifications", require(app, libModule(app, modules::VLWPWrappers::WPLocalNotifications)),
                         Native::Missing::Quiet);
    } else {
        app.console().print("Sollex Enterprise: " + std::string(kNative) + " missing.");
    }
}

Value VLNativeLocalNotifications::scheduleNotification(const Value& when, const Value& options) {
    return native_.call<Value>("scheduleNotification", when, options).value_or(Value());
}

Value VLNativeLocalNotifications::cancelNotification(const Value& id) {
    // A nil id is left out of the call rather than passed as nil, so the native sees no argument
    // at all.
    auto answer = id.isNil() ? native_.call<Value>("cancelNotification") : native_.call<Value>("cancelNotification", id);
    return answer.value_or(Value());
}

bool VLNativeLocalNotifications::isAvailable() const {
    if (!native_.present()) return false;
    // The level check holds for Android alone; there level 20 answers false and 21 true.
    if (!platformFlag(app(), "android")) return true;
    return app().get<engine::DeviceInfo>().facts().androidApiLevel >= kMinimumApiLevel;
}

void VLNativeLocalNotifications::bind(Binder<VLNativeLocalNotifications>& b) {
    using M = VLNativeLocalNotifications;
    b.name("VLNativeLocalNotifications")
        .function("scheduleNotification", &M::scheduleNotification)
        .function("cancelNotification", [](M& m, const Value& id) { return m.cancelNotification(id); })
        .function("isAvailable", &M::isAvailable);
}

VL_REGISTER_MODULE(modules::VLNatives::VLNativeLocalNotifications, moduleValue<VLNativeLocalNotifications>);

}  // namespace vl
