// The tilt control: readings to positions (gains, the clamp, the orientation mapping),
// calibration and totals, the life cycle of its listening, its options, and the desktop's tilt
// keys through it with the run's options.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/input/DeviceOrientation.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAccelerometerControl.hpp"
#include "engine/display/Display.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

using vl::AccelerometerControlOptions;
using vl::Value;
using vl::VLAccelerometerControl;

// Every "accelerometerControl" event of the App.
struct Posted {
    std::vector<Value> all;
    explicit Posted(engine::App& app) {
        (void)app.runtime().addEventListener(std::string(vl::kAccelerometerControlEvent), [this](const Value& e) {
            all.push_back(e);
            return false;
        });
    }
};

// A reading as the device's accelerometer sends it.
Value reading(double xGravity, double yGravity, double xInstant = 0, double yInstant = 0) {
    Value e = engine::makeEvent("accelerometer");
    e.set("xGravity", xGravity);
    e.set("yGravity", yGravity);
    e.set("zGravity", -0.9);
    e.set("xInstant", xInstant);
    e.set("yInstant", yInstant);
    e.set("zInstant", 0);
    e.set("isShake", false);
    return e;
}

struct TiltControlFixture : ::testing::Test {
    testing_support::TestApp t;
    Posted posted{*t};
    void send(const Value& e) { t->runtime().dispatchEvent(e); }
};

