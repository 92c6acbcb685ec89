/*
 * Checks how notifications are scheduled, saved, restored and delivered, for the in-memory base
 * service, the desktop service and the recording double. The desktop tests share one pattern: an
 * App on a temporary directory schedules something and is destroyed, then a second App on the same
 * directory reads the saved file at a chosen wall-clock time. What fell due in between becomes the
 * launch notification, and the rest stays scheduled. Other tests write the file by hand to see how
 * damaged or extreme content is taken in. Delivery while running needs both the wall clock and the
 * runtime to move forward.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/App.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/LocalNotifications.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using engine::DesktopLocalNotifications;
using engine::LocalNotificationsDouble;

// `pretty` is the tag by which tests tell notifications apart after a restart. The badge of 1
// matters as well: it becomes the service's badge when the notification falls due.
vl::Value reminder(const char* pretty = "BasicLocalNotification") {
    return vl::Value::record({{"alert", "Come and play Skyhopper!"},
                              {"badge", 1},
                              {"sound", "default"},
                              {"custom", vl::Value::record({{"pretty", pretty}})}});
}

// The wall-clock time the test's Apps start at.
struct Clock {
    // In seconds. Hand-written files below rely on this value: a `fireAt` of 2e6 lies ahead of it
    // and 5e5 behind it.
    double t = 1'000'000;
};

// Makes an App on `dir` whose wall clock stands at `clock`, with the desktop service.
std::unique_ptr<engine::App> desktopApp(const testing_support::TempDir& dir, const Clock& clock) {
    engine::AppOptions o;
    o.dataDir = dir.path();
    auto app = std::make_unique<engine::App>(o);
    app->console().capture(false);
    // The clock is set before the service is put in place, so what the service loads is judged
    // against the test's time and not the real one.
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
    // The base service's clock stands at 0 here, so a delay of 604800 is also the firing time. The
    // entry comes first although the other fires at 10: the list is not sorted by time.
    EXPECT_EQ(n.scheduled()[0].fireAt, 604800);
    EXPECT_TRUE(n.cancel(a));
    // The first call removed the entry, so the same id is now unknown and the result is false.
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
        // The block is the first run: the App has to be gone before the next one opens the same
        // directory.
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        kept = n.scheduleAfter(604800, reminder(), 1, 3600);
        std::string gone = n.scheduleAfter(100, reminder("other"));
        // The cancellation must reach the file too, or this entry would come back in the second
        // run.
        n.cancel(gone);
        n.setBadge(0);
    }
    auto app = desktopApp(dir, clock);
    auto& n = app->get<engine::LocalNotifications>();
    auto list = n.scheduled();
    ASSERT_EQ(list.size(), 1u);
    const auto& s = list[0];
    EXPECT_EQ(s.id, kept);
    // The file keeps an absolute time, 1,000,000 + 604,800 = 1,604,800, so a restart does not
    // begin the delay anew.
    EXPECT_EQ(s.fireAt, clock.t + 604800);
    EXPECT_EQ(s.repeatCount, 1);
    EXPECT_EQ(s.repeatInterval, 3600);
    EXPECT_EQ(s.options.path("custom.pretty").asString(), "BasicLocalNotification");
    EXPECT_FALSE(n.launchNotification());
    // New ids never repeat an earlier run's.
    EXPECT_NE(n.scheduleAfter(5, reminder()), kept);
}

TEST(LocalNotifications, ARecordThatCannotBeWrittenLeavesTheSavedScheduleWhole) {
    testing_support::TempDir dir;
    Clock clock;
    {
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        n.scheduleAfter(604800, reminder());
        // Options that contain themselves have no JSON form: the save is refused, not emptied.
        vl::Value loop = reminder("loop");
        // Setting a record into itself works as a cycle because the value refers to the same
        // record.
        loop.set("self", loop);
        n.scheduleAfter(60, loop);
        EXPECT_TRUE(app->console().contains(
            "WARNING : LocalNotifications : could not save the schedule: the record cannot be written as JSON"));
        // Takes the cycle apart again before the block ends.
        loop.set("self", vl::Value());
    }
    auto app = desktopApp(dir, clock);
    auto list = app->get<engine::LocalNotifications>().scheduled();
    // The first reminder alone comes back, since the file still holds the last save that
    // succeeded.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].options.path("custom.pretty").asString(), "BasicLocalNotification");
}

TEST(LocalNotifications, MalformedFileIsAnEmptySchedule) {
    // The texts fail at different depths: no content, broken JSON, a list where a record belongs,
    // `items` that is no list, and a list in which no entry is usable.
    for (const char* text : {"", "{oops", "[1,2,3]", "{\"items\":5}",
                             "{\"items\":[{\"id\":3},{\"fireAt\":\"x\"},7]}"}) {
        // A new directory for each text, so the `.damaged` copy read below can come from this
        // round alone.
        testing_support::TempDir dir;
        ASSERT_TRUE(engine::Files::writeAtomic(dir.file(DesktopLocalNotifications::kFileName), text));
        Clock clock;
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        EXPECT_TRUE(n.scheduled().empty()) << text;
        // Said once, and the damaged file is kept as it was.
        EXPECT_EQ(app->console().lines().size(), 1u) << text;
        EXPECT_TRUE(app->console().contains("WARNING : LocalNotifications : LocalNotifications.json is damaged"))
            << text;
        EXPECT_EQ(engine::Files::read(dir.file("LocalNotifications.json.damaged")).value_or("<none>"), text);
        n.scheduleAfter(1, reminder());  // and it works afterwards
        EXPECT_EQ(n.scheduled().size(), 1u);
    }
}

TEST(LocalNotifications, WhatCanBeReadOfADamagedFileStaysScheduled) {
    testing_support::TempDir dir;
    // One entry is complete and the other has text for its time. The bad entry is dropped by
    // itself, while its neighbour and the badge are kept.
    ASSERT_TRUE(engine::Files::writeAtomic(dir.file(DesktopLocalNotifications::kFileName),
                                           R"({"badge":2,"nextId":4,"items":[{"id":"local-3","fireAt":2e6},)"
                                           R"({"id":"local-2","fireAt":"soon"}]})"));
    Clock clock;
    auto app = desktopApp(dir, clock);
    auto& n = app->get<engine::LocalNotifications>();
    ASSERT_EQ(n.scheduled().size(), 1u);
    EXPECT_EQ(n.scheduled()[0].id, "local-3");
    EXPECT_EQ(n.badge(), 2);
    EXPECT_TRUE(app->console().contains("LocalNotifications.json is damaged"));
    // Even a partly readable file is set aside, so the dropped entry can still be found in the
    // copy.
    EXPECT_TRUE(engine::Files::exists(dir.file("LocalNotifications.json.damaged")));
}

// Numbers too large for their type are clamped, not treated as damage. Badges stop at the limits
// of `int`, and a negative repeat count becomes 0. The next id is raised past those in use, so
// `local-7` is followed by `local-8`. At the top it is held to 2^53 = 9007199254740992, up to
// which a double can represent every integer.
TEST(LocalNotifications, NumbersOutOfRangeInTheFileAreHeldToRange) {
    // Against the clock's 1e6, `future` stays scheduled after loading and `past` falls due at
    // once.
    const std::string future = R"("fireAt":2e6)", past = R"("fireAt":5e5)";
    struct Case {
        std::string file;
        std::function<void(engine::LocalNotifications&)> check;
    } cases[] = {
        {R"({"badge":1e300,"items":[]})", [](auto& n) { EXPECT_EQ(n.badge(), INT_MAX); }},
        {R"({"badge":-1e300,"items":[]})", [](auto& n) { EXPECT_EQ(n.badge(), INT_MIN); }},
        {R"({"items":[{"id":"a",)" + future + R"(,"repeatCount":1e300,"repeatInterval":60}]})",
         [](auto& n) { EXPECT_EQ(n.scheduled().at(0).repeatCount, INT_MAX); }},
        {R"({"items":[{"id":"a",)" + future + R"(,"repeatCount":-1e300,"repeatInterval":60}]})",
         [](auto& n) { EXPECT_EQ(n.scheduled().at(0).repeatCount, 0); }},
        // A notification that fell due sets the badge it carries, held to range too.
        {R"({"items":[{"id":"a",)" + past + R"(,"options":{"badge":1e300}}]})",
         [](auto& n) { EXPECT_EQ(n.badge(), INT_MAX); }},
        // A next id below the ones in use never hands one of them out again.
        {R"({"nextId":-1e300,"items":[{"id":"local-7",)" + future + "}]}",
         [](auto& n) { EXPECT_EQ(n.scheduleAfter(1, reminder()), "local-8"); }},
        {R"({"nextId":1e300,"items":[]})",
         [](auto& n) { EXPECT_EQ(n.scheduleAfter(1, reminder()), "local-9007199254740992"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing_support::TempDir dir;
        ASSERT_TRUE(engine::Files::writeAtomic(dir.file(DesktopLocalNotifications::kFileName), c.file));
        Clock clock;
        auto app = desktopApp(dir, clock);
        c.check(app->get<engine::LocalNotifications>());
        // Clamping is silent: a file with extreme but well-formed numbers raises no warning.
        EXPECT_FALSE(app->console().contains("WARNING"));
    }
}

TEST(LocalNotifications, MissedRepeatsAreCountedNotSteppedThrough) {
    // Intervals below the clock's resolution at the first firing (2^20 s has a step of 2^-32 s):
    // stepping firing by firing would drift, or never move at all and run through every repeat.
    const double first = 1 << 20, tick = std::ldexp(1.0, -32);
    struct Case {
        const char* what;
        double interval, closedFor;
        // Repeats still to come after the pending firing. If firing 0 is the first and firing n is
        // pending, that is INT_MAX - n.
        int repeatsLeft;
        double nextAt;
    } cases[] = {
        // 3/4 of a step: firing 16384 is exactly at the start, 16385 falls one step after it.
        {"three quarters of a step", 0.75 * tick, 12288 * tick, INT_MAX - 16385, first + 12289 * tick},
        // 1/4 of a step: firings 0, 1 and 2 round to the first one's time.
        {"a quarter of a step", 0.25 * tick, 0, INT_MAX - 3, first + tick},
    };
    // In the first case firing 16384 lies 16384 * 0.75 = 12288 steps after the start, just when
    // the App reopens, so it counts as fired. Firing 16385 is at 12288.75, which rounds to 12289.
    // In the second, firing 2 lies at half a step and rounds to the even neighbour, the start
    // itself; firing 3 at 0.75 rounds up to one step and is the pending one.
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        Clock clock;
        clock.t = first - 10;
        // The App is a temporary that ends with this statement, leaving the schedule on disk for
        // the next one. The clock stands 10 s before `first`, so nothing fires in this run.
        desktopApp(dir, clock)->get<engine::LocalNotifications>().scheduleAt(first, reminder(), INT_MAX, c.interval);
        clock.t = first + c.closedFor;
        auto app = desktopApp(dir, clock);
        auto& n = app->get<engine::LocalNotifications>();
        EXPECT_TRUE(n.launchNotification()) << c.what;
        ASSERT_EQ(n.scheduled().size(), 1u) << c.what;
        EXPECT_EQ(n.scheduled()[0].repeatCount, c.repeatsLeft) << c.what;
        EXPECT_EQ(n.scheduled()[0].fireAt, c.nextAt) << c.what;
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
    // At +1500 the firings at 100, 200, 10 and 1010 have passed. Several were missed, but one
    // launch notification is reported: the latest.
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
    // Comes from the badge carried by the notifications that fell due; nothing here calls
    // `setBadge`.
    EXPECT_EQ(n.badge(), 1);
    auto left = n.scheduled();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].options.path("custom.pretty").asString(), "repeating");
    EXPECT_EQ(left[0].fireAt, 1'000'000 + 2010);
    // The firing at 2010 is now pending, which leaves 3010 as the one repeat after it.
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
    // Runtime time and wall-clock time are separate: this moves the runtime while the wall clock
    // stands still, so nothing falls due.
    app->runtime().advanceTime(2000);
    EXPECT_TRUE(got.empty());
    app->get<engine::WallClock>().advance(31);
    // Moving the wall clock past the 30 s is not enough by itself; the runtime has to advance for
    // the service to notice and send the event.
    app->runtime().advanceTime(1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].get("type").asString(), "local");
    EXPECT_FALSE(got[0].get("launch").truthy());
    EXPECT_EQ(got[0].get("alert").asString(), "Come and play Skyhopper!");
    EXPECT_TRUE(n.scheduled().empty());
    // Delivery as an event does not turn it into a launch notification; that is kept for those
    // that fell due while the App was closed.
    EXPECT_FALSE(n.launchNotification());
}

TEST(LocalNotifications, DoubleRecordsCallsAndScriptsClockAndLaunch) {
    testing_support::TestApp t;
    auto d = std::make_shared<LocalNotificationsDouble>(*t);
    // The double has to be in place before the service is looked up below, so that `n` refers to
    // it.
    t->put<engine::LocalNotifications>(d);
    auto& n = t->get<engine::LocalNotifications>();
    // The double runs on its own scripted time, so the firing time below is 500 + 604800 = 605300.
    d->setNow(500);
    d->setLaunchNotification(reminder());
    n.cancelAll();
    std::string id = n.scheduleAfter(604800, reminder(), 0, 0);
    n.setBadge(0);
    // Scripting calls such as `setNow` and `setLaunchNotification` are not recorded, which leaves
    // the three made through the service, in order.
    ASSERT_EQ(d->calls().size(), 3u);
    EXPECT_EQ(d->calls()[0].operation, "cancelAll");
    EXPECT_EQ(d->calls()[1].operation, "scheduleAfter");
    EXPECT_EQ(d->calls()[1].args[0].asNumber(), 604800);
    EXPECT_EQ(d->calls()[2].operation, "setBadge");
    EXPECT_EQ(n.scheduled()[0].fireAt, 500 + 604800);
    ASSERT_TRUE(n.launchNotification());
    // Asking again gives the same answer: reading the launch notification does not use it up.
    EXPECT_EQ(n.launchNotification()->path("custom.pretty").asString(), "BasicLocalNotification");

    int heard = 0;
    (void)t->runtime().addEventListener("notification", [&](const vl::Value&) { return ++heard, false; });
    // `advanceClock` returns how many notifications fired. This stops at 605299, one second short,
    // and the next call reaches the firing time exactly, which counts as due.
    EXPECT_EQ(d->advanceClock(604799), 0);
    EXPECT_EQ(d->advanceClock(1), 1);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(n.badge(), 1);
    // With no repeats the entry is removed once it fires, so its id can no longer be cancelled.
    EXPECT_FALSE(n.cancel(id));
}

}  // namespace
