// Local notifications over the engine's notifications double, on the App's wall clock and a
// fixed local time zone: time windows (before and after the window, across midnight, the local
// day rather than the UTC one, refusals), repeats, the switch and the badge, the Android sound,
// the caller's record left as it is, the iOS permission probe, the scheduler chosen at load
// (the native bridge, the plug-in, the engine), refused delays and records, UTC dates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLLocalNotifications.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLSettingsFile.hpp"

namespace {

using engine::LocalNotificationsDouble;
using vl::Value;
using vl::VLLocalNotifications;
namespace lib = vl::modules;
// Exercises reminders against a scheduling double, so that what is handed to the platform can be
// read back as calls and pending entries. Reminders sets up the app, the double, a wall clock with
// a UTC offset and the platform. The module is created when it is first asked for, and chooses its
// scheduler and runs its iOS probe at that moment, so whatever it has to find then must be set
// before module() is called. Delays are seconds from the wall clock's present and windows are
// hours of the local day, with kHour between the two.
constexpr double kHour = 3600;

// Gives seconds since the epoch. Month and day count from 1, as in a date record.
double utc(int year, int month, int day, int hour, int minute = 0) {
    return engine::epochOfUtcDate(
        Value::record({{"year", year}, {"month", month}, {"day", day}, {"hour", hour}, {"min", minute}, {"sec", 0}}));
}

struct Reminders {
    // Local time `utcOffsetHours` ahead of UTC, the wall clock at `nowUtc`.
    explicit Reminders(double nowUtc = utc(2024, 1, 10, 10), double utcOffsetHours = 1, const char* platform = "linux",
                       engine::AppOptions options = {})
        : t(options) {
        // Puts the double in the place of the app's notification service. The module has not been
        // asked for yet, so it will find this one.
        t->put<engine::LocalNotifications>(service);
        auto& clock = t->get<engine::WallClock>();
        clock.set(nowUtc);
        // A positive offset is east: with the default of 1 hour, 10:00 UTC is 11:00 local.
        clock.setUtcOffset(utcOffsetHours * kHour);
        t->get<engine::DeviceInfo>().facts().platformName = platform;
    }
    VLLocalNotifications& module() { return t->get<VLLocalNotifications>(); }
    // The delays scheduled, in order.
    std::vector<double> delays() const {
        // Reads the log of calls and not what is pending, so a delay stays in this list after its
        // notification has been cancelled.
        std::vector<double> out;
        for (const auto& c : service->calls())
            if (c.operation == "scheduleAfter") out.push_back(c.args.at(0).asNumber());
        return out;
    }
    std::size_t count(const std::string& operation) const {
        std::size_t n = 0;
        for (const auto& c : service->calls()) n += c.operation == operation;
        return n;
    }
    // Has to be declared before service, which is built from *t: members are initialised in the
    // order of their declaration.
    testing_support::TestApp t;
    std::shared_ptr<LocalNotificationsDouble> service = std::make_shared<LocalNotificationsDouble>(*t);
};

// from and to are hours of the local day; from itself is inside the window and to is outside. With
// dontReschedule, an occurrence that misses the window is refused instead of moved.
Value windowed(double from, double to, bool dontReschedule = false) {
    return Value::record({{"alert", "Come back"},
                          {"timeWindow", Value::record({{"from", from}, {"to", to}, {"dontReschedule", dontReschedule}})}});
}

TEST(VLLocalNotifications, AnOccurrenceOutsideItsWindowMovesToTheWindowsStart) {
    struct Case {
        const char* what;
        double nowUtc, offsetHours, seconds;
        bool dontReschedule;
        // rescheduled says that the window asks for another time. It is also true where the move
        // is refused, and delay is then the time the move would have led to.
        bool scheduled, rescheduled;
        double delay;
    };
    const double now = utc(2024, 1, 10, 10);  // 11:00 local, one hour east
    // From 11:00 local, 12.5 hours on is 23:30, and the next 09:00 is 22 hours away. 44 hours on
    // is 07:00, before the window opens, so it moves 2 hours later on the same day. The limits
    // have rows of their own: exactly 21:00 moves, exactly 09:00 stays.
    const std::vector<Case> cases = {
        {"15:00 is inside 9-21", now, 1, 4 * kHour, false, true, false, 4 * kHour},
        {"23:30 moves to 09:00 of the next day", now, 1, 12.5 * kHour, false, true, true, 22 * kHour},
        {"07:00 moves to 09:00 of that day", now, 1, 44 * kHour, false, true, true, 46 * kHour},
        {"21:00 is already outside", now, 1, 10 * kHour, false, true, true, 22 * kHour},
        {"09:00 is inside", now, 1, 22 * kHour, false, true, false, 22 * kHour},
        {"refused where it may not move", now, 1, 12.5 * kHour, true, false, true, 22 * kHour},
        // Five hours west: 21:00 local on the 9th; three hours on is local midnight of the 10th,
        // while in UTC it is still 05:00 of the 10th: the local day counts.
        {"past local midnight", utc(2024, 1, 10, 2), -5, 3 * kHour, false, true, true, 12 * kHour},
    };
    for (const auto& c : cases) {
        Reminders r(c.nowUtc, c.offsetHours);
        auto result = r.module().registerNotification(windowed(9, 21, c.dontReschedule), c.seconds);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->scheduled, c.scheduled) << c.what;
        ASSERT_EQ(result->occurrences.size(), 1u) << c.what;
        EXPECT_EQ(result->occurrences[0].rescheduled, c.rescheduled) << c.what;
        EXPECT_EQ(result->occurrences[0].secondsFromNow, c.delay) << c.what;
        // Compares the report with what reached the scheduler: the moved delay and not the one
        // asked for, or nothing after a refusal.
        EXPECT_EQ(r.delays(), c.scheduled ? std::vector<double>{c.delay} : std::vector<double>{}) << c.what;
    }
}

