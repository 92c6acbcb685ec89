// The power bar: its path from the background and the insets, its values, and its runs of legs
// on the virtual clock with their "powerBar" events; and the images it is drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/display/Shapes.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPowerBar.hpp"
#include "vllibrary/VLStyle.hpp"

namespace {

using vl::ImageParams;
using vl::PowerBarOptions;
using vl::Value;
using vl::VLPowerBar;

constexpr double kFrame = engine::Runtime::kFrameMs;

// An image params record that builds a rectangle of that size at (x, y).
ImageParams box(double width, double height, double x = 0, double y = 0) {
    return {.builder = [=] {
        auto r = engine::Rect::create(width, height);
        r->setPosition(x, y);
        return engine::DisplayObjectPtr(r);
    }};
}

// A bar 20 x 100 with a 10 x 10 marker, the options' other keys as given.
PowerBarOptions bar(PowerBarOptions options = {}) {
    if (!options.backgroundImage.builder) options.backgroundImage = box(20, 100);
    options.markerImage = box(10, 10);
    return options;
}

struct Phase {
    std::string phase;
    double time, value;
};

struct PowerBarFixture : ::testing::Test {
    testing_support::TestApp t;
    std::vector<Phase> phases;
    PowerBarFixture() {
        (void)t->runtime().addEventListener(std::string(vl::kPowerBarEvent), [this](const Value& e) {
            EXPECT_TRUE(e.get("target").asObjectOf<VLPowerBar>());
            phases.push_back({e.get("phase").asString(), t->runtime().now(), e.get("value").asNumber()});
            return false;
        });
    }
    // Frames until the clock reaches `ms`.
    void runTo(double ms) {
        while (t->runtime().now() < ms - 1e-6) t->runtime().advanceFrames(1);
    }
    std::string names() const {
        std::string out;
        for (const Phase& p : phases) out += (out.empty() ? "" : " ") + p.phase;
        return out;
    }
};

TEST_F(PowerBarFixture, ThePathRunsBetweenTheBackgroundsEdgesPulledInByTheInsets) {
    struct Case {
        const char* what;
        PowerBarOptions options;
        double initialX, initialY, finalX, finalY;
    };
    const std::vector<Case> cases = {
        {"down the centre line, top to bottom", bar(), 0, -50, 0, 50},
        {"the HUD's insets", bar({.markerInsetTop = 5, .markerInsetBottom = 20}), 0, -45, 0, 30},
        {"across, left to right", bar({.orientation = {.x = 1, .y = 0}}), -10, 0, 10, 0},
        {"backwards on both axes", bar({.markerInsetLeft = 2, .markerInsetTop = 3, .markerInsetRight = 4,
                                        .markerInsetBottom = 5, .orientation = {.x = -1, .y = -1}}),
         12, 53, -14, -55},
        {"on neither axis only the insets", bar({.markerInsetLeft = 2, .markerInsetTop = 3, .markerInsetRight = 4,
                                                 .markerInsetBottom = 5, .orientation = {.x = 0, .y = 0}}),
         2, 3, -4, -5},
        {"from where the background stands", bar({.backgroundImage = box(20, 100, 5, 7)}), 5, -43, 5, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = VLPowerBar::create(*t, c.options);
        EXPECT_DOUBLE_EQ(b->initialX(), c.initialX);
        EXPECT_DOUBLE_EQ(b->initialY(), c.initialY);
        EXPECT_DOUBLE_EQ(b->finalX(), c.finalX);
        EXPECT_DOUBLE_EQ(b->finalY(), c.finalY);
        // The background first, the marker above it on the start point.
        ASSERT_EQ(b->numChildren(), 2u);
        EXPECT_EQ(b->child(0), b->background());
        EXPECT_EQ(b->child(1), b->marker());
        EXPECT_DOUBLE_EQ(b->marker()->x(), c.initialX);
        EXPECT_DOUBLE_EQ(b->marker()->y(), c.initialY);
        EXPECT_DOUBLE_EQ(b->getValue(), 0);
    }
}

TEST_F(PowerBarFixture, ValuesPlaceTheMarkerAlongThePathAndReadBack) {
    auto b = VLPowerBar::create(*t, bar());
    struct Case {
        double value, markerY, readBack;
    };
    for (const Case& c : std::vector<Case>{{0, -50, 0}, {25, -25, 25}, {50, 0, 50}, {100, 50, 100}, {12.5, -37.5, 12.5}}) {
        SCOPED_TRACE(c.value);
        b->setValue(c.value);
        EXPECT_DOUBLE_EQ(b->marker()->x(), 0);
        EXPECT_DOUBLE_EQ(b->marker()->y(), c.markerY);
        EXPECT_DOUBLE_EQ(b->getValue(), c.readBack);
    }
    // Not clamped: past either end the marker lies on the path's extension.
    b->setValue(150);
    EXPECT_DOUBLE_EQ(b->marker()->y(), 100);
    b->setValue(-20);
    EXPECT_DOUBLE_EQ(b->marker()->y(), -70);
    b->reset();
    EXPECT_DOUBLE_EQ(b->marker()->y(), -50);
    EXPECT_TRUE(phases.empty());  // placing posts nothing

    // A path without length has only its start: its value is 0, not a division by zero.
    auto flat = VLPowerBar::create(*t, bar({.orientation = {.x = 0, .y = 0}}));
    flat->setValue(70);
    EXPECT_EQ(flat->getValue(), 0);
}

TEST_F(PowerBarFixture, AFreeRunMakesItsLegsAtItsSpeedAndThenStops) {
    auto b = VLPowerBar::create(*t, bar());
    b->start();
    // "start" right after the first leg began.
    ASSERT_EQ(names(), "start");
    EXPECT_EQ(phases[0].time, 0);
    // 100 units at 0.25 a ms: legs of 400 ms, down, up, down ... (each next leg starts stepping
    // in the frame after the last one arrived).
    std::vector<std::pair<double, double>> arrivals;  // time, end reached
    double lastY = b->marker()->y();
    while (phases.size() < 2 && t->runtime().now() < 10000) {
        t->runtime().advanceFrames(1);
        const double y = b->marker()->y();
        if ((y == 50 || y == -50) && y != lastY) arrivals.emplace_back(t->runtime().now(), y);
        lastY = y;
        if (std::fabs(t->runtime().now() - 200) < kFrame / 2) {
            EXPECT_NEAR(y, 0, 1.0);  // half way down
        }
    }
    ASSERT_EQ(arrivals.size(), 10u);
    double from = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        SCOPED_TRACE("leg " + std::to_string(i + 1));
        EXPECT_EQ(arrivals[i].second, i % 2 == 0 ? 50 : -50);
        EXPECT_GE(arrivals[i].first - from, 400 - 1e-6);
        EXPECT_LE(arrivals[i].first - from, 400 + 2 * kFrame + 1e-6);
        from = arrivals[i].first;
    }
    // "stop" at the end of the tenth, back at the start.
    ASSERT_EQ(names(), "start stop");
    EXPECT_EQ(phases[1].time, arrivals.back().first);
    EXPECT_DOUBLE_EQ(phases[1].value, 0);
    runTo(t->runtime().now() + 1000);
    EXPECT_DOUBLE_EQ(b->marker()->y(), -50);
}

TEST_F(PowerBarFixture, RunsThatEndAtAValue) {
    struct Case {
        const char* what;
        std::function<void(VLPowerBar&)> run;
        std::string phases;
        double stopAt, value;  // when "stop" is posted at the earliest, ms, and the value then
        int legs;              // each may start a frame or two after the one before arrived
    };
    const std::vector<Case> cases = {
        {"straight to 30", [](VLPowerBar& b) { b.startWithValue(30); }, "start stop", 120, 30, 1},
        {"two legs, then to 30", [](VLPowerBar& b) { b.startWithValue(30, 2); }, "start stop", 920, 30, 3},
        {"already at the final count: stops where it is", [](VLPowerBar& b) { b.start(10); }, "stop start", 0, 0, 0},
        {"the final count without a value", [](VLPowerBar& b) { b.start(8); }, "start stop", 800, 0, 2},
        {"a leg from the middle takes half as long",
         [](VLPowerBar& b) {
             b.setValue(50);
             b.start(9, 100);  // to the end, then stays there
         },
         "start stop", 200, 100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        phases.clear();
        const double t0 = t->runtime().now();
        auto b = VLPowerBar::create(*t, bar());
        c.run(*b);
        runTo(t0 + 2000);
        EXPECT_EQ(names(), c.phases);
        const Phase& stop = c.phases.rfind("stop", 0) == 0 ? phases.front() : phases.back();
        EXPECT_GE(stop.time - t0, c.stopAt - 1e-6);
        EXPECT_LE(stop.time - t0, c.stopAt + 2 * kFrame * c.legs + 1e-6);
        EXPECT_NEAR(stop.value, c.value, 1e-9);
        EXPECT_NEAR(b->getValue(), c.value, 1e-9);
    }
}

TEST_F(PowerBarFixture, PauseFreezesTheMarkerAndStopEndsTheRunWhereItIs) {
    auto b = VLPowerBar::create(*t, bar({.speed = 0.5, .animationTimes = 2}));  // 200 ms legs
    b->start();
    runTo(100);
    b->pause();
    const double y = b->marker()->y();
    runTo(1000);
    EXPECT_DOUBLE_EQ(b->marker()->y(), y);
    b->resume();
    runTo(1000 + 300 + 20);  // the rest of the first leg and the whole second
    EXPECT_EQ(names(), "start pause resume stop");
    EXPECT_NEAR(phases[1].value, phases[2].value, 1e-9);
    EXPECT_NEAR(phases[1].value, 50, 10);
    EXPECT_NEAR(phases[3].time, 1300, 20);

    phases.clear();
    b->start();
    runTo(t->runtime().now() + 100);
    b->stop();
    const double at = b->marker()->y();
    runTo(t->runtime().now() + 1000);
    EXPECT_EQ(names(), "start stop");
    EXPECT_DOUBLE_EQ(b->marker()->y(), at);
    EXPECT_GT(b->getValue(), 0);
    EXPECT_LT(b->getValue(), 100);
}

TEST_F(PowerBarFixture, ImagesComeFromSheetsFilesOrBuilders) {
    testing_support::TempDir dir;
    ASSERT_TRUE(testing_support::writePng(dir.file("sheet.png"), 64, 32));
    ASSERT_TRUE(testing_support::writePng(dir.file("bar.png"), 8, 40));
    engine::ImageSheetOptions frames;
    frames.frames = {{0, 0, 16, 32}, {16, 0, 48, 32}};
    auto sheet = engine::ImageSheet::create(*t, dir.file("sheet.png"), frames);
    ASSERT_TRUE(sheet);
    const Value info = Value::record({{"frameIndex", Value::record({{"progressbar", 2}, {"progressbar_you", 1}})}});

    auto frame = vl::VLStyle::newImage(*t, {.imageSheet = sheet, .sheetInfo = info, .name = "progressbar",
                                            .color = engine::Color{1, 0, 0, 1}, .rotation = 90});
    auto image = std::dynamic_pointer_cast<engine::Image>(frame);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frameNumber(), 2u);
    EXPECT_EQ(image->width(), 48);
    EXPECT_EQ(image->rotation(), 90);
    EXPECT_EQ(std::get<engine::Color>(image->fill()), (engine::Color{1, 0, 0, 1}));
    try {
        vl::VLStyle::newImage(*t, {.imageSheet = sheet, .sheetInfo = info, .name = "nothing"});
        FAIL() << "a missing frame was accepted";
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "ERROR : VLStyle : newImage - cant find image nothing");
    }
    auto file = vl::VLStyle::newImage(*t, {.name = dir.file("bar.png"), .width = 10, .height = 60});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->width(), 10);
    EXPECT_EQ(file->height(), 60);
    EXPECT_EQ(vl::VLStyle::newImage(*t, {.name = dir.file("none.png")}), nullptr);

    // The bar from the sheet, as the HUD makes it; one it cannot draw is refused plainly.
    auto hud = VLPowerBar::create(*t, {.backgroundImage = {.imageSheet = sheet, .sheetInfo = info, .name = "progressbar"},
                                       .markerImage = {.imageSheet = sheet, .sheetInfo = info, .name = "progressbar_you"},
                                       .markerInsetTop = 5,
                                       .markerInsetBottom = 20});
    EXPECT_DOUBLE_EQ(hud->initialY(), -11);
    EXPECT_DOUBLE_EQ(hud->finalY(), -4);
    try {
        VLPowerBar::create(*t, {.backgroundImage = box(10, 10), .markerImage = {.name = dir.file("none.png")}});
        FAIL() << "a bar without a marker was made";
    } catch (const vl::Error& e) {
        EXPECT_STREQ(e.what(), "ERROR : VLPowerBar : new - markerImage could not be made");
    }

    auto module = vl::objectOf<vl::PowerBarModule>(t->modules().load(vl::modules::VLPowerBar).value);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->typeName(), "VLPowerBar");
    EXPECT_EQ(module->create(bar())->finalY(), 50);
}

}  // namespace
