// The road of a run in the real window under Xvfb (an X server this test starts itself), by
// mouse clicks only: home, PLAY into a run, the start button, the run left alone until the
// hero is carried off the top and the game-over screen shows, HOME back to the home screen.
// Each screen is told by pixels of its own: home's play button and ruins, the run's stone wall,
// the game-over box's cream, each only once its cross-fade is over (so that a click is not lost
// to the fade's touch lock). Skipped, saying why, only where no X server can be started.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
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

TEST(ProgramWindowRoad, HomeRunGameOverAndHomeAgainByMouse) {
    auto x = XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the road is not tested";
    for (const char* tool : {"xdotool", "import", "timeout"}) ASSERT_TRUE(onPath(tool)) << tool << " is missing";
    TempDir dir;
    const std::string env = "DISPLAY=" + x->display;
    auto program = Child::start({"timeout", "170", programPath(), "--frames", "9000", "--data-dir", dir.file("data")},
                                {env, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(program);
    const std::string xdo = env + " timeout 20 xdotool ";
    // Named variables, not a structured binding: the lambdas below capture the id.
    auto searched = run(xdo + "search --sync --onlyvisible --name '^Skyhopper$' | head -n 1");
    std::string id = searched.first;
    const int found = searched.second;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    ASSERT_EQ(found, 0);
    ASSERT_FALSE(id.empty()) << "the window did not appear";

    const std::string capture = dir.file("window.png");
    // Reads the window back until `shows` holds (each read-back lets the program run on).
    auto waitFor = [&](const std::function<bool(const engine::Picture&)>& shows, int attempts) {
        for (int i = 0; i < attempts; ++i) {
            if (run(env + " timeout 10 import -window " + id + " png:" + capture).second != 0) continue;
            auto p = engine::readPicture(capture);
            if (p && p->width == 480 && p->height == 720 && shows(*p)) return true;
        }
        return false;
    };
    auto click = [&](double cx, double cy) {
        return run(xdo + "mousemove --window " + id + " " + std::to_string(px(cx)) + " " + std::to_string(px(cy)) +
                   " click 1")
            .second;
    };

    // A screen that has just shown may still be sliding its buttons in, or hold a touch lock
    // while its transition ends: a click that changed nothing is made again, a few times.
    auto clickUntil = [&](double cx, double cy, const std::function<bool(const engine::Picture&)>& shows) {
        for (int tries = 0; tries < 4; ++tries) {
            if (click(cx, cy) != 0) return false;
            if (waitFor(shows, 40)) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(homeShows, 100)) << "the game did not open on the home screen";
    ASSERT_TRUE(clickUntil(160, 292, runShows)) << "PLAY did not lead into a run";
    ASSERT_EQ(click(160, 329), 0);  // the run's start button
    ASSERT_TRUE(waitFor(gameOverShows, 600)) << "the run did not end on the game-over screen";
    EXPECT_TRUE(clickUntil(160 - 74, 362, homeShows)) << "HOME did not lead home";
    EXPECT_TRUE(program->running());
    ASSERT_TRUE(program->kill(SIGTERM));
    EXPECT_EQ(program->wait(), 0);
}

}  // namespace