TEST_F(TiltControlFixture, ReadingsBecomeClampedGravitiesAndPositionsInEachOrientation) {
    // Ranges default to the screen, here the content area: x 0..320 (centre 160), y 0..480 (240).
    struct Case {
        const char* what;
        const char* device;  // the device's orientation when the control is made
        AccelerometerControlOptions options;
        double rawX, rawY;
        double xGravity, yGravity, x, y;
    };
    const std::vector<std::string> landscapes{"landscapeLeft", "landscapeRight"};
    const std::vector<Case> cases = {
        {"level", "portrait", {}, 0, 0, 0, 0, 160, 240},
        {"a quarter to the right: three quarters across", "portrait", {}, 0.25, 0, 0.25, 0, 240, 240},
        {"past the clamp: exactly the right edge", "portrait", {}, 0.7, 0, 0.5, 0, 320, 240},
        {"past the clamp to the left: the left edge", "portrait", {}, -0.7, 0, -0.5, 0, 0, 240},
        {"y enters negated", "portrait", {}, 0, 0.1, 0, -0.1, 160, 192},
        {"upside down mirrors x", "portraitUpsideDown", {}, 0.25, 0, -0.25, 0, 80, 240},
        {"upside down mirrors y", "portraitUpsideDown", {}, 0, 0.1, 0, 0.1, 160, 288},
        {"upside down past the clamp: the left edge", "portraitUpsideDown", {}, 0.7, 0, -0.5, 0, 0, 240},
        {"landscape left: x follows the device's y, y its x", "landscapeLeft",
         {.suportedOrientations = landscapes}, 0.1, 0.25, 0.25, -0.1, 240, 192},
        {"landscape right: both mirrored", "landscapeRight", {.suportedOrientations = landscapes}, 0.1, 0.25,
         -0.25, 0.1, 80, 288},
        {"the run's gain of 1.5", "portrait", {.xAcceleration = 1.5, .yAcceleration = 1.5}, 0.2, 0.2, 0.3, -0.3,
         256, 96},
        {"only the y gain given: x keeps 1", "portrait", {.yAcceleration = 2}, 0.1, 0.1, 0.1, -0.2, 192, 144},
        {"own range and scale", "portrait", {.xMin = 100, .xMax = 200, .xGravityScale = 1}, 0.5, 0, 0.5, 0, 175,
         240},
        {"a wide scale is held to the range", "portrait", {.xGravityScale = 4}, 0.4, 0, 0.4, 0, 320, 240},
        {"own clamps", "portrait", {.xGravityMin = -0.1, .xGravityMax = 0.2}, -0.3, 0, -0.1, 0, 128, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestApp app;
        Posted out(*app);
        app->get<engine::DeviceOrientation>().set(c.device);
        auto control = VLAccelerometerControl::create(*app, c.options);
        control->activate();
        app->runtime().dispatchEvent(reading(c.rawX, c.rawY));
        ASSERT_EQ(out.all.size(), 1u);
        const Value& e = out.all[0];
        EXPECT_DOUBLE_EQ(e.get("xGravity").asNumber(), c.xGravity);
        EXPECT_DOUBLE_EQ(e.get("yGravity").asNumber(), c.yGravity);
        EXPECT_DOUBLE_EQ(e.get("x").asNumber(), c.x);
        EXPECT_DOUBLE_EQ(e.get("y").asNumber(), c.y);
        EXPECT_DOUBLE_EQ(control->xGravity(), c.xGravity);
        EXPECT_DOUBLE_EQ(*control->x(), c.x);
        EXPECT_DOUBLE_EQ(*control->y(), c.y);
    }
}

TEST_F(TiltControlFixture, TheEventIsACopyOfTheReadingWithTheDerivedFields) {
    auto control = VLAccelerometerControl::create(*t, {.xAcceleration = 2});
    control->activate();
    Value seenAfter;  // what a later listener of the reading gets
    (void)t->runtime().addEventListener("accelerometer", [&](const Value& e) {
        seenAfter = e;
        return false;
    });
    Value r = reading(0.1, 0, 0.05, 0.02);
    r.set("deltaTime", 0.05);
    send(r);
    ASSERT_EQ(posted.all.size(), 1u);
    const Value& e = posted.all[0];
    EXPECT_EQ(e.get("name").asString(), "accelerometerControl");
    EXPECT_DOUBLE_EQ(e.get("xGravity").asNumber(), 0.2);
    EXPECT_DOUBLE_EQ(e.get("xInstant").asNumber(), 0.1);
    EXPECT_DOUBLE_EQ(e.get("yInstant").asNumber(), -0.02);
    EXPECT_DOUBLE_EQ(e.get("xGravityTotal").asNumber(), 0.1);
    EXPECT_DOUBLE_EQ(e.get("yGravityTotal").asNumber(), -0.02);
    // The platform's other fields pass through.
    EXPECT_DOUBLE_EQ(e.get("zGravity").asNumber(), -0.9);
    EXPECT_DOUBLE_EQ(e.get("deltaTime").asNumber(), 0.05);
    EXPECT_EQ(e.get("isShake"), Value(false));
    // The reading itself is left as the platform sent it.
    EXPECT_EQ(seenAfter.get("name").asString(), "accelerometer");
    EXPECT_DOUBLE_EQ(seenAfter.get("xGravity").asNumber(), 0.1);
    EXPECT_TRUE(seenAfter.get("x").isNil());
    // The raw reading is kept after the axis choice, before any scaling.
    EXPECT_EQ(control->accelerometerXGravity(), 0.1);
    EXPECT_EQ(control->accelerometerXInstant(), 0.05);
    EXPECT_EQ(control->accelerometerYInstant(), 0.02);
}

TEST_F(TiltControlFixture, CalibrationMakesTheCurrentTiltLevelAndTheTotalsCountOn) {
    // Offsets given at creation are undone by the calibration that ends it.
    auto control = VLAccelerometerControl::create(*t, {.xGravityOffset = 0.3, .yInstantOffset = 1});
    EXPECT_EQ(control->options().xGravityOffset, 0);
    EXPECT_EQ(control->options().yInstantOffset, 0);
    EXPECT_FALSE(control->accelerometerXGravity());
    EXPECT_FALSE(control->xGravityTotal());
    EXPECT_EQ(control->xGravity(), 0);
    control->activate();

    send(reading(0.2, 0.1, 0.05));
    send(reading(0.2, 0.1, 0.05));
    EXPECT_DOUBLE_EQ(*control->xGravityTotal(), 0.1);
    EXPECT_DOUBLE_EQ(*control->x(), 160 + 0.2 * 320);
    control->calibrate();
    EXPECT_DOUBLE_EQ(control->options().xGravityOffset, -0.2);
    EXPECT_DOUBLE_EQ(control->options().yGravityOffset, -0.1);
    EXPECT_DOUBLE_EQ(control->options().xInstantOffset, -0.05);
    // The same reading is now the centre; a move from it steers from there.
    send(reading(0.2, 0.1, 0.05));
    EXPECT_DOUBLE_EQ(*control->x(), 160);
    EXPECT_DOUBLE_EQ(*control->y(), 240);
    EXPECT_DOUBLE_EQ(*control->xGravityTotal(), 0.1);
    send(reading(0.45, 0.1, 0.15));
    EXPECT_DOUBLE_EQ(control->xGravity(), 0.25);
    EXPECT_DOUBLE_EQ(*control->x(), 240);
    EXPECT_DOUBLE_EQ(*control->xGravityTotal(), 0.2);
}

TEST_F(TiltControlFixture, ListensOnlyWhileActiveAndKeepsItsStateAcrossAPause) {
    auto control = VLAccelerometerControl::create(*t);
    send(reading(0.25, 0));
    EXPECT_TRUE(posted.all.empty());  // inactive when made
    EXPECT_EQ(*control->x(), 160);
    control->activate();
    control->activate();  // once is enough: one event per reading
    send(reading(0.25, 0, 0.1));
    EXPECT_EQ(posted.all.size(), 1u);
    control->calibrate();
    control->deactivate();
    send(reading(-0.3, 0, 0.1));
    t->get<engine::DeviceOrientation>().set("portraitUpsideDown");
    t->runtime().advanceFrames(1);
    EXPECT_EQ(posted.all.size(), 1u);
    // Offsets, totals, the last values and the mapping stay as they were.
    EXPECT_EQ(control->options().xGravityOffset, -0.25);
    EXPECT_DOUBLE_EQ(*control->xGravityTotal(), 0.1);
    EXPECT_EQ(*control->x(), 240);
    EXPECT_EQ(control->xOrientation(), 1);
    control->activate();
    send(reading(0.35, 0));
    ASSERT_EQ(posted.all.size(), 2u);
    EXPECT_DOUBLE_EQ(control->xGravity(), 0.1);
    // initialize puts the position back to the centre.
    control->initialize();
    EXPECT_EQ(*control->x(), 160);
    EXPECT_EQ(*control->y(), 240);
}

TEST_F(TiltControlFixture, OrientationEventsRemapOnlyToOrientationsInTheList) {
    auto& device = t->get<engine::DeviceOrientation>();
    auto control = VLAccelerometerControl::create(*t);
    control->activate();
    const auto mapping = [&] {
        return control->horizontalAxis() + control->verticalAxis() + (control->xOrientation() > 0 ? "+" : "-") +
               (control->yOrientation() > 0 ? "+" : "-");
    };
    EXPECT_EQ(mapping(), "xy++");
    device.set("portraitUpsideDown");
    t->runtime().advanceFrames(1);
    EXPECT_EQ(mapping(), "xy--");
    device.set("landscapeLeft");  // not followed
    t->runtime().advanceFrames(1);
    EXPECT_EQ(mapping(), "xy--");
    control->setOrientation("sideways");
    EXPECT_EQ(mapping(), "xy--");
    control->setOrientation("portrait");
    EXPECT_EQ(mapping(), "xy++");

    // With the landscapes in the list they re-map the axes.
    auto wide = VLAccelerometerControl::create(
        *t, {.suportedOrientations = {"portrait", "landscapeLeft", "landscapeRight"}});
    wide->setOrientation("landscapeRight");
    EXPECT_EQ(wide->horizontalAxis(), "y");
    EXPECT_EQ(wide->verticalAxis(), "x");
    EXPECT_EQ(wide->xOrientation(), -1);
    EXPECT_EQ(wide->yOrientation(), -1);
}

TEST_F(TiltControlFixture, TheOrientationListIsCompletedAndMustNotBeEmpty) {
    // The device's orientation when it is in the list, else the list's first.
    t->get<engine::DeviceOrientation>().set("landscapeRight");
    auto one = VLAccelerometerControl::create(*t, {.suportedOrientations = {"landscapeLeft"}});
    EXPECT_EQ(one->options().suportedOrientations, (std::vector<std::string>{"landscapeLeft", "portraitUpsideDown"}));
    EXPECT_EQ(one->horizontalAxis(), "y");
    EXPECT_EQ(one->xOrientation(), 1);
    auto three = VLAccelerometerControl::create(
        *t, {.suportedOrientations = {"landscapeLeft", "portrait", "landscapeRight"}});
    EXPECT_EQ(three->options().suportedOrientations.size(), 3u);
    EXPECT_EQ(three->xOrientation(), -1);

    try {
        VLAccelerometerControl::create(*t, {.suportedOrientations = {}});
        FAIL() << "an empty list was accepted";
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "ERROR : GameControl : addAccelerometerControl - Suported orientations is empty!");
    }
}

