// The road of a run in the real window under Xvfb (an X server this test starts itself), by
// mouse clicks only: home, PLAY into a run, the start button, the run left alone until the
// hero is carried off the top and the game-over screen shows, HOME back to the home screen; and
// the run's counters after the window was widened and narrowed again.
// Each screen is told by pixels of its own: home's play button and ruins, the run's stone wall,
// the game-over box's cream, each only once its cross-fade is over (so that a click is not lost
// to the fade's touch lock). Skipped, saying why, only where no X server can be started.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "engine/Letterbox.hpp"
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

// Content points in the 480 x 720 window: 1.5 pixels a unit, no bars.
int px(double content) { return static_cast<int>(content * 1.5); }

// The play button's green disc and, beside the shaft's edge, a light column of the ruins.
bool homeShows(const engine::Picture& p) {
    const auto disc = p.at(px(120), px(292)), column = p.at(px(20), px(300));
    return disc[1] > disc[0] + 40 && disc[1] > disc[2] + 40 && column[0] > 175 && column[1] > 160;
}
// The shaft's darker stone where home shows its column, once the cross-fade is over.
bool runShows(const engine::Picture& p) {
    const auto c = p.at(px(20), px(300));
    return c[0] < 150 && c[2] < 110 && c[0] > c[2];
}
bool gameOverShows(const engine::Picture& p) {
    const auto c = p.at(px(40), px(210));  // inside the result box
    return c[0] > 235 && c[1] > 225 && c[2] > 195;
}

// The game started in a window under its own X server, and what a test does with the window:
// read it back until a picture shows, resize it, click content points.
struct GameWindow {
    std::optional<XServer> x;
    TempDir dir;
    std::optional<Child> program;
    std::string env, xdo, id;
    std::string capture = dir.file("window.png");
    int width = 480, height = 720;

