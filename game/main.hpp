#pragma once
// `main`, the game's entry script: its sixteen steps bring the application up once, before the
// first frame (the table in main.cpp is the one place that knows their order), and its handler
// of the system events keeps the reminder notification through vl::VLLocalNotifications: start
// and resume clear the badge, suspend cancels every notification and schedules the
// configuration's BasicLocalNotification 604800 s ahead when reminders are switched on.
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
// (--scene). A named scene that is not part of the build, or a module of it that is not a
// scene, stops the start-up. The step enters it through vl::VLLoadingScreen (typed) once a
// module of that name is part of the build (BootScript::present records it absent until then).
struct FirstScene {
    std::string name;
};

// The sixteen steps, in order.
const std::vector<vl::BootStep>& mainSteps();
// Runs them; an error of a step that cannot be gone past (a broken module of the chain, an
// operation of the boot that raises) raises vl::Error and stops the start-up.
void runMain(engine::App& app);

// The handler of "system" events that step 16 registers.
bool onSystemEvent(engine::App& app, const vl::Value& event);

}  // namespace game
