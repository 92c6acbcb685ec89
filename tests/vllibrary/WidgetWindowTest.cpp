// The controls in a real window under an X server of the test's own, driven by xdotool's mouse
// through SDL and the desktop input: a click on a widget button fires its release once, a list
// scrolls by a mouse drag and by the wheel, and a text field takes what is typed on the keyboard
// (SDL text input in the native field) until Return submits it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/widget/Button.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLScrollList.hpp"
#include "vllibrary/VLTextField/VLTextField.hpp"

namespace {

// A window titled `title` on an X server of the test's own; `start` builds the stage, and
// `afterFrame` drives it (through `xdotool(...)`, which names the window). Skips without Xvfb.
struct Window {
    std::optional<testing_support::XServer> x = testing_support::XServer::start();
    std::string title;
    explicit Window(std::string name) : title(std::move(name)) {
        if (!x) return;
        ::setenv("DISPLAY", x->display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    // Runs xdotool's commands on the window (%1); the 480 x 720 window shows the content at
    // 1.5 pixels a unit.
    void xdotool(const std::string& commands) const {
        const std::string command = "DISPLAY=" + x->display + " timeout 20 xdotool search --sync --onlyvisible --name '^" +
                                    title + "$' " + commands;
        ASSERT_EQ(std::system(command.c_str()), 0) << commands;
    }
    int run(engine::App& app, std::function<bool()> start, std::function<void(std::uint64_t)> afterFrame) const {
        engine::DriverOptions options;
        options.title = title;
        options.frames = 1800;  // the loop's own bound: 30 s of real time at most
        options.suspendOnFocusLoss = false;
        options.start = std::move(start);
        options.afterFrame = std::move(afterFrame);
        return engine::runWindow(app, options);
    }
};

#define SKIP_WITHOUT_X(window)                                                                                        \
    if (!(window).x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested"; \
    for (const char* tool : {"xdotool", "timeout"}) ASSERT_TRUE(testing_support::onPath(tool)) << tool << " is missing"

TEST(WidgetWindow, AMouseClickOnAButtonFiresItsReleaseOnce) {
    Window window("ButtonWindowTest");
    SKIP_WITHOUT_X(window);
    testing_support::TestApp t({}, testing_support::AppMode::Windowed);
    int presses = 0, releases = 0;
    bool clicked = false;
    std::uint64_t clickFrame = 0;
    const int status = window.run(
        *t,
        [&] {
            auto button = engine::widget::Button::create(
                *t, {.x = 160, .y = 240, .width = 200, .height = 80, .label = "CLICK", .shape = "roundedRect",
                     .onPress = [&](const engine::widget::ButtonEvent&) { ++presses; },
                     .onRelease = [&](const engine::widget::ButtonEvent&) { ++releases; }});
            t->get<engine::Display>().stage()->insert(button);
            return true;
        },
        [&](std::uint64_t frame) {
            if (!clicked && frame == 30) {
                window.xdotool("mousemove --window %1 240 360 click 1");  // (160, 240)
                clicked = true;
                clickFrame = frame;
            }
            // A second of frames after the click lets SDL hand over both mouse events.
            if (clicked && frame > clickFrame + 60) engine::requestExit(*t);
        });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST(WidgetWindow, AListScrollsByAMouseDragAndByTheWheel) {
    Window window("ScrollListWindowTest");
    SKIP_WITHOUT_X(window);
    testing_support::TestApp t({}, testing_support::AppMode::Windowed);
    std::shared_ptr<vl::ScrollList> list;
    double start = 0, dragged = 0, rested = 0, wheeled = 0;
    const int status = window.run(
        *t,
        [&] {
            // A column of 20 rows, 60 high, scrolling freely between y 40 and 440.
            list = vl::ScrollList::create(
                *t,
                {.numItems = 20,
                 .itemCallback = [](double index, double) -> engine::DisplayObjectPtr {
                     auto row = engine::RoundedRect::create(240, 52, 10);
                     const double shade = static_cast<int>(index) % 2 ? 0.35 : 0.55;
                     row->setFillColor(shade, 0.6, 0.9);
                     return row;
                 },
                 .centerX = 160, .centerY = 70, .disableFocus = true, .disableLazy = true, .topBorder = 40,
                 .bottomBorder = 440, .yOffset = 8},
                vl::ScrollAxis::Vertical);
            t->get<engine::Display>().stage()->insert(list);
            start = list->itemsGroup()->y();
            return true;
        },
        [&](std::uint64_t frame) {
            const double y = list->itemsGroup()->y();
            if (frame == 30) {
                // Press at (160, 300), drag up 120 units in steps, hold, then let go.
                window.xdotool("mousemove --window %1 240 450 mousedown 1 mousemove --window %1 240 420 "
                               "mousemove --window %1 240 390 mousemove --window %1 240 360 mousemove --window %1 240 330 "
                               "sleep 0.7 mouseup 1");
            }
            if (frame == 120) {
                dragged = y;
                rested = y;
                // The drag flung the rows to their last; two notches away from the user pull them back down.
                window.xdotool("mousemove --window %1 240 450 click --repeat 2 4");
            }
            if (frame == 180) {
                wheeled = y;
                engine::requestExit(*t);
            }
        });
    EXPECT_EQ(status, 0);
    EXPECT_LE(dragged, start - 100) << "the drag moved the rows up with the mouse";
    EXPECT_DOUBLE_EQ(wheeled, rested + 2 * 40) << "each notch moved them 40 units";
}

TEST(WidgetWindow, ATextFieldTakesWhatIsTyped) {
    Window window("TextFieldWindowTest");
    SKIP_WITHOUT_X(window);
    testing_support::TestApp t({}, testing_support::AppMode::Windowed);
    std::shared_ptr<vl::VLTextField> field;
    std::vector<std::string> edits, submits;
    bool typed = false;
    std::uint64_t typedFrame = 0;
    const int status = window.run(
        *t,
        [&] {
            field = vl::VLTextField::create(*t, {.x = 160, .y = 200, .group = t->get<engine::Display>().stage(), .width = 220,
                                                 .size = 20, .color = {0.1, 0.2, 0.4, 1}, .backgroundColor = {1, 1, 1, 1},
                                                 .callback = [&](const std::string& text) { edits.push_back(text); },
                                                 .onSubmitCallback = [&](const std::shared_ptr<vl::VLTextField>&,
                                                                         const std::string& text) { submits.push_back(text); }});
            field->gameObject_start();
            return true;
        },
        [&](std::uint64_t frame) {
            if (frame == 30) window.xdotool("mousemove --window %1 240 300 click 1");  // (160, 200): the field
            if (frame == 60 && field->nativeTextField() && !typed) {
                window.xdotool("type --delay 40 'Nimbo 7'");
                typed = true;
                typedFrame = frame;
            }
            if (typed && frame == typedFrame + 60) window.xdotool("key Return");
            if (typed && frame > typedFrame + 120) engine::requestExit(*t);
        });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(typed) << "the click opened the native field";
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), "Nimbo 7");
    EXPECT_EQ(submits, (std::vector<std::string>{"Nimbo 7"}));
    EXPECT_EQ(field->text(), "Nimbo 7");
    EXPECT_FALSE(field->isEditing());
}

}  // namespace