TEST(VLLocalNotifications, RepeatsAreScheduledAllOrNone) {
    {
        // 13:00, 19:00 and 01:00 local: the last one outside, refused, so none goes.
        Reminders r;
        // A count of 2 means two repeats after the first, so three occurrences 6 hours apart.
        auto result = r.module().registerNotification(windowed(9, 21, true), 2 * kHour, 2, 6 * kHour);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->scheduled);
        EXPECT_EQ(result->occurrences.size(), 3u);
        // An occurrence's own flag says that its time is allowed. Sending waits for all of them,
        // so these two are true although nothing was scheduled.
        EXPECT_TRUE(result->occurrences[0].scheduled && result->occurrences[1].scheduled);
        EXPECT_FALSE(result->occurrences[2].scheduled);
        EXPECT_TRUE(r.delays().empty());
        // The face answers the pair.
        const Value face = vl::require(*r.t, vl::libModule(*r.t, lib::VLLocalNotifications));
        const Value answer = face.get("register").call({windowed(9, 21, true), Value(2 * kHour), Value(2), Value(6 * kHour)});
        // The indexes count from 1: first the overall answer, then the list of occurrences, whose
        // third is the one at 01:00.
        EXPECT_EQ(answer[1], Value(false));
        EXPECT_EQ(answer[2][3]["rescheduled"], Value(true));
    }
    Reminders r;
    auto result = r.module().registerNotification(windowed(9, 21), 2 * kHour, 2, 6 * kHour);
    ASSERT_TRUE(result && result->scheduled);
    // 13:00 and 19:00 keep their delays. 01:00 is 14 hours away and moves to 09:00, 22 hours away.
    EXPECT_EQ(r.delays(), (std::vector<double>{2 * kHour, 8 * kHour, 22 * kHour}));
    // Without a window every occurrence is at its interval.
    Reminders plain;
    // Three repeats give four delays, 60 + n × 86400 for n from 0 to 3.
    plain.module().registerNotification(Value::record({{"alert", "x"}}), 60, 3, 86400);
    EXPECT_EQ(plain.delays(), (std::vector<double>{60, 86460, 172860, 259260}));
}

TEST(VLLocalNotifications, TheSwitchGatesRegisteringButNeverTheBadge) {
    Reminders r;
    auto& notifications = r.module();
    ASSERT_TRUE(notifications.getEnableLocalNotifications()) << "on for a new player";
    // Gives the switch something to cancel. It comes before the listener is added, so the log
    // below starts with what the switch reports.
    notifications.registerNotification(Value::record({{"alert", "a"}}), 100);
    std::vector<std::string> events;
    // Writes each event as one line, name and parameters, into a list it does not own. The list
    // has to be there for as long as events are tracked.
    struct Events : vl::AnalyticsModule {
        std::vector<std::string>* log;
        void track(const std::string& name, const Value& p) override { log->push_back(name + " " + vl::encodeJson(p)); }
        void logPurchase(const std::string&, double, const std::string&) override {}
    };
    auto listener = std::make_shared<Events>();
    listener->log = &events;
    r.t->get<vl::VLAnalytics>().addModule(listener);

    notifications.setEnableLocalNotifications(false);
    EXPECT_EQ(r.service->scheduled().size(), 0u) << "switching off cancels everything at once";
    EXPECT_EQ(events, std::vector<std::string>{R"(vl_change_local_notification {"vl_local_notification":false})"});
    // The choice is also written to the settings, so it does not live in this object alone.
    EXPECT_EQ(r.t->get<vl::VLSettingsFile>().read(VLLocalNotifications::kEnabledSetting), Value(false));
    notifications.setEnableLocalNotifications(false);
    EXPECT_EQ(events.size(), 1u) << "the value it holds: nothing";
    notifications.setEnableLocalNotifications(false, true);
    EXPECT_EQ(events.size(), 2u) << "unless forced";

    // A refusal by the switch is still a result, with disabled set, unlike the empty one for a
    // value that is not a record.
    auto off = notifications.registerIfEnabled(Value::record({{"alert", "a"}}), 100);
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->disabled);
    EXPECT_FALSE(off->scheduled);
    EXPECT_EQ(off->toValue()[2]["disabled"], Value(true));
    // The one delay is from the first registration: nothing reached the scheduler while the switch
    // was off.
    EXPECT_EQ(r.delays().size(), 1u);

    r.service->setBadge(4);
    notifications.clearBadge();
    EXPECT_EQ(r.service->badge(), 0) << "a badge a reminder left goes, switch or not";
}

