/*
 * Translates scheduling and cancelling of local notifications into host calls and returns the
 * host's answer, nil when there is none.
 */
#include "vllibrary/VLWPWrappers/WPLocalNotifications.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLWPWrappers/WPHost.hpp"

namespace vl {

Value WPLocalNotifications::scheduleNotification(const Value& when, const Value& options) {
    // Checked before anything is sent, so a wrong type raises an error and leaves the host
    // untouched.
    if (!when.isTable() && !when.isNumber())
        throw Error("Invalid first argument to WPLocalNotifications.scheduleNotification: expected either number or "
                    "table, got " +
                    std::string(vl::typeName(when.type())));
    const auto appName = app().get<VLBuildSettingsInfo>().text("appName");
    // The type of when picks the time field and the other one is nil, which message() omits: 60
    // sends secondsFromNow = 60 and no coordinatedUniversalTime. A build without an appName
    // likewise sends no title.
    return wp::callValue(app(), "WP8-scheduleNotification",
                         {{"secondsFromNow", when.isNumber() ? when : Value()},
                          {"coordinatedUniversalTime", when.isTable() ? when : Value()},
                          {"alert", options.get("alert")},
                          {"title", appName ? Value(*appName) : Value()}});
}

// A nil id is omitted from the message, which turns the call into a request to cancel every
// notification.
Value WPLocalNotifications::cancelNotification(const Value& notificationId) {
    return wp::callValue(app(), "WP8-cancelNotification", {{"notificationId", notificationId}});
}

void WPLocalNotifications::bind(Binder<WPLocalNotifications>& b) {
    using M = WPLocalNotifications;
    b.name("WPLocalNotifications")
        .function("scheduleNotification", &M::scheduleNotification)
        .function("cancelNotification", [](M& m, const Value& id) { return m.cancelNotification(id); });
}

VL_REGISTER_MODULE(modules::VLWPWrappers::WPLocalNotifications, moduleValue<WPLocalNotifications>);

}  // namespace vl
