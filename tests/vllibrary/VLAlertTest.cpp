// The alert scheduler across launches: each launch is a new headless App over the same data
// directory (so the table "alerts" of "data.db" carries the counters), its wall clock set by the
// test and its native alerts recorded by the double. Covered: one display a launch by default, a
// total limit over launches and its reset, a never-again mark that outlasts a new registration,
// the time-controlled alert's waits, a title with quotes, an unregistered title, the last display
// time, the dialog's callback and the dynamic face.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Runtime.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/NativeUiDouble.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAlert.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"

namespace {

using vl::Value;

constexpr double kStart = 1'700'000'000;

// The data directory that outlives the launches.
struct Device {
    testing_support::TempDir dir;
    double clock = kStart;
};

// One launch: a new App over the device's data directory.
struct Launch {
    std::unique_ptr<engine::App> app;
    std::shared_ptr<engine::NativeUiDouble> ui;

    explicit Launch(Device& device) {
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = device.dir.path();
        app = std::make_unique<engine::App>(o);
        app->console().capture();
        app->get<engine::WallClock>().set(device.clock);
        ui = std::make_shared<engine::NativeUiDouble>(*app);
        app->put<engine::NativeUi>(ui);
    }
    vl::VLAlert& alerts() { return app->get<vl::VLAlert>(); }
    // Displays `title` `times` times; the dialogs shown.
    std::size_t show(const std::string& title, int times = 1) {
        const std::size_t before = ui->shownAlerts().size();
        for (int i = 0; i < times; ++i) alerts().displayAlert(title);
        return ui->shownAlerts().size() - before;
    }
};

TEST(Alert, ByDefaultAnAlertShowsOnceALaunchForEver) {
    Device device;
    for (int launch = 0; launch < 3; ++launch) {
        Launch l(device);
        l.alerts().addAlert("Rate us", "Do you like it?", {"Yes", "Later"}, {});
        EXPECT_EQ(l.show("Rate us", 2), 1u) << "launch " << launch;
    }
    Launch last(device);
    EXPECT_EQ(last.show("Rate us"), 0u) << "not registered in this launch";
    const auto row = last.alerts().row("Rate us");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->timesDisplayed, 3);
}

TEST(Alert, ATotalLimitHoldsOverLaunchesUntilReset) {
    Device device;
    std::size_t shown = 0;
    for (int launch = 0; launch < 3; ++launch) {
        Launch l(device);
        l.alerts().addAlert("Tip", "Tilt to steer", {"OK"}, {}, 3, 2);  // 3 in all, 2 a launch
        shown += l.show("Tip", 5);
    }
    EXPECT_EQ(shown, 3u);
    Launch l(device);
    l.alerts().addAlert("Tip", "Tilt to steer", {"OK"}, {}, 3, 2);
    l.alerts().resetAlert("Tip");
    EXPECT_EQ(l.show("Tip", 5), 2u) << "three more, two of them this launch";
    Launch next(device);
    next.alerts().addAlert("Tip", "Tilt to steer", {"OK"}, {}, 3, 2);
    EXPECT_EQ(next.show("Tip", 5), 1u);
}

TEST(Alert, NeverAgainOutlastsANewRegistration) {
    Device device;
    {
        Launch l(device);
        l.alerts().addAlert("News", "A new hero", {"Show"}, {}, 0, 0);  // no limits
        EXPECT_EQ(l.show("News", 2), 2u);
        device.clock += 90;
        l.app->get<engine::WallClock>().set(device.clock);
        l.alerts().dontShowAgain("News");
        EXPECT_EQ(l.show("News"), 0u);
        EXPECT_EQ(l.alerts().getLastTimeDisplayed("News"), static_cast<std::int64_t>(kStart + 90));
    }
    Launch l(device);
    l.alerts().addAlert("News", "A new hero", {"Show"}, {}, 0, 0);
    EXPECT_EQ(l.show("News"), 0u);
    EXPECT_EQ(l.alerts().row("News")->timesDisplayed, -1);
}

TEST(Alert, ATimeControlledAlertWaitsItsIntervalBeforeEachDisplay) {
    Device device;
    auto launch = [&](double atMinutes) {
        device.clock = kStart + atMinutes * 60;
        auto l = std::make_unique<Launch>(device);
        l->alerts().addTimeControledAlert("Daily gift", "Come back", {"OK"}, {}, -1, 60);
        return l;
    };
    {
        auto l = launch(0);
        EXPECT_EQ(l->show("Daily gift"), 0u) << "not in the first 60 minutes";
    }
    {
        auto l = launch(59);
        EXPECT_EQ(l->show("Daily gift"), 0u);
    }
    {
        auto l = launch(60);
        EXPECT_EQ(l->show("Daily gift", 3), 1u) << "at most once a launch";
    }
    {
        auto l = launch(119);
        EXPECT_EQ(l->show("Daily gift"), 0u) << "60 minutes after the last display";
    }
    {
        auto l = launch(120);
        EXPECT_EQ(l->show("Daily gift"), 1u);
    }
}

TEST(Alert, TitlesAreBoundValuesAndOnlyRegisteredRowsShow) {
    Device device;
    Launch l(device);
    const std::string quoted = "It's \"time\"'); DROP TABLE alerts; --";
    int answered = 0;
    l.alerts().addAlert(quoted, "Quotes too", {"Fine", "Not now"}, [&](const engine::AlertAnswer& a) { answered = a.index; });
    EXPECT_EQ(l.show(quoted), 1u);
    EXPECT_EQ(l.ui->currentAlert()->title, quoted);
    EXPECT_EQ(l.ui->currentAlert()->buttons, (std::vector<std::string>{"Fine", "Not now"}));
    l.ui->clickAlertButton(2);
    l.app->runtime().advanceFrames(1);
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(l.show("never registered"), 0u);
    EXPECT_FALSE(l.alerts().getLastTimeDisplayed("never registered"));
    EXPECT_TRUE(l.alerts().row(quoted));
}

TEST(Alert, TheModuleAnswersByNameWithTheSameRules) {
    Device device;
    Launch l(device);
    const Value module = vl::require(*l.app, vl::modules::VLAlert);
    Value heard;
    module.get("addAlert").call({Value("Hello"), Value("World"), Value::array({"OK"}), vl::Function([&](const vl::Args& args) {
                                     heard = args.at(0);
                                     return Value();
                                 })});
    module.get("displayAlert").call({Value("Hello")});
    module.get("displayAlert").call({Value("Hello")});
    EXPECT_EQ(l.ui->shownAlerts().size(), 1u);
    l.ui->clickAlertButton(1);
    l.app->runtime().advanceFrames(1);
    EXPECT_EQ(heard.get("action"), Value("clicked"));
    EXPECT_EQ(module.get("getLastTimeDisplayed").call({Value("Hello")}), Value(kStart));
    EXPECT_TRUE(module.get("getLastTimeDisplayed").call({Value("Nobody")}).isNil());
}

}  // namespace
