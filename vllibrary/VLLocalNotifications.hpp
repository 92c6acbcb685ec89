#pragma once
// VLLocalNotifications: the device's local notifications, the player's on/off switch for them
// and the application badge. The game's one notification is the reminder: `main` cancels every
// notification at each suspend and, with the switch on, schedules the reminder a week ahead,
// and clears the badge at start and resume; the options screen shows and changes the switch.
// Loading (library start-up) sets the global VLLocalNotifications, completes the configuration's
// records and reads the switch.
//
// The scheduler, chosen at load: the native bridge VLNatives.VLNativeLocalNotifications (a
// LocalNotificationScheduler) when it is available; else the engine plug-in
// "plugin.notifications" when it loads as a record; else, after the line
// "VLLocalNotifications - ERROR: plugin.notifications is missing", the engine's own local
// notifications (engine::LocalNotifications). The engine offers that plug-in over its own
// service (the desktop's keeps the schedule in its own file and delivers what falls due while
// the game runs), so the desktop takes the second road. Each takes seconds from now or a UTC
// date record, and the notification record; the badge is the engine's.
//
// Configuration VLConfig.VLLocalNotificationsConfig (optional): `startsDisabled` (the switch
// starts off for a new player) and the notification records by name (each gets custom.pretty =
// its name at load unless it has one: the analytics reports opens by it). A record: alert,
// badge, sound, custom, and an optional timeWindow {from, to (local hours, from below to),
// dontReschedule}.
//
//   register(record, seconds, repeats = 0, interval = 0)
//       occurrence i (0..repeats) at seconds + interval * i, each passed through the window: an
//       hour outside from <= hour < to moves to from:00 of the same day (before the window) or
//       of the next day (after it), `rescheduled`, and counts as scheduled unless
//       dontReschedule. Only when every occurrence counts are they all scheduled (on Android
//       without a "default" sound); the answer is whether they were and one {scheduled,
//       rescheduled, secondsFromNow} per occurrence. An infinite delay sends the error hit
//       "VLLocalNotifications tried to register notification for inf" and answers nothing; a
//       record that is no record answers nothing (debug builds raise "Attempting to register a
//       non-table notification."). The caller's record is never changed: the scheduler gets a
//       copy, so the configuration's records stay as loaded.
//   registerIfEnabled(...)   register's answer with the switch on; else false and {disabled}
//   registerUTC(record, utcDate)   one notification at the UTC date, with alert, badge and
//       sound only; no window, no switch, no answer
//   unregisterAll()          cancels every scheduled notification
//   formatUTCDate(t), getUTCDate()   the UTC date record {year, month, day, hour, min, sec,
//       wday, yday, isdst} of t, of now
//   clearBadge()             the badge to 0, whatever the switch (a badge left by a reminder
//       goes even after the player switched reminders off)
//   initEnableLocalNotifications()   the switch from the setting kEnabledSetting (default: not
//       startsDisabled), with the permission request when on; cached as `isEnabled`
//   getEnableLocalNotifications()    the cached switch
//   setEnableLocalNotifications(enabled, force)   only when it changes or is forced: cached,
//       written, the permission request when on, every notification cancelled when off, and the
//       event "vl_change_local_notification" {vl_local_notification = enabled}
// The permission request (iOS only) schedules an empty notification a minute ahead and
// cancels that one again by its id, so the system asks the player once; what is already
// scheduled stays scheduled.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLNative.hpp"

namespace engine {
class App;
}

namespace vl {

// What schedules for the module: the native bridge of VLNatives implements it.
class LocalNotificationScheduler {
public:
    virtual ~LocalNotificationScheduler() = default;
    // `when`: seconds from now or a UTC date record. The notification's id (any true value), or
    // nothing when none was scheduled.
    virtual Value scheduleNotification(const Value& when, const Value& options) = 0;
    // The notification of that id; without one, every notification the app scheduled.
    virtual Value cancelNotification(const Value& id = {}) = 0;
    virtual bool isAvailable() const = 0;
};

struct ScheduleInfo {
    bool scheduled = false;
    bool rescheduled = false;
    double secondsFromNow = 0;
    Value toValue() const;
};

struct RegisterResult {
    bool scheduled = false;
    std::vector<ScheduleInfo> occurrences;
    bool disabled = false;  // registerIfEnabled with the switch off: nothing was tried
    // The face's pair: {scheduled, {records}} or {false, {disabled = true}}.
    Value toValue() const;
};

class VLLocalNotifications : public ModuleObject {
public:
    static constexpr std::string_view kEnabledSetting = "kVLLocalNotificationsEnabled";
    static constexpr const char* kPlugin = "plugin.notifications";
    enum class Scheduler { Bridge, Plugin, Engine };

    explicit VLLocalNotifications(engine::App& app);
    VL_BOUND(VLLocalNotifications);

    std::optional<RegisterResult> registerNotification(const Value& notifOptions, double secondsFromNow,
                                                       int repeatTimes = 0, double repeatAfterSeconds = 0);
    std::optional<RegisterResult> registerIfEnabled(const Value& notifOptions, double secondsFromNow,
                                                    int repeatTimes = 0, double repeatAfterSeconds = 0);
    void registerUTC(const Value& notifInfo, const Value& utcDate);
    void unregisterAll();
    Value formatUTCDate(double epochSeconds) const;
    Value getUTCDate() const;
    void clearBadge();
    bool initEnableLocalNotifications();
    bool getEnableLocalNotifications();
    void setEnableLocalNotifications(bool enabled, bool force = false);

    // The configuration's record of that name (nil when none).
    Value notification(std::string_view name) const;
    Scheduler scheduler() const { return scheduler_; }
    // One occurrence `seconds` from now through `window` (nil: none).
    ScheduleInfo throughWindow(double seconds, const Value& window) const;

private:
    Value schedule(const Value& when, const Value& options);
    Value cancel(const Value& id = {});
    void permissionRequest();

    Value config_;
    Scheduler scheduler_ = Scheduler::Engine;
    std::shared_ptr<LocalNotificationScheduler> bridge_;
    Native plugin_;
    std::optional<bool> isEnabled_;
};

}  // namespace vl