TEST_F(TiltControlFixture, RangesDefaultToTheScreenAndTheRateIsSetOnTheDevice) {
    // A 3:4 screen shows 20 units beside the content on each side.
    t->get<engine::Display>().setLetterbox(engine::Letterbox::fit(360, 480));
    auto control = VLAccelerometerControl::create(*t, {.yMax = 400, .frequency = 20});
    EXPECT_EQ(control->xMin(), -20);
    EXPECT_EQ(control->xMax(), 340);
    EXPECT_EQ(control->yMin(), 0);
    EXPECT_EQ(control->yMax(), 400);
    EXPECT_EQ(*control->x(), 160);
    EXPECT_EQ(*control->y(), 200);
    EXPECT_EQ(t->get<engine::Accelerometer>().frequency(), 20);

    // The module's `new` is the same creation.
    auto module = vl::objectOf<vl::AccelerometerControlModule>(t->modules().load(vl::modules::VLAccelerometerControl).value);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->create({.xMin = 0, .xMax = 100})->x(), 50);
}

TEST_F(TiltControlFixture, TheDesktopKeyTiltSteersTheRunsControlFullyAtOnceAndLetsGoAtOnce) {
    // The run's control: gain 1.5, 20 readings a second. Full steering is a control gravity of
    // a third (three times it is the hero's full speed), the clamp is a half.
    auto& acc = t->get<engine::Accelerometer>();
    acc.start();
    auto control = VLAccelerometerControl::create(*t, {.xAcceleration = 1.5, .yAcceleration = 1.5, .frequency = 20});
    control->activate();
    const auto next = [&](std::size_t n) {
        std::vector<double> gravities;
        const std::size_t from = posted.all.size();
        for (int guard = 0; posted.all.size() < from + n && guard < 1000; ++guard) t->runtime().advanceFrames(1);
        for (std::size_t i = from; i < posted.all.size(); ++i) gravities.push_back(posted.all[i].get("xGravity").asNumber());
        return gravities;
    };
    const auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "reading " << i;
    };
    acc.setTiltTarget(engine::Accelerometer::kKeyTilt);  // a right key held
    near(next(3), {0.3, 0.5, 0.5});
    acc.setTiltTarget(0);  // let go: off the clamp at once, level next
    near(next(2), {0.3, 0});
    acc.setTiltTarget(-engine::Accelerometer::kKeyTilt);
    near(next(2), {-0.3, -0.5});
    acc.setTiltTarget(engine::Accelerometer::kKeyTilt);  // straight over to the other side
    near(next(4), {-0.3, 0, 0.3, 0.5});
}

}  // namespace
