// The debug strip: nothing without --debug, its figures (frame times from the clock or the
// driver, texture memory after a real draw), its three-tap toggle and its keys.
#include <gtest/gtest.h>

#include <string>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/render/Picture.hpp"
#include "engine/render/RenderStats.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLDebug.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace {

using vl::Value;

TEST(VLDebug, FrameAndTextureFigures) {
    // With the last argument true each time becomes a rate with its fraction cut off: 1000 / 16 =
    // 62.5 shows as 62, 1000 / 40 as 25 and 1000 / 16.7 = 59.9 as 59.
    EXPECT_EQ(vl::debugFrameText(16, 40, 16.7, true), "62/25/59 fps");
    // As milliseconds the fraction is cut as well, 16.7 to 16, and a single digit is padded to two
    // places, 5 to 05.
    EXPECT_EQ(vl::debugFrameText(16.7, 5, 100, false), "16/05/100 ms");
    // The figure is in millions of bytes and rounded up to hundredths: 1.234567 gives 1.24, where
    // rounding to the nearest would give 1.23.
    EXPECT_DOUBLE_EQ(vl::debugTextureMegabytes(1234567), 1.24);
    EXPECT_DOUBLE_EQ(vl::debugTextureMegabytes(0), 0);
    // The colour depends on the frame time against the target rate. A frame of 1000 / 60 ms is on
    // target at 60 and mostly green, and one of a whole second is mostly red.
    const engine::Color green = vl::debugSquareColor(1000.0 / 60, 60);
    EXPECT_GT(green.g, 0.8);
    EXPECT_LT(green.r, 0.2);
    const engine::Color red = vl::debugSquareColor(1000, 60);
    EXPECT_GT(red.r, 0.8);
    EXPECT_LT(red.g, 0.2);
}

TEST(VLDebug, DoesNothingWithoutDebug) {
    testing_support::TestApp t;
    Value m = t->modules().load(vl::modules::VLDebug).value;
    // The call is accepted but has no effect while the debug flag is off: no strip is built and
    // nothing is added to the stage, so callers need not test the flag themselves.
    m.get("setEnabled")(true);
    auto& debug = t->get<vl::DebugModule>();
    EXPECT_FALSE(debug.isEnabled());
    EXPECT_FALSE(debug.currentDisplayLine());
    EXPECT_EQ(t->get<engine::Display>().stage()->numChildren(), 0u);
}

struct DebugOn : ::testing::Test {
    testing_support::TestApp t;
    vl::DebugModule* debug = nullptr;
    DebugOn() {
        // The flag is set before the module is first fetched, so the module finds it on however
        // early it looks.
        vl::configVL(*t).debug = true;
        debug = &t->get<vl::DebugModule>();
    }
};

TEST_F(DebugOn, AFirstDisableBuildsTheStripHidden) {
    // Even a disable builds the strip when there is none yet, so currentDisplayLine() is not null
    // afterwards and only the visibility tells the state.
    debug->setEnabled(false);
    ASSERT_TRUE(debug->currentDisplayLine());
    EXPECT_FALSE(debug->currentDisplayLine()->isVisible());
    // No frame has run and nothing has been drawn, so this is the text the strip is built with,
    // not a measurement.
    EXPECT_EQ(debug->textureText()->text(), "T: 150.50 MiB");
}