TEST(VLLocalNotifications, AndroidDropsTheDefaultSoundFromACopyOnly) {
    for (const char* platform : {"android", "iphone os"}) {
        Reminders r(utc(2024, 1, 10, 10), 1, platform);
        // Installed before the module is first fetched, so that the reminder comes from this
        // record.
        r.t->modules().installFactory(lib::VLConfig::VLLocalNotificationsConfig, [](engine::App&) {
            return Value::record({{"BasicLocalNotification",
                                   Value::record({{"alert", "Come and play!"}, {"badge", 1}, {"sound", "default"}})}});
        });
        auto& notifications = r.module();
        const Value reminder = notifications.notification("BasicLocalNotification");
        ASSERT_TRUE(reminder.isTable());
        // The configured record has no custom table; notification() adds one that carries the
        // record's name.
        EXPECT_EQ(reminder["custom"]["pretty"], Value("BasicLocalNotification"));
        notifications.registerIfEnabled(reminder, 604800);
        const auto& pending = r.service->scheduled();
        ASSERT_FALSE(pending.empty()) << platform;
        const Value sent = pending.back().options;
        // On Android the field is gone and reads as an empty value, while iOS still gets
        // "default".
        EXPECT_EQ(sent["sound"], std::string(platform) == "android" ? Value() : Value("default")) << platform;
        EXPECT_EQ(sent["custom"]["pretty"], Value("BasicLocalNotification"));
        EXPECT_EQ(reminder["sound"], Value("default")) << "the configuration's record stays as loaded";
    }
}

TEST(VLLocalNotifications, TheIosPermissionProbeCancelsOnlyItself) {
    Reminders r(utc(2024, 1, 10, 10), 1, "iphone os");
    // Scheduled on the double directly and before the module exists, like a reminder left by an
    // earlier run.
    const std::string kept = r.service->scheduleAfter(3600, Value::record({{"alert", "scheduled earlier"}}));
    r.module();
    // The probe: an empty notification a minute ahead, cancelled by its id.
    EXPECT_EQ(r.delays(), (std::vector<double>{3600, 60}));
    // The probe has to cancel by id: cancelling everything would also take the reminder scheduled
    // earlier.
    EXPECT_EQ(r.count("cancel"), 1u);
    EXPECT_EQ(r.count("cancelAll"), 0u);
    ASSERT_EQ(r.service->scheduled().size(), 1u);
    EXPECT_EQ(r.service->scheduled()[0].id, kept);
    // Switching on again probes again, and still keeps what is scheduled.
    r.module().setEnableLocalNotifications(false);
    // Switching off has cancelled everything, the kept reminder included, so a new one is put
    // straight into the double. It is the one left after switching on, when the second probe has
    // come and gone.
    r.service->scheduleAfter(7200, Value::record({{"alert", "later"}}));
    r.module().setEnableLocalNotifications(true);
    EXPECT_EQ(r.service->scheduled().size(), 1u);
}

