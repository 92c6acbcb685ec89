/*
 * Runs the game's whole start-up inside a test app and checks the order of its steps, the globals
 * it sets, the loading screen and the reminder notifications. Most tests build a Booted, adjust a
 * factory, device fact or setting, and only then call run, because the boot reads these as it
 * goes. After that, time moves only when a test advances frames, directly or through a queued
 * system event. Results are read back from the boot trace, the list of events and the
 * notifications kept in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/App.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "engine/render/Picture.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/ModuleNames.hpp"
#include "game/VL.hpp"
#include "game/main.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLibrary.hpp"
#include "vllibrary/VLLoadingScreen.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using vl::BootOutcome;
using vl::Value;
namespace lib = vl::modules;

// Local notifications kept in memory, with "now" at zero; optionally opened from a notification.
class NotificationsDouble : public engine::LocalNotifications {
public:
    NotificationsDouble(engine::App& app, bool launched) : engine::LocalNotifications(app), launched_(launched) {}
    // Nothing ever fires here; the entry just waits in the list. With "now" at zero the delay is
    // also the fire time, so it is stored unchanged. Ids come from the list's size: "n0", then
    // "n1", and "n0" again after cancelAll, so they are unique only among pending entries.
    std::string scheduleAfter(double seconds, const Value& options, int repeatCount, double repeatInterval) override {
        pending_.push_back({"n" + std::to_string(pending_.size()), seconds, options, repeatCount, repeatInterval});
        return pending_.back().id;
    }
    // Leaves the badge alone, so a test can tell clearing the reminders from clearing the badge.
    void cancelAll() override { pending_.clear(); }
    std::vector<engine::ScheduledNotification> scheduled() const override { return pending_; }
    void setBadge(int number) override { badge_ = number; }
    int badge() const override { return badge_; }
    // Asking does not use the notification up: each call returns the same record. A listener hears
    // it once only if the boot delivers it once.
    std::optional<Value> launchNotification() const override {
        if (!launched_) return std::nullopt;
        return Value::record({{"alert", "Come and play Skyhopper!"},
                              {"custom", Value::record({{"pretty", "BasicLocalNotification"}})}});
    }

private:
    bool launched_;
    std::vector<engine::ScheduledNotification> pending_;
    int badge_ = 0;
};

// Writes into a list owned by someone else, so that list must outlive the calls to show.
class HomeScene : public engine::Scene {
public:
    explicit HomeScene(std::vector<std::string>& events) : events_(events) {}
    void show(const engine::SceneEvent& e) override {
        // Showing a scene has more than one phase; counting only "did" gives one entry each time
        // the scene is entered.
        if (e.phase == "did") events_.push_back("home shown");
    }

private:
    std::vector<std::string>& events_;
};

// The constructor only installs replacements and starts nothing, which leaves each test room for
// its own changes before run. The factories capture this, so a Booted must stay where it was built
// and not be copied or moved.
struct Booted {
    explicit Booted(bool launchedFromNotification = false) {
        // Registered under the engine's type, so code that asks the app for LocalNotifications
        // gets this one.
        t->put<engine::LocalNotifications>(std::make_shared<NotificationsDouble>(*t, launchedFromNotification));
        // A home scene that records when it is shown.
        t->modules().installFactory(game::modules::Screens::ScreenHome, [this](engine::App&) {
            return Value(std::make_shared<HomeScene>(events));
        });
        // A module of the boot that listens for notifications as it loads.
        t->modules().installFactory(lib::VLAudio, [this](engine::App& app) {
            (void)app.runtime().addEventListener("notification", [this](const Value& e) {
                // The launch record holds only alert and custom, so the type is added on its way
                // to the listener. The entry then reads "notification local
                // BasicLocalNotification".
                events.push_back("notification " + e["type"].asString() + " " + e["custom"]["pretty"].asString());
                return false;
            });
            return Value::table();
        });
    }
    void run() { game::runMain(*t); }
    engine::LocalNotifications& notifications() { return t->get<engine::LocalNotifications>(); }
    // A system event is only queued at first; the frame that follows delivers it, so its effects
    // can be checked as soon as this returns. The clock moves on by that frame too.
    void system(const char* type) {
        t->runtime().queueSystemEvent(type);
        t->runtime().advanceFrames(1);
    }
    testing_support::TestApp t;
    std::vector<std::string> events;
};

TEST(Main, BootsThroughEveryPresentStepInOrder) {
    Booted b;
    b.run();
    const auto& records = b.t->get<vl::BootTrace>().records;
    std::vector<std::string> mainSteps;
    // One step can leave several records in a row, so neighbours with the same step are merged:
    // "main 1", "main 1", "main 2" gives two entries. A step that came back later would be listed
    // again and upset the count.
    for (const auto& r : records)
        if (r.step.rfind("main ", 0) == 0 && (mainSteps.empty() || mainSteps.back() != r.step)) mainSteps.push_back(r.step);
    // Must stop the test on a mismatch, since the loop below indexes 16 entries.
    ASSERT_EQ(mainSteps.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mainSteps[static_cast<std::size_t>(i)], "main " + std::to_string(i + 1));

    auto loaded = b.t->get<vl::BootTrace>().with(BootOutcome::Loaded);
    // A name that never loaded gets the position loaded.size(), one past the end. The loop below
    // therefore proves presence by asking for less than that, and the order checks need this
    // proof: a missing module on the right-hand side would otherwise pass as "later".
    auto position = [&](const std::string& name) {
        return std::find(loaded.begin(), loaded.end(), name) - loaded.begin();
    };
    for (engine::ModuleId id : {game::modules::Constants, game::modules::config, game::modules::VLConfig,
                                lib::VLRequire, lib::VLLibrary, game::modules::VL, lib::VLScoreNormalizer,
                                lib::VLConfig::VLLocalNotificationsConfig})
        EXPECT_LT(position(id), static_cast<long>(loaded.size())) << id.full();
    // The library's modules load inside its boot, which finishes before VL.
    EXPECT_LT(position(game::modules::Constants), position(game::modules::config));
    EXPECT_LT(position(game::modules::config), position(game::modules::VLConfig));
    EXPECT_LT(position(lib::VLRequire), position(lib::VLLibrary));
    EXPECT_LT(position(lib::VLLibrary), position(lib::VLScoreNormalizer));
    EXPECT_TRUE(b.t->get<vl::BootTrace>().with(BootOutcome::Failed).empty());
    EXPECT_FALSE(b.t->console().contains("ERROR"));

    // What the steps left behind.
    EXPECT_TRUE(vl::VLStore(*b.t).google);
    EXPECT_FALSE(vl::VLStore(*b.t).apple);
    EXPECT_FALSE(vl::configVL(*b.t).debug);
    EXPECT_EQ(vl::VLRequireConfig(*b.t).at("widget"), "vllibrary.widgetLibrary.widget");
    EXPECT_EQ(vl::global(*b.t, "config")["bgWidth"], Value(384));
    // These constants hold their own names as text.
    EXPECT_EQ(vl::global(*b.t, "kHeroStateIdle"), Value("kHeroStateIdle"));
    EXPECT_EQ(vl::global(*b.t, "kLeaderboardDistance"), Value("kLeaderboardDistance"));
    EXPECT_TRUE(vl::global(*b.t, "VLScoreNormalizer")["normalize"].isFunction());
    // On the desktop the home scene is entered at once: in the first frame.
    EXPECT_TRUE(b.events.empty());
    // run has only asked for the scene; its "did" phase comes with the first frame.
    b.t->runtime().advanceFrames(1);
    EXPECT_EQ(b.events, std::vector<std::string>{"home shown"});
    EXPECT_EQ(b.t->get<engine::SceneManager>().currentSceneName(), "Screens.ScreenHome.ScreenHome");
}

// On a phone the launch image and the filling bar cover the screen until the bar is full, 5000 ms
// after the start; then the home scene is entered. The picture at half time is kept in the
// working directory (loading-screen-android.png) for looking at.
TEST(Main, OnAPhoneTheHomeSceneComesWhenTheLoadingBarIsFull) {
    Booted b;
    // Has to be set before run, because the boot decides by platform whether the loading screen is
    // shown.
    b.t->get<engine::DeviceInfo>().facts().platformName = "android";
    b.run();
    auto& screen = b.t->get<vl::VLLoadingScreen>();
    ASSERT_TRUE(screen.loadingGroup());
    EXPECT_EQ(screen.pendingTarget(), "Screens.ScreenHome.ScreenHome");
    while (b.t->runtime().now() < 2500 - 1e-6) b.t->runtime().advanceFrames(1);

    // The loop above stopped at the first frame at or past 2500 ms, half of 5000, so the bar is
    // half full in this picture. The 1e-6 absorbs rounding in the summed frame times, which could
    // otherwise cost one more frame.
    engine::PictureRenderer renderer(*b.t);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    const engine::Picture p = renderer.render();
    std::string why;
    EXPECT_TRUE(engine::writePng(p, "loading-screen-android.png", &why)) << why;
    // Gives the red channel if the three channels lie less than 8 apart, otherwise -1, which no
    // check below accepts. For example (219, 221, 218) has a spread of 3 and gives 219, while (90,
    // 140, 200) has a spread of 110 and gives -1.
    auto grey = [&](int x, int y) {
        const auto c = p.at(x, y);
        return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 8 ? int(c[0]) : -1;
    };
    // The launch image's sky, not the stage behind it.
    const auto sky = p.at(160, 20);
    EXPECT_FALSE(sky[0] == engine::kStageBackground[0] && sky[1] == engine::kStageBackground[1] &&
                 sky[2] == engine::kStageBackground[2]);
    // The bar at y 340: the outer rim, the half-grown fill on the left, the inner bar on the right.
    EXPECT_NEAR(grey(250, 331), 219, 6);
    // This point and the next enclose the end of the fill: it has passed x 80 but not yet reached
    // x 240. An empty or a full bar would fail one of the two.
    EXPECT_NEAR(grey(80, 340), 219, 6);
    EXPECT_NEAR(grey(240, 340), 255, 6);

    while (b.events.empty() && b.t->runtime().now() < 6000) b.t->runtime().advanceFrames(1);
    // The limit of 6000 ms in the loop above ends the test even if the scene never comes; the list
    // is then empty and this fails.
    EXPECT_EQ(b.events, std::vector<std::string>{"home shown"});
    EXPECT_GE(b.t->runtime().now(), 5000 - 1e-6);
    // Together with the line before, this allows less than one frame of delay after the full 5000
    // ms.
    EXPECT_LT(b.t->runtime().now(), 5000 + engine::Runtime::kFrameMs);
    EXPECT_FALSE(screen.loadingGroup());
}

TEST(Main, TheModuleVLSetsItsGlobalsInOrder) {
    Booted b;
    b.run();
    std::vector<std::string> steps, names;
    for (const auto& r : b.t->get<vl::BootTrace>().records)
        if (r.step.rfind("VL ", 0) == 0) {
            steps.push_back(r.step);
            names.push_back(r.what);
        }
    // Both lists are indexed together with kVLGlobals below, so their lengths must agree first.
    ASSERT_EQ(names.size(), game::kVLGlobals.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Steps count from 1, so index 0 is "VL 1".
        EXPECT_EQ(steps[i], "VL " + std::to_string(i + 1));
        EXPECT_EQ(names[i], game::kVLGlobals[i].full());
    }
    // The loop compares with the game's own table and would follow a reordering of it; these two
    // literal names pin its ends.
    EXPECT_EQ(names.front(), "vllibrary.VLFB");
    EXPECT_EQ(names.back(), "vllibrary.VLAnalytics");
    EXPECT_TRUE(vl::global(*b.t, "VLChronometer")["new"].isFunction());
    EXPECT_EQ(vl::global(*b.t, "kChronometerEvent"), Value("chronometer"));
}

TEST(Main, TheStartUpTurnsOnPurgingInTheEnginesSceneManager) {
    testing_support::TestApp t;
    // Read before the start-up, to show that the switch is turned on by runMain and is not simply
    // the default.
    EXPECT_FALSE(t->get<engine::SceneManager>().purgeOnSceneChange());
    game::runMain(*t);
    EXPECT_TRUE(t->get<engine::SceneManager>().purgeOnSceneChange());
    // The module's field is the manager's own switch, both ways.
    Value scenes = vl::require(*t, "sceneManager");
    // First the manager is changed and the module read, then the module is changed and the manager
    // read. A copied value would fail one of the two.
    t->get<engine::SceneManager>().setPurgeOnSceneChange(false);
    EXPECT_EQ(scenes.get("purgeOnSceneChange"), Value(false));
    scenes.set("purgeOnSceneChange", true);
    EXPECT_TRUE(t->get<engine::SceneManager>().purgeOnSceneChange());
}

TEST(Main, TheGlobalVLAnalyticsIsTheFacadeWithTheGameConfiguration) {
    Booted b;
    b.run();
    auto& facade = b.t->get<vl::VLAnalytics>();
    // Compares addresses: the global has to lead to the very object the app hands out, not to a
    // second one with its own state.
    EXPECT_EQ(vl::objectOf<vl::VLAnalytics>(vl::global(*b.t, "VLAnalytics")).get(), &facade);
    // Only Flurry keys: no tracker property, so no listener and no download; every hit collected.
    EXPECT_TRUE(b.t->console().contains("VLAnalytics:: WARNING :: Analytics configuration not found"));
    EXPECT_EQ(facade.collection(), vl::VLAnalytics::Collection::Collecting);
    Value flurry = vl::require(*b.t, vl::configModule(*b.t, lib::VLConfig::VLAnalyticsConfig))["flurry"];
    // Only the length is compared, which is enough to notice a key that was lost or cut short.
    EXPECT_EQ(flurry["iOS"].asString().size(), 20u);
    EXPECT_EQ(flurry["android"].asString().size(), 20u);
    EXPECT_EQ(flurry["amazon"], Value(""));
}

TEST(Main, DebugIsARunTimeFlag) {
    engine::AppOptions options;
    // Set before the app is built from the options. Left alone, the flag is false, as the first
    // boot test checks.
    options.debug = true;
    testing_support::TestApp t(options);
    game::runMain(*t);
    EXPECT_TRUE(vl::configVL(*t).debug);
}

TEST(Main, ALaunchingNotificationReachesBootListenersOnceBeforeTheHomeScene) {
    Booted b(true);
    b.run();
    b.t->runtime().advanceFrames(1);
    // Comparing the whole list checks three things at once: the notification arrives, it arrives
    // once, and it comes before the scene.
    EXPECT_EQ(b.events, (std::vector<std::string>{"notification local BasicLocalNotification", "home shown"}));
}

TEST(Main, SuspendKeepsOneReminderSevenDaysAheadAndStartClearsTheBadge) {
    Booted b;
    b.run();
    // Starts from a badge other than 0, so that the 0 below can only come from the start event.
    b.notifications().setBadge(3);
    b.system("applicationStart");
    EXPECT_EQ(b.notifications().badge(), 0);
    // The last round ends with a resume and one reminder is still pending, so a resume does not
    // remove it. Three suspends leaving a single entry therefore means that each new reminder
    // takes the place of the one before.
    for (int i = 0; i < 3; ++i) {
        b.system("applicationSuspend");
        b.system("applicationResume");
    }
    auto pending = b.notifications().scheduled();
    ASSERT_EQ(pending.size(), 1u);
    // The fire time equals the bare delay because the notifications' "now" is zero.
    EXPECT_EQ(pending[0].fireAt, game::kReminderDelaySeconds);
    EXPECT_EQ(pending[0].repeatCount, 0);
    EXPECT_EQ(pending[0].options["alert"], Value("Come and play Skyhopper!"));
    EXPECT_EQ(pending[0].options["badge"], Value(1));
    EXPECT_EQ(pending[0].options["sound"], Value("default"));
    // Leaving the game must not lose the reminder or add a second one.
    b.system("applicationExit");
    EXPECT_EQ(b.notifications().scheduled().size(), 1u);
}

// With reminders off nothing is scheduled at a suspend, and the badge a reminder left is still
// cleared at a start.
TEST(Main, WithRemindersDisabledSuspendSchedulesNothingAndStartStillClearsTheBadge) {
    Booted b;
    b.t->modules().installFactory(lib::VLConfig::VLLocalNotificationsConfig, [](engine::App&) {
        return Value::record({{"startsDisabled", true},
                              {"BasicLocalNotification", Value::record({{"alert", "Come and play Skyhopper!"}})}});
    });
    b.run();
    // Puts a reminder in the list by hand. The list must be empty at the end, so with reminders
    // off the pending ones are still cancelled, and not merely left without a successor.
    b.notifications().scheduleAfter(10, Value::record({{"alert", "older"}}));
    b.notifications().setBadge(2);
    b.system("applicationStart");
    b.system("applicationSuspend");
    EXPECT_TRUE(b.notifications().scheduled().empty());
    EXPECT_EQ(b.notifications().badge(), 0);
}

TEST(Main, TheReminderSwitchIsTheSetting) {
    struct Case {
        bool startsDisabled;
        Value setting;  // nil: never set
        bool scheduled;
    };
    // A stored setting wins over the configuration, and startsDisabled counts only while nothing
    // is stored. So {true, true} schedules although the configuration starts disabled, {false,
    // false} does not, and the two rows with nil follow startsDisabled alone.
    const std::vector<Case> cases = {
        {false, {}, true}, {false, false, false}, {false, true, true}, {true, {}, false}, {true, true, true},
    };
    for (const auto& c : cases) {
        // A new app for each row, so no setting or pending reminder carries over to the next.
        Booted b;
        const bool startsDisabled = c.startsDisabled;
        b.t->modules().installFactory(lib::VLConfig::VLLocalNotificationsConfig, [startsDisabled](engine::App&) {
            return Value::record({{"startsDisabled", startsDisabled},
                                  {"BasicLocalNotification", Value::record({{"alert", "Come and play Skyhopper!"}})}});
        });
        // What an earlier run stored.
        if (!c.setting.isNil()) b.t->get<vl::VLSettingsFile>().write(vl::VLLocalNotifications::kEnabledSetting, c.setting);
        // The setting is written before this call, as if left from an earlier run; for nil nothing
        // is written and the configuration decides.
        b.run();
        // The boot's global VLSettings is the store the switch was read from.
        EXPECT_EQ(vl::objectOf<vl::VLSettingsFile>(vl::global(*b.t, "VLSettings")).get(), &b.t->get<vl::VLSettingsFile>());
        b.system("applicationSuspend");
        EXPECT_EQ(b.notifications().scheduled().size(), c.scheduled ? 1u : 0u)
            << c.startsDisabled << " " << c.setting.toString();
    }
}

// The options screen's switch: turned off, the reminder goes at once and no suspend brings it
// back; turned on again, the next suspend schedules it.
TEST(Main, TheHandlerFollowsTheSwitchOfTheNotificationsModule) {
    Booted b;
    b.run();
    auto& reminders = b.t->get<vl::VLLocalNotifications>();
    EXPECT_EQ(vl::global(*b.t, "VLLocalNotifications").get("isEnabled"), Value(true));
    b.system("applicationSuspend");
    ASSERT_EQ(b.notifications().scheduled().size(), 1u);
    // The list is checked right after this call with no frame in between, so the cancelling must
    // happen inside it.
    reminders.setEnableLocalNotifications(false);
    EXPECT_TRUE(b.notifications().scheduled().empty());
    b.system("applicationResume");
    b.system("applicationSuspend");
    EXPECT_TRUE(b.notifications().scheduled().empty());
    reminders.setEnableLocalNotifications(true);
    // The switch is looked at on each suspend, not once at boot: the same running app goes from
    // scheduling to not scheduling and back.
    b.system("applicationSuspend");
    EXPECT_EQ(b.notifications().scheduled().size(), 1u);
}

}  // namespace
