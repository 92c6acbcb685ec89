// The widget button in a real window under an X server of the test's own: a mouse click on it
// (xdotool's, through SDL and the desktop input) fires its release callback once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/display/Display.hpp"
#include "engine/widget/Button.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

TEST(WidgetWindow, AMouseClickOnAButtonFiresItsReleaseOnce) {
    auto x = testing_support::XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested";
    for (const char* tool : {"xdotool", "timeout"}) ASSERT_TRUE(testing_support::onPath(tool)) << tool << " is missing";
    ::setenv("DISPLAY", x->display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    testing_support::TestApp t({}, testing_support::AppMode::Windowed);
    int presses = 0, releases = 0;
    bool clicked = false;
    engine::DriverOptions options;
    options.title = "ButtonWindowTest";
    options.frames = 1800;  // the loop's own bound: 30 s of real time at most
    options.suspendOnFocusLoss = false;
    options.start = [&] {
        auto button = engine::widget::Button::create(
            *t, {.x = 160, .y = 240, .width = 200, .height = 80, .label = "CLICK", .shape = "roundedRect",
                 .onPress = [&](const engine::widget::ButtonEvent&) { ++presses; },
                 .onRelease = [&](const engine::widget::ButtonEvent&) { ++releases; }});
        t->get<engine::Display>().stage()->insert(button);
        return true;
    };
    std::uint64_t clickFrame = 0;
    options.afterFrame = [&](std::uint64_t frame) {
        if (!clicked && frame == 30) {
            // The 480 x 720 window shows the content at 1.5 pixels a unit: (160, 240) is (240, 360).
            const std::string command = "DISPLAY=" + x->display +
                                        " timeout 20 xdotool search --sync --onlyvisible --name '^ButtonWindowTest$' "
                                        "mousemove --window %1 240 360 click 1";
            ASSERT_EQ(std::system(command.c_str()), 0);
            clicked = true;
            clickFrame = frame;
        }
        // A second of frames after the click lets SDL hand over both mouse events.
        if (clicked && frame > clickFrame + 60) engine::requestExit(*t);
    };
    EXPECT_EQ(engine::runWindow(*t, options), 0);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

}  // namespace
