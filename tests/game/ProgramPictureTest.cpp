// The built skyhopper program: its headless screenshot, and its real window under Xvfb (an X
// server this test starts itself), clicked and keyed with xdotool and read back with
// ImageMagick's import. The window test is skipped, saying why, only where no X server can be
// started.
//
// These tests wait for other processes (the X server, the program's window, its exit); every
// wait is bounded by the tool doing it (Xvfb's -displayfd, xdotool --sync, timeout), and the
// read-back of the resized window by a number of attempts.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/render/Picture.hpp"
#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using testing_support::Child;
using testing_support::onPath;
using testing_support::programPath;
using testing_support::TempDir;
using testing_support::XServer;

std::pair<std::string, int> run(const std::string& command) { return testing_support::runCommand(command); }

TEST(ProgramPicture, HeadlessScreenshotAtAFrameAndNoneWhenTheRunEndsBefore) {
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    auto p = Child::start({programPath(), "--headless", "--frames", "6", "--at-frame", "3", "--screenshot", shot,
                           "--data-dir", dir.file("data")});
    ASSERT_TRUE(p) << "cannot start " << programPath();
    EXPECT_EQ(p->wait(), 0);
    std::string error;
    auto picture = engine::readPicture(shot, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 480);

    const std::string late = dir.file("late.png");
    auto q = Child::start({programPath(), "--headless", "--frames", "2", "--at-frame", "3", "--screenshot", late,
                           "--data-dir", dir.file("data")});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->wait(), 1);
    EXPECT_FALSE(std::filesystem::exists(late));
}

TEST(ProgramWindow, OpensLetterboxedTakesClicksAndKeepsTheBackKeyForTheLibrary) {
    auto x = XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested";
    for (const char* tool : {"xdotool", "import", "timeout"}) ASSERT_TRUE(onPath(tool)) << tool << " is missing";
    TempDir dir;
    const std::string shot = dir.file("stage.png");
    const std::string env = "DISPLAY=" + x->display;
    // The program ends itself within a minute whatever happens (timeout's status is then 124).
    auto program = Child::start({"timeout", "60", programPath(), "--frames", "3600", "--screenshot", shot,
                                 "--data-dir", dir.file("data")},
                                {env, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(program);
    const std::string xdo = env + " timeout 20 xdotool ";
    auto [id, found] = run(xdo + "search --sync --onlyvisible --name '^Skyhopper$' | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    ASSERT_EQ(found, 0);
    ASSERT_FALSE(id.empty()) << "the window did not appear";

    // Widen the 480 x 720 window to 600 x 720: 1.5 pixels a unit, 400 units across, of which the
    // window shows the 384 the game's full-screen art covers (576 pixels), bars of 12 pixels
    // each side.
    ASSERT_EQ(run(xdo + "windowsize --sync " + id + " 600 720").second, 0);
    const std::string capture = dir.file("window.png");
    std::optional<engine::Picture> window;
    auto black = [](const engine::Picture& p, int px, int py) {
        const auto c = p.at(px, py);
        return c[0] == 0 && c[1] == 0 && c[2] == 0;
    };
    // Inside the bars the screen is drawn, the content and the margins beside it: nearly every
    // pixel lit.
    auto lit = [&](const engine::Picture& p) {
        long n = 0;
        for (int py = 0; py < 720; py += 8)
            for (int px = 16; px < 584; px += 8)
                if (!black(p, px, py)) ++n;
        return n;
    };
    const long mostly = (720 / 8) * (568 / 8) * 9 / 10;
    // The resized frame shows once the program has drawn again; read back until it does. Right
    // after the resize the window may still be all black (bars and content alike), and while the
    // start-up's screens fade in the content is still dark in places: a frame counts once its
    // bars are black and its content lit.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (run(env + " timeout 10 import -window " + id + " png:" + capture).second != 0) continue;
        window = engine::readPicture(capture);
        if (window && window->width == 600 && window->height == 720 && black(*window, 5, 360) &&
            black(*window, 595, 360) && lit(*window) > mostly)
            break;
        window.reset();
    }
    ASSERT_TRUE(window) << "the window never showed a drawn 600 x 720 frame between letterbox bars";

    // A click in the content and one in a bar; the program takes both and goes on.
    ASSERT_EQ(run(xdo + "mousemove --window " + id + " 300 360 click 1").second, 0);
    ASSERT_EQ(run(xdo + "mousemove --window " + id + " 5 360 click 1").second, 0);
    EXPECT_TRUE(program->running());
    // Escape is the back key. The library's back-key stack owns it: with no listener on the
    // stack it is swallowed, and the program goes on (a read-back of the window lets it run).
    ASSERT_EQ(run(xdo + "windowfocus --sync " + id + " key Escape").second, 0);
    ASSERT_EQ(run(env + " timeout 10 import -window " + id + " png:" + capture).second, 0);
    EXPECT_TRUE(program->running());
    // A termination request closes it as the window's close does, writing its screenshot of
    // the stage after the last frame.
    ASSERT_TRUE(program->kill(SIGTERM));
    EXPECT_EQ(program->wait(), 0);
    std::string error;
    auto stage = engine::readPicture(shot, &error);
    ASSERT_TRUE(stage) << error;
    EXPECT_EQ(stage->width, 320);
    EXPECT_EQ(stage->height, 480);
}

}  // namespace
