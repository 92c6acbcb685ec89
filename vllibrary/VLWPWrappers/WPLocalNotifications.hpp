#pragma once
// WPLocalNotifications: the Windows Phone host's local notifications, the native side of
// VLNatives.VLNativeLocalNotifications there (which then counts as available).
//
//   scheduleNotification(when, options)  the call "WP8-scheduleNotification" with
//       `coordinatedUniversalTime` = `when` when it is a (UTC date) record, `secondsFromNow` =
//       `when` when it is a number, `alert` = options.alert and `title` = the build's appName;
//       badge, sound and custom data are not sent. Any other `when` raises "Invalid first
//       argument to WPLocalNotifications.scheduleNotification: expected either number or table,
//       got <type>" and sends nothing. The host's answer.
//   cancelNotification(notificationId)   "WP8-cancelNotification" with `notificationId` (left
//       out without one: every notification of the app); the host's answer.
#include "engine/Binding.hpp"
#include "engine/Value.hpp"

namespace engine {
class App;
}

namespace vl {

class WPLocalNotifications : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(WPLocalNotifications);

    Value scheduleNotification(const Value& when, const Value& options);
    Value cancelNotification(const Value& notificationId = {});
};

}  // namespace vl
