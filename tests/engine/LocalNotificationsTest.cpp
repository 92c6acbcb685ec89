#include <gtest/gtest.h>

#include <memory>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::DesktopLocalNotifications;
using engine::LocalNotificationsDouble;

vl::Value reminder(const char* pretty = "BasicLocalNotification") {
    return vl::Value::record({{"alert", "Come and play Skyhopper!"},
                              {"badge", 1},
                              {"sound", "default"},
                              {"custom", vl::Value::record({{"pretty", pretty}})}});
}

// The wall-clock time the test's Apps start at.
struct Clock {
    double t = 1'000'000;
};

// Makes an App on `dir` whose wall clock stands at `clock`, with the desktop service.
std::unique_ptr<engine::App> desktopApp(const testing_support::TempDir& dir, const Clock& clock) {
    engine::AppOptions o;
    o.dataDir = dir.path();
    auto app = std::make_unique<engine::App>(o);
    app->console().capture(false);
    app->get<engine::WallClock>().set(clock.t);
    app->put<engine::LocalNotifications>(std::make_shared<DesktopLocalNotifications>(*app));
    return app;
}

TEST(LocalNotifications, BaseServiceKeepsTheScheduleInMemory) {
    testing_support::TestApp t;
    auto& n = t->get<engine::LocalNotifications>();
    std::string a = n.scheduleAfter(604800, reminder());
    std::string b = n.scheduleAt(10, reminder(), 2, 60);
    EXPECT_NE(a, b);
    ASSERT_EQ(n.scheduled().size(), 2u);
    EXPECT_EQ(n.scheduled()[0].fireAt, 604800);
    EXPECT_TRUE(n.cancel(a));
    EXPECT_FALSE(n.cancel(a));
    n.cancelAll();
    EXPECT_TRUE(n.scheduled().empty());
    n.setBadge(3);
    EXPECT_EQ(n.badge(), 3);
    EXPECT_FALSE(n.launchNotification());
}

TEST(LocalNotifications, DesktopScheduleSurvivesARestart) {
    testing_support::TempDir dir;
    Clock clock;
    std::string kept;
    {
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        kept = n.scheduleAfter(604800, reminder(), 1, 3600);
        std::string gone = n.scheduleAfter(100, reminder("other"));
        n.cancel(gone);
        n.setBadge(0);
    }
    auto app = desktopApp(dir, clock);
    auto& n = app->get<engine::LocalNotifications>();
    auto list = n.scheduled();
    ASSERT_EQ(list.size(), 1u);
    const auto& s = list[0];
    EXPECT_EQ(s.id, kept);
    EXPECT_EQ(s.fireAt, clock.t + 604800);
    EXPECT_EQ(s.repeatCount, 1);
    EXPECT_EQ(s.repeatInterval, 3600);
    EXPECT_EQ(s.options.path("custom.pretty").asString(), "BasicLocalNotification");
    EXPECT_FALSE(n.launchNotification());
    // New ids never repeat an earlier run's.
    EXPECT_NE(n.scheduleAfter(5, reminder()), kept);
}

TEST(LocalNotifications, MalformedFileIsAnEmptySchedule) {
    for (const char* text : {"", "{oops", "[1,2,3]", "{\"items\":5}",
                             "{\"items\":[{\"id\":3},{\"fireAt\":\"x\"},7]}"}) {
        testing_support::TempDir dir;
        ASSERT_TRUE(engine::Files::writeAtomic(dir.file(DesktopLocalNotifications::kFileName), text));
        Clock clock;
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        EXPECT_TRUE(n.scheduled().empty()) << text;
        n.scheduleAfter(1, reminder());  // and it works afterwards
        EXPECT_EQ(n.scheduled().size(), 1u);
    }
}

TEST(LocalNotifications, OneThatFellDueWhileClosedIsTheLaunchNotification) {
    testing_support::TempDir dir;
    Clock clock;
    {
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        n.scheduleAfter(100, reminder("early"));
        n.scheduleAfter(200, reminder("late"));
        n.scheduleAfter(10, reminder("repeating"), 3, 1000);  // 10, 1010, 2010, 3010
        n.scheduleAfter(5000, reminder("future"));
    }
    clock.t += 1500;
    auto app = desktopApp(dir, clock);
    auto& n = app->get<engine::LocalNotifications>();
    auto launch = n.launchNotification();
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->get("name").asString(), "notification");
    EXPECT_EQ(launch->get("type").asString(), "local");
    EXPECT_TRUE(launch->get("launch").truthy());
    // The repeating one last fired at +1010, after "late" at +200.
    EXPECT_EQ(launch->path("custom.pretty").asString(), "repeating");
    EXPECT_EQ(n.badge(), 1);
    auto left = n.scheduled();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].options.path("custom.pretty").asString(), "repeating");
    EXPECT_EQ(left[0].fireAt, 1'000'000 + 2010);
    EXPECT_EQ(left[0].repeatCount, 1);
    EXPECT_EQ(left[1].options.path("custom.pretty").asString(), "future");
}

TEST(LocalNotifications, DueWhileRunningArrivesAsARuntimeEvent) {
    testing_support::TempDir dir;
    Clock clock;
    auto app = desktopApp(dir, clock);
    std::vector<vl::Value> got;
    (void)app->runtime().addEventListener("notification", [&](const vl::Value& e) {
        got.push_back(e);
        return false;
    });
    auto& n = app->get<engine::LocalNotifications>();
    n.scheduleAfter(30, reminder());
    app->runtime().advanceTime(2000);
    EXPECT_TRUE(got.empty());
    app->get<engine::WallClock>().advance(31);
    app->runtime().advanceTime(1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].get("type").asString(), "local");
    EXPECT_FALSE(got[0].get("launch").truthy());
    EXPECT_EQ(got[0].get("alert").asString(), "Come and play Skyhopper!");
    EXPECT_TRUE(n.scheduled().empty());
    EXPECT_FALSE(n.launchNotification());
}

TEST(LocalNotifications, DoubleRecordsCallsAndScriptsClockAndLaunch) {
    testing_support::TestApp t;
    auto d = std::make_shared<LocalNotificationsDouble>(*t);
    t->put<engine::LocalNotifications>(d);
    auto& n = t->get<engine::LocalNotifications>();
    d->setNow(500);
    d->setLaunchNotification(reminder());
    n.cancelAll();
    std::string id = n.scheduleAfter(604800, reminder(), 0, 0);
    n.setBadge(0);
    ASSERT_EQ(d->calls().size(), 3u);
    EXPECT_EQ(d->calls()[0].operation, "cancelAll");
    EXPECT_EQ(d->calls()[1].operation, "scheduleAfter");
    EXPECT_EQ(d->calls()[1].args[0].asNumber(), 604800);
    EXPECT_EQ(d->calls()[2].operation, "setBadge");
    EXPECT_EQ(n.scheduled()[0].fireAt, 500 + 604800);
    ASSERT_TRUE(n.launchNotification());
    EXPECT_EQ(n.launchNotification()->path("custom.pretty").asString(), "BasicLocalNotification");

    int heard = 0;
    (void)t->runtime().addEventListener("notification", [&](const vl::Value&) { return ++heard, false; });
    EXPECT_EQ(d->advanceClock(604799), 0);
    EXPECT_EQ(d->advanceClock(1), 1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(n.badge(), 1);
    EXPECT_FALSE(n.cancel(id));
}

}  // namespace
