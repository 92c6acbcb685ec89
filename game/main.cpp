/*
 * Brings the game up through an ordered list of boot steps and answers the system events that
 * follow. runMain hands the list to the library's step runner; each step works through the
 * BootScript it is given, which loads modules and records what was done or skipped. Later steps
 * rely on earlier ones: the style sheet and sound records are loaded through the loader that step
 * 5 puts in place, and a launch notification is sent out only after the modules that may listen
 * for it are loaded. Once step 16 has registered onSystemEvent, it looks after the reminder.
 */
#include "game/main.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLoadingScreen.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLTable.hpp"

namespace game {

namespace {
// The launch notification as a runtime "notification" event (type "local" unless it says).
void dispatchLaunchNotification(vl::BootScript& s) {
    engine::App& app = s.app();
    auto launch = app.get<engine::LocalNotifications>().launchNotification();
    if (!launch) {
        s.skip("launch notification");
        return;
    }
    // The event fields are set on a copy so that the stored launch notification keeps its own; a
    // launch value that is not a table gives an event with no other fields.
    vl::Value event = launch->isTable() ? vl::VLTable::shallowcopy(*launch) : vl::Value::table();
    event.set("name", "notification");
    if (event.get("type").isNil()) event.set("type", "local");
    s.done("launch notification");
    app.runtime().dispatchEvent(event);
}
}  // namespace

// Built once on first use; the step lambdas capture nothing, so the list holds no App and serves
// whichever one is passed to runMain.
const std::vector<vl::BootStep>& mainSteps() {
    static const std::vector<vl::BootStep> steps = {
        {1, "the global widget: the engine's UI controls library, through the engine's own loader",
         [](vl::BootScript& s) {
             vl::setGlobal(s.app(), engine::modules::widget.local(), s.loadWithEngine(engine::modules::widget, true));
         }},
        {2, "the vocabulary", [](vl::BootScript& s) { s.loadWithEngine(modules::Constants); }},
        {3, "the engine configuration, readable as the global config",
         [](vl::BootScript& s) { vl::setGlobal(s.app(), "config", s.loadWithEngine(modules::config)); }},
        {4, "configVL, VLStore, VLRequireConfig and kLeaderboardDistance",
         [](vl::BootScript& s) { s.loadWithEngine(modules::VLConfig); }},
        {5, "the library boot; from its first step every module load goes through the memoising loader",
         [](vl::BootScript& s) { s.loadWithEngine(vl::libModule(s.app(), vl::modules::VLLibrary)); }},
        {6, "the thirteen library globals of the module VL", [](vl::BootScript& s) { s.load(modules::VL); }},
        {7, "the game's style sheet globals configVLTextStyle and configVLStyle",
         [](vl::BootScript& s) {
             // Every screen is built from the sheet: a sheet that cannot load (a damaged
             // sprite-sheet file of the build, say) stops the start with its own reason.
             s.load(modules::VLStyleConfig);
             // The result of s.load is not looked at; this second request reads the module's own
             // result, and a failure that carries an error text ends the start.
             if (auto r = s.app().modules().load(std::string(modules::VLStyleConfig.full()));
                 !r.ok() && !r.error.empty())
                 throw vl::Error(r.error);
         }},
        {8, "the game's sound records",
         [](vl::BootScript& s) { s.load(vl::configModule(s.app(), vl::modules::VLConfig::VLAudioConfig)); }},
        {9, "the upgradable power-ups",
         [](vl::BootScript& s) { s.load(vl::configModule(s.app(), vl::modules::VLConfig::VLUpgradableItemsConfig)); }},
        {10, "a launching notification re-dispatched to the listeners of the steps before",
         [](vl::BootScript& s) { dispatchLaunchNotification(s); }},
        // The desktop window has no status bar.
        {11, "the status bar hidden", [](vl::BootScript& s) { s.done("status bar hidden"); }},
        // The window driver keeps the screen saver off while the game runs.
        {12, "the idle timer disabled", [](vl::BootScript& s) { s.done("idle timer disabled"); }},
        {13, "the reminder notifications and their configuration (loaded by the boot already)",
         [](vl::BootScript& s) {
             s.load(vl::libModule(s.app(), vl::modules::VLLocalNotifications));
             s.load(vl::configModule(s.app(), vl::modules::VLConfig::VLLocalNotificationsConfig));
         }},
        {14, "the scene manager (the library's copy), purging the previous scene at every change",
         [](vl::BootScript& s) {
             vl::Value scenes = s.load(std::string(vl::kSceneManagerModule));
             s.hold("sceneManager", scenes);
             // The flag is set only on a value that can hold fields, and the step is recorded as
             // done only then.
             if (scenes.isTable() || scenes.isObject()) {
                 scenes.set("purgeOnSceneChange", true);
                 s.done("sceneManager.purgeOnSceneChange");
             }
         }},
        {15, "the home scene entered behind the loading screen (on the desktop at once)",
         [](vl::BootScript& s) {
             // A scene named on the command line is checked before anything is entered: first that
             // the build has it, then that its module loads as an engine::Scene. The home scene
             // gets no such type check.
             const std::string& named = s.app().get<FirstScene>().name;
             if (!named.empty()) {
                 if (!s.present(named)) throw vl::Error("no scene named " + named + " in this build");
                 // A module of the build that is not a scene would leave an empty stage behind.
                 const engine::ModuleResult module = s.app().modules().load(named);
                 if (!module.ok() || !module.value.asObjectOf<engine::Scene>())
                     throw vl::Error("the module " + named + " is not a scene" +
                                     (module.error.empty() ? std::string() : ": " + module.error));
             }
             const std::string home = named.empty() ? std::string(homeScreenSceneFile) : named;
             // Without a home scene in the build the step ends here, with no scene entered and no
             // error; a named scene has already passed this check above.
             if (!s.present(home)) return;
             vl::LoadingScreenParams params;
             params.textFont = "cartwheel";
             s.app().get<vl::VLLoadingScreen>().gotoSceneWithLoading(home, std::move(params));
             s.done("VLLoadingScreen.gotoSceneWithLoading");
         }},
        {16, "the system-event handler of the reminder",
         [](vl::BootScript& s) {
             // The listener runs after this step has ended, so it keeps the App's address and
             // nothing of the BootScript.
             engine::App* app = &s.app();
             (void)app->runtime().addEventListener(
                 "system", [app](const vl::Value& event) { return onSystemEvent(*app, event); });
             s.done("system-event handler");
         }},
    };
    return steps;
}

void runMain(engine::App& app) { vl::runBootSteps(app, "main", mainSteps()); }

bool onSystemEvent(engine::App& app, const vl::Value& event) {
    // An event without a type reads as "" and matches neither branch.
    const std::string type = event["type"].stringOr("");
    if (type == "applicationStart" || type == "applicationResume") {
        app.get<vl::VLLocalNotifications>().clearBadge();
    } else if (type == "applicationSuspend") {
        auto& notifications = app.get<vl::VLLocalNotifications>();
        // Cancelling comes first: after the registration it would remove the new reminder too, and
        // without it each suspend would add another one.
        notifications.unregisterAll();
        (void)notifications.registerIfEnabled(notifications.notification("BasicLocalNotification"),
                                              kReminderDelaySeconds, 0, 0);
    }
    return false;
}

}  // namespace game