TEST_F(DebugOn, ShowsTheClocksFramesAndTheRenderersTextures) {
    auto image = engine::Rect::create(10, 10);
    t->get<engine::Display>().stage()->insert(image);
    // The figures appear after the first frame. Later changes are given five frames each, a whole
    // updateInterval, so that a refresh is sure to fall among them.
    debug->showFPS(Value::record({{"updateInterval", 5}}));
    t->runtime().advanceFrames(1);
    EXPECT_EQ(debug->frameText()->text(), "60/60/60 fps");
    // A picture drawn: the renderer's texture bytes (the strip's text lines) are shown.
    engine::PictureRenderer pictures(*t);
    // Drawing needs a working renderer. The assertion ends the test here, with the renderer's own
    // message, if there is none.
    ASSERT_TRUE(pictures.ok()) << pictures.error();
    pictures.draw();
    // draw() leaves its figures in the FrameReport, which is also where the strip reads them from.
    const std::size_t bytes = t->get<engine::FrameReport>().textureBytes;
    EXPECT_GT(bytes, 0u);
    t->runtime().advanceFrames(5);
    char expected[64];
    std::snprintf(expected, sizeof expected, "T: %.02f MiB", vl::debugTextureMegabytes(bytes));
    EXPECT_EQ(debug->textureText()->text(), expected);
    // The amount of memory differs from run to run, so only the label in front is compared.
    EXPECT_EQ(debug->memoryText()->text().rfind("L: ", 0), 0u);
    // The driver's measured loop wins over the clock's step.
    t->get<engine::FrameReport>().realFrameMs = 40;
    // The report now claims 40 ms per frame, and 1000 / 40 = 25. The clock still steps at its own
    // rate, so a "25/" can only have come from the report.
    t->runtime().advanceFrames(5);
    EXPECT_EQ(debug->frameText()->text().substr(0, 3), "25/");
    // The strip stays on top of what came later.
    t->get<engine::Display>().stage()->insert(engine::Rect::create(5, 5));
    // The new rectangle lies above the strip until the strip's next refresh brings it back to the
    // end of the children, which is the top.
    t->runtime().advanceFrames(5);
    EXPECT_EQ(t->get<engine::Display>().stage()->children().back(), debug->currentDisplayLine());
}

TEST_F(DebugOn, ThreeQuickTapsToggleTheStrip) {
    debug->setEnabled(true);
    auto& touches = t->get<engine::TouchInput>();
    // Each tap is a whole touch in one frame near the top left corner, so three in a row take
    // three frames, about 50 ms.
    auto tap = [&] {
        touches.queue(engine::TouchPhase::Began, 1, 2, 2);
        touches.queue(engine::TouchPhase::Ended, 1, 2, 2);
        t->runtime().advanceFrames(1);
    };
    auto strip = debug->currentDisplayLine();
    tap(), tap(), tap();
    EXPECT_FALSE(strip->isVisible());
    tap(), tap(), tap();
    EXPECT_TRUE(strip->isVisible());
    tap(), tap();
    // Two taps are waiting for a third when two seconds pass. The tap after the pause does not
    // complete the series, so the strip stays visible.
    t->runtime().advanceTime(2000);
    tap();
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(DebugOn, MappedKeysSwitchTheDrawModeAndAreConsumed) {
    // The mapping given adds to those already there: "n" is not named here and still switches to
    // Hybrid below.
    debug->addDebugToggles(Value::record({{"wireframe", "volumeUp"}}));
    auto press = [&](const char* key, const char* phase) {
        // The result of dispatchEvent tells whether a listener took the event, which is how the
        // test sees a key being consumed.
        return t->runtime().dispatchEvent(Value::record({{"name", "key"}, {"keyName", key}, {"phase", phase}}));
    };
    EXPECT_FALSE(press("volumeUp", "down"));  // a press goes on
    EXPECT_TRUE(press("volumeUp", "up"));     // the release is taken
    EXPECT_EQ(debug->drawMode(), vl::DebugDrawMode::Wireframe);
    EXPECT_EQ(t->get<engine::Display>().drawMode(), engine::DrawMode::Wireframe);
    // A second release of the same key leads back to Default, so one key both sets and clears its
    // mode.
    EXPECT_TRUE(press("volumeUp", "up"));
    EXPECT_EQ(debug->drawMode(), vl::DebugDrawMode::Default);
    EXPECT_EQ(t->get<engine::Display>().drawMode(), engine::DrawMode::Normal);
    EXPECT_TRUE(press("n", "up"));
    EXPECT_EQ(debug->drawMode(), vl::DebugDrawMode::Hybrid);
    EXPECT_EQ(t->get<engine::Display>().drawMode(), engine::DrawMode::Hybrid);
    EXPECT_FALSE(press("x", "up"));  // not mapped: left to others
    // Disabling stops the module from taking keys but does not reset the mode: Hybrid stays as it
    // was.
    debug->setEnabled(false);
    EXPECT_FALSE(press("n", "up"));
    EXPECT_EQ(debug->drawMode(), vl::DebugDrawMode::Hybrid);
}

}  // namespace