    // Starts it; false (the test is skipped by its caller) only when no X server can start.
    bool start() {
        x = XServer::start();
        if (!x) return false;
        for (const char* tool : {"xdotool", "import", "timeout"}) EXPECT_TRUE(onPath(tool)) << tool << " is missing";
        env = "DISPLAY=" + x->display;
        program = Child::start({"timeout", "170", programPath(), "--frames", "9000", "--data-dir", dir.file("data")},
                               {env, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
        EXPECT_TRUE(program);
        xdo = env + " timeout 20 xdotool ";
        auto searched = run(xdo + "search --sync --onlyvisible --name '^Skyhopper$' | head -n 1");
        id = searched.first;
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        EXPECT_EQ(searched.second, 0);
        EXPECT_FALSE(id.empty()) << "the window did not appear";
        return true;
    }
    // Reads the window back until `shows` holds (each read-back lets the program run on).
    bool waitFor(const std::function<bool(const engine::Picture&)>& shows, int attempts) {
        for (int i = 0; i < attempts; ++i) {
            if (run(env + " timeout 10 import -window " + id + " png:" + capture).second != 0) continue;
            auto p = engine::readPicture(capture);
            if (p && p->width == width && p->height == height && shows(*p)) return true;
        }
        return false;
    }
    // The window's point of a content point, through the letterbox of the game's window.
    engine::Point windowPoint(double cx, double cy) const {
        return engine::Letterbox::fit(width, height, 320, 480, 384, 512).toWindow(cx, cy);
    }
    int click(double cx, double cy) {
        const engine::Point p = windowPoint(cx, cy);
        return run(xdo + "mousemove --window " + id + " " + std::to_string(static_cast<int>(p.x)) + " " +
                   std::to_string(static_cast<int>(p.y)) + " click 1")
            .second;
    }
    // A screen that has just shown may still be sliding its buttons in, or hold a touch lock
    // while its transition ends: a click that changed nothing is made again, a few times.
    bool clickUntil(double cx, double cy, const std::function<bool(const engine::Picture&)>& shows) {
        for (int tries = 0; tries < 4; ++tries) {
            if (click(cx, cy) != 0) return false;
            if (waitFor(shows, 40)) return true;
        }
        return false;
    }
    // Resizes the window, first moved into the corner of the 800 x 800 screen so that the
    // whole of it stays on the screen (a read-back takes what the screen shows of it).
    bool resize(int w, int h) {
        width = w;
        height = h;
        return run(xdo + "windowmove --sync " + id + " 0 0").second == 0 &&
               run(xdo + "windowsize --sync " + id + " " + std::to_string(w) + " " + std::to_string(h)).second == 0;
    }
    void stop() {
        EXPECT_TRUE(program->running());
        ASSERT_TRUE(program->kill(SIGTERM));
        EXPECT_EQ(program->wait(), 0);
    }
};

TEST(ProgramWindowRoad, HomeRunGameOverAndHomeAgainByMouse) {
    GameWindow w;
    if (!w.start()) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the road is not tested";
    ASSERT_FALSE(w.id.empty());
    ASSERT_TRUE(w.waitFor(homeShows, 100)) << "the game did not open on the home screen";
    ASSERT_TRUE(w.clickUntil(160, 292, runShows)) << "PLAY did not lead into a run";
    ASSERT_EQ(w.click(160, 329), 0);  // the run's start button
    ASSERT_TRUE(w.waitFor(gameOverShows, 600)) << "the run did not end on the game-over screen";
    EXPECT_TRUE(w.clickUntil(160 - 74, 362, homeShows)) << "HOME did not lead home";
    w.stop();
}

// Pixels of the counters' yellow digits in a box of content units of the 480 x 720 window (the
// plaques around them are dark wood).
int digitPixels(const engine::Picture& p, double left, double top, double right, double bottom) {
    int n = 0;
    for (int y = px(top); y < px(bottom); ++y)
        for (int x = px(left); x < px(right); ++x) {
            const auto c = p.at(x, y);
            if (c[0] > 200 && c[1] > 180) ++n;
        }
    return n;
}

// The report's road: the window widened to 800 x 500 on home, PLAY, the window back to its own
// shape: the run's score and coin counters show in their plaques (their digits, "0", yellow on
// the dark wood), as in a run begun at that shape.
TEST(ProgramWindowRoad, TheHudCountersShowAfterTheWindowWasWidenedAndNarrowedAgain) {
    GameWindow w;
    if (!w.start()) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested";
    ASSERT_FALSE(w.id.empty());
    ASSERT_TRUE(w.waitFor(homeShows, 100)) << "the game did not open on the home screen";
    ASSERT_TRUE(w.resize(800, 500));
    // Home in the wide window: the play button's disc, where the letterbox puts it.
    auto wideHome = [&w](const engine::Picture& p) {
        const engine::Point at = w.windowPoint(120, 292);
        const auto disc = p.at(static_cast<int>(at.x), static_cast<int>(at.y));
        return disc[1] > disc[0] + 40 && disc[1] > disc[2] + 40;
    };
    ASSERT_TRUE(w.waitFor(wideHome, 100)) << "the widened window did not show home";
    auto wideRun = [&w](const engine::Picture& p) {
        const engine::Point at = w.windowPoint(20, 300);
        const auto c = p.at(static_cast<int>(at.x), static_cast<int>(at.y));
        return c[0] < 150 && c[2] < 110 && c[0] > c[2];
    };
    ASSERT_TRUE(w.clickUntil(160, 292, wideRun)) << "PLAY did not lead into a run";
    ASSERT_TRUE(w.resize(480, 720));
    auto countersShow = [](const engine::Picture& p) {
        return runShows(p) && digitPixels(p, 32, 8, 82, 28) > 10 && digitPixels(p, 238, 8, 288, 28) > 10;
    };
    EXPECT_TRUE(w.waitFor(countersShow, 100)) << "the counters were lost; the last picture is " << w.capture;
    w.stop();
}

}  // namespace
