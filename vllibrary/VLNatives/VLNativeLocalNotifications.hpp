#pragma once
// VLNatives.VLNativeLocalNotifications: the native bridge of the local notifications module (a
// LocalNotificationScheduler). Its native side, chosen at load: the app's native module
// VLNNativeLocalNotifications when the engine holds it; else, on Windows Phone, the host wrapper
// VLWPWrappers.WPLocalNotifications; else none, after the line "Sollex Enterprise:
// VLNNativeLocalNotifications missing.".
//
//   scheduleNotification(when, options)  the native's answer (a notification id); nothing
//                                 without a native side. `when`: seconds from now or a UTC date
//                                 record; options at least alert, badge, sound and custom
//   cancelNotification(id)        the native's answer; without an id every notification the app
//                                 scheduled
//   isAvailable()                 a native side is there and, on Android, the API level (0 when
//                                 the device does not tell) is at least kMinimumApiLevel
#include <string>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

class VLNativeLocalNotifications : public ModuleObject, public LocalNotificationScheduler {
public:
    static constexpr const char* kNative = "VLNNativeLocalNotifications";
    static constexpr int kMinimumApiLevel = 21;

    explicit VLNativeLocalNotifications(engine::App& app);
    VL_BOUND(VLNativeLocalNotifications);

    Value scheduleNotification(const Value& when, const Value& options) override;
    Value cancelNotification(const Value& id = {}) override;
    bool isAvailable() const override;

private:
    Native native_;
};

}  // namespace vl