namespace {

TEST_F(DebugOn, TheFakeNavigationBarShortensTheScreenAndComesBack) {
    int resizes = 0;
    (void)t->runtime().addEventListener("resize", [&](const Value&) { return ++resizes, false; });
    // The function loaded here and the fixture's debug pointer work on the same state, as the
    // check of fakeNavigationBarActive() shows.
    Value m = t->modules().load(vl::modules::VLDebug).value;
    EXPECT_EQ(vl::screenGeometry(*t).screenHeight, 480);
    m.get("toggleFakeNavigationBar")();
    EXPECT_EQ(resizes, 1);
    // The bar is 30 units high, so the usable height goes from 480 to 450. The typed geometry and
    // the screenBottom global have to change together, and each toggle sends one resize.
    EXPECT_EQ(vl::screenGeometry(*t).screenHeight, 450);
    EXPECT_EQ(t->globals().get("screenBottom").asNumber(), 450);
    ASSERT_TRUE(debug->fakeNavigationBarActive());
    // The handle is kept so that the object can still be asked after the second toggle has taken
    // it off the stage.
    auto bar = t->get<engine::Display>().stage()->children().back();
    EXPECT_EQ(bar->width(), 320);
    EXPECT_EQ(bar->height(), 30);
    // With its lower edge at 480 and a height of 30, the bar covers exactly the strip from 450 to
    // 480 that the screen has given up.
    EXPECT_EQ(bar->contentBounds().yMax, 480);
    m.get("toggleFakeNavigationBar")();
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(vl::screenGeometry(*t).screenHeight, 480);
    EXPECT_TRUE(bar->isRemoved());
}

TEST(VLLeakDetector, ReportsWhatIsStillHeldUntilStopped) {
    testing_support::TestApp t;
    t->console().capture();
    Value m = t->modules().load(vl::modules::VLLeakDetector).value;
    Value d = m.get("new")();
    auto kept = engine::Rect::create(1, 1);
    auto dropped = engine::Rect::create(1, 1);
    Value record = Value::table();
    // Tracking must not keep an object alive, or the detector would itself cause what it reports.
    // The test relies on this when it lets go of dropped and record.
    d.get("track")(d, Value(kept));
    d.get("track")(d, Value(dropped));
    d.get("track")(d, record);
    int printed = 0;
    // The replacement print is called once for each object still alive. The start, count and end
    // lines go to the console instead, where the capture finds them.
    Value print = vl::Function([&](const vl::Args&) { return ++printed, Value(); });
    d.get("start")(d, Value::record({{"delay", 500}, {"print", print}}));
    d.get("start")(d, Value::record({{"delay", 100}}));  // started: one stream only
    t->runtime().advanceTime(500);
    // The first report comes after one full delay and finds kept, dropped and record, hence 3. Had
    // the second start taken effect, its delay of 100 ms would have brought reports earlier.
    EXPECT_EQ(printed, 3);
    dropped.reset();
    // The test's last handle to the table goes here. Only kept is left, so the next report adds
    // one call and the count goes from 3 to 4.
    record = Value();
    t->runtime().advanceTime(500);
    EXPECT_EQ(printed, 4);
    auto lines = t->console().take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("= VLLeakDetector START = : \t", 0), 0u);
    EXPECT_EQ(lines.back().rfind("= VLLeakDetector  END  = : \t", 0), 0u);
    // The end line closes a report and the count stands just before it, so these last two lines
    // belong to the second report.
    EXPECT_EQ(lines[lines.size() - 2], "tracked objects:\t1");
    d.get("stop")(d);
    t->runtime().advanceTime(2000);
    EXPECT_EQ(printed, 4);
    // Starting again needs no new track calls: kept is still on the list after stop(). Without a
    // delay given, 500 ms bring exactly one report.
    d.get("start")(d, Value::record({{"print", print}}));
    t->runtime().advanceTime(500);
    EXPECT_EQ(printed, 5);
}

}  // namespace
