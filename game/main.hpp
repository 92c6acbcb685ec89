#pragma once
// `main`, the game's entry script: its sixteen steps bring the application up once, before the
// first frame (the table in main.cpp is the one place that knows their order), and its handler
// of the system events keeps the reminder notification: start and resume clear the badge,
// suspend cancels every reminder and schedules one 604800 s ahead when reminders are enabled.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Value.hpp"
#include "vllibrary/VLLibrary.hpp"

namespace engine {
class App;
}

namespace game {

// Seconds from a suspend to the reminder: seven days.
inline constexpr double kReminderDelaySeconds = 604800;

// The scene step 15 enters (an App slot): the home scene unless the command line named another
// (--scene). A named scene that is not part of the build stops the start-up. The step enters it
// through vl::VLLoadingScreen (typed) once a module of that name is part of the build
// (BootScript::present records it absent until then).
struct FirstScene {
    std::string name;
};

// The sixteen steps, in order.
const std::vector<vl::BootStep>& mainSteps();
// Runs them; an error of a step that cannot be gone past (a broken module of the chain, an
// operation of the boot that raises) raises vl::Error and stops the start-up.
void runMain(engine::App& app);

// The setting that switches the reminders on and off (kept by VLSettingsFile; when unset, on
// unless VLLocalNotificationsConfig says `startsDisabled`).
inline constexpr std::string_view kLocalNotificationsEnabledSetting = "kVLLocalNotificationsEnabled";

// What the system-event handler and the options screen call of the reminder notifications: the
// operations of the module VLLocalNotifications (its function fields clearBadge, unregisterAll,
// registerIfEnabled, getEnableLocalNotifications, setEnableLocalNotifications) when it is part
// of the build, else the engine's local notifications with reminders enabled as the setting
// kLocalNotificationsEnabledSetting says (default: enabled unless VLLocalNotificationsConfig says
// startsDisabled). There, switching changes nothing when the value stays; a change writes the
// setting, cancels every scheduled notification when off and logs
// "vl_change_local_notification" {vl_local_notification = the new value}.
struct Reminders {
    std::function<void()> clearBadge;
    std::function<void()> unregisterAll;
    std::function<void(const vl::Value& notification, double seconds, int repeats, double interval)> registerIfEnabled;
    std::function<bool()> enabled;
    std::function<void(bool enabled)> setEnabled;
};
Reminders remindersFor(engine::App& app);

// The handler of "system" events that step 16 registers.
bool onSystemEvent(engine::App& app, const vl::Value& event);

}  // namespace game