TEST(VLLocalNotifications, TheSchedulerIsTheNativeBridgeThePluginOrTheEngine) {
    struct Case {
        const char* what;
        bool native;
        int apiLevel;
        bool plugin;
        VLLocalNotifications::Scheduler scheduler;
    };
    using S = VLLocalNotifications::Scheduler;
    // The first two rows have both the native module and the plug-in, so they show which comes
    // first: at level 21 the bridge wins, at 19 the plug-in does.
    const std::vector<Case> cases = {
        {"the native module", true, 21, true, S::Bridge},
        {"below API level 21 the native counts as unavailable", true, 19, true, S::Plugin},
        {"no native: the plug-in", false, 0, true, S::Plugin},
        {"neither: the engine's own", false, 0, false, S::Engine},
    };
    for (const auto& c : cases) {
        Reminders r(utc(2024, 1, 10, 10), 1, "android");
        // The level, the native module and the plug-in are all settled before r.module(), because
        // the choice is made when the module is created.
        r.t->get<engine::DeviceInfo>().facts().androidApiLevel = c.apiLevel;
        engine::ScriptedModule native("VLNNativeLocalNotifications");
        native.returns("scheduleNotification", Value("n-1")).returns("cancelNotification", Value(true));
        if (c.native) r.t->get<engine::NativeModules>().install(native.name(), native.value());
        // A module that loads as false counts as a missing plug-in. In the other rows nothing is
        // installed here and the app's own plugin.notifications is found.
        if (!c.plugin) r.t->modules().installFactory("plugin.notifications", [](engine::App&) { return Value(false); });
        auto& notifications = r.module();
        EXPECT_EQ(notifications.scheduler(), c.scheduler) << c.what;
        // The message goes with the last resort alone; passing from the native module to the
        // plug-in does not log it.
        EXPECT_EQ(r.t->console().contains("VLLocalNotifications - ERROR: plugin.notifications is missing"),
                  c.scheduler == S::Engine)
            << c.what;
        notifications.registerNotification(Value::record({{"alert", "a"}, {"badge", 1}}), 30);
        notifications.unregisterAll();
        if (c.scheduler == S::Bridge) {
            EXPECT_EQ(native.callsOf("scheduleNotification").at(0).at(0), Value(30)) << c.what;
            EXPECT_EQ(native.callsOf("cancelNotification").at(0), vl::Args{}) << "no id: every one";
            EXPECT_TRUE(r.delays().empty()) << c.what;
        } else {
            // The plug-in and the engine both end in the same double, so their calls look alike
            // here and scheduler() is what tells them apart.
            EXPECT_EQ(r.delays(), std::vector<double>{30}) << c.what;
            EXPECT_EQ(r.count("cancelAll"), 1u) << c.what;
        }
    }
}

TEST(VLLocalNotifications, InfiniteDelaysAndRecordsThatAreNoneAreRefused) {
    Reminders r;
    std::vector<std::string> hits;
    // Takes the place of the global that reports errors and collects the messages, so the refusal
    // below can be read back.
    vl::setGlobal(*r.t, "__vlSendErrorHit", vl::Function([&hits](const vl::Args& a) {
                      hits.push_back(a.at(0).asString());
                      return Value();
                  }));
    // An infinite delay has no time to fire at, so the result is empty and one error is reported.
    EXPECT_FALSE(r.module().registerNotification(Value::record({{"alert", "a"}}), INFINITY));
    EXPECT_EQ(hits, std::vector<std::string>{"VLLocalNotifications tried to register notification for inf"});
    // Without debug, a value that is not a record gives an empty result and schedules nothing.
    // With debug on, as below, the same mistake throws.
    EXPECT_FALSE(r.module().registerNotification(Value("not a record"), 10));
    EXPECT_TRUE(r.delays().empty());

    engine::AppOptions options;
    options.debug = true;
    Reminders debug(utc(2024, 1, 10, 10), 1, "linux", options);
    EXPECT_EQ(testing_support::errorOf([&] { debug.module().registerNotification(Value(3), 10); }),
              "Attempting to register a non-table notification.");
}

TEST(VLLocalNotifications, UtcDatesBothWays) {
    Reminders r;
    auto& notifications = r.module();
    // The 7 seconds added here come back as sec. wday counts from Sunday as 1, so this Thursday is
    // 5, and yday counts from 1: 31 + 29 = 60.
    const Value date = notifications.formatUTCDate(utc(2024, 2, 29, 23, 59) + 7);
    EXPECT_EQ(vl::encodeJson(date), R"({"year":2024,"month":2,"day":29,"hour":23,"min":59,"sec":7,"wday":5,"yday":60,"isdst":false})");
    // The hour of the wall clock in UTC, not the local 11.
    EXPECT_EQ(notifications.getUTCDate()["hour"], Value(10));
    // The date is 00:59 local, outside the 9 to 10 window, and still fires exactly when asked: a
    // UTC date is not moved.
    notifications.registerUTC(Value::record({{"alert", "a"}, {"badge", 2}, {"sound", "s"}, {"custom", Value::table()},
                                             {"timeWindow", Value::record({{"from", 9}, {"to", 10}})}}),
                              date);
    const auto& pending = r.service->scheduled();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].fireAt, utc(2024, 2, 29, 23, 59) + 7);
    // Neither the window nor the empty custom table is passed on to the scheduler.
    EXPECT_EQ(vl::encodeJson(pending[0].options), R"({"alert":"a","badge":2,"sound":"s"})");
}

}  // namespace
