// The determinism guard: the game booted headless with a fixed seed, driven by a script of
// touches and tilts for 600 frames, and the state at frame 600 (the display tree: kinds,
// positions, scales, rotations, alpha, visibility, sizes, texts, sprite frames; the console;
// the clocks, the accelerometer and the touches nothing on the screen took) hashed and compared
// with a stored value. The same run is
// made twice in this program and must give the same state.
//
// The stored value is tests/data/golden/headless-run.hash. The game grows, so the value
// changes with every change to what the game shows or prints: after such an intended change,
// regenerate it with
//     SKYHOPPER_UPDATE_GOLDEN=1 build/test/tests/tests_game --gtest_filter='GoldenRun.*'
// and commit the new file. A failing comparison leaves the state it hashed as
// headless-run.actual.txt in the test's working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/WallClock.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/Text.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/platform/Platform.hpp"
#include "game/Boot.hpp"
#include "tests/support/GoldenHash.hpp"
#include "tests/support/TestApp.hpp"

namespace {

constexpr std::uint64_t kSeed = 20261227;
constexpr std::uint64_t kFrames = 600;

std::string num(double v) { return vl::formatNumber(v); }

void dumpTree(const engine::DisplayObject& o, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << engine::kindName(o.kind()) << " x=" << num(o.x())
        << " y=" << num(o.y()) << " scale=" << num(o.xScale()) << "," << num(o.yScale()) << " rot=" << num(o.rotation())
        << " alpha=" << num(o.alpha()) << " visible=" << o.isVisible() << " size=" << num(o.width()) << "x"
        << num(o.height());
    if (const auto* text = dynamic_cast<const engine::Text*>(&o)) out << " text=\"" << text->text() << "\"";
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&o))
        out << " sequence=" << sprite->sequence() << " frame=" << sprite->frame() << " playing=" << sprite->isPlaying();
    out << "\n";
    if (o.kind() == engine::DisplayObject::Kind::Group)
        for (const auto& child : static_cast<const engine::Group&>(o).children()) dumpTree(*child, depth + 1, out);
}

// The state the run is judged by, as text; `runtimeTouches` lists the touches that reached the
// runtime's listeners.
std::string stateOf(engine::App& app, const std::string& runtimeTouches) {
    std::ostringstream out;
    auto& rt = app.runtime();
    out << "frame " << rt.frameCount() << " ticks " << rt.ticks() << " wall " << num(app.get<engine::WallClock>().now())
        << "\n";
    const auto& a = app.get<engine::Accelerometer>().reading();
    out << "accelerometer " << num(a.xGravity) << " " << num(a.yGravity) << " " << num(a.zGravity) << "\n";
    out << "-- touches no object took\n" << runtimeTouches;
    out << "-- display\n";
    dumpTree(*app.get<engine::Display>().stage(), 0, out);
    out << "-- console\n";
    for (const auto& line : app.console().lines()) out << line << "\n";
    return out.str();
}

// The script: for every frame, what to feed before the next one.
void script(engine::App& app, std::uint64_t frame) {
    auto& touch = app.get<engine::TouchInput>();
    // A touch every 40 frames at a place that wanders over the screen: down, five moves, up.
    const std::uint64_t phase = frame % 40;
    const engine::TouchId id = frame / 40 + 1;
    const double x = 20 + static_cast<double>((frame / 40 * 67) % 280);
    const double y = 30 + static_cast<double>((frame / 40 * 113) % 420);
    if (phase == 1) touch.touchBegan(id, x, y);
    const double step = static_cast<double>(phase);
    if (phase >= 2 && phase <= 6) touch.touchMoved(id, x + 3 * step, y - 2 * step);
    if (phase == 7) touch.touchEnded(id, x + 20, y - 14);
    // Tilts: left, level, right, half left.
    static const double kTilts[] = {-1, 0, 1, -0.5};
    if (frame % 150 == 10) app.get<engine::Accelerometer>().setTiltTarget(kTilts[(frame / 150) % 4]);
}

// Boots the game as the program does (headless, seeded), runs the scripted frames and returns
// the state at the last one.
std::string scriptedRun() {
    testing_support::TempDir dir;
    engine::AppOptions options;
    options.headless = true;
    options.seed = kSeed;
    options.dataDir = dir.file("data");
    engine::App app(options);
    app.console().capture(false);
    engine::installPlatformServices(app);
    std::string state, runtimeTouches;
    auto touches = app.runtime().on<engine::TouchEvent>([&](const engine::TouchEvent& e) {
        runtimeTouches += std::to_string(e.id) + " " + engine::touchPhaseName(e.phase) + " " + num(e.x) + "," +
                          num(e.y) + " @" + num(e.time) + "\n";
    });
    engine::DriverOptions driver;
    driver.frames = kFrames;
    driver.start = [&] {
        game::boot(app);
        app.get<engine::Accelerometer>().start();
        return true;
    };
    driver.afterFrame = [&](std::uint64_t frame) {
        if (frame == kFrames) state = stateOf(app, runtimeTouches);
        script(app, frame);
    };
    EXPECT_EQ(engine::runHeadless(app, driver), 0);
    return state;
}

TEST(GoldenRun, TheSameSeedAndScriptGiveTheSameStateTwice) {
    const std::string first = scriptedRun();
    const std::string second = scriptedRun();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST(GoldenRun, TheStateAtFrame600MatchesTheStoredHash) {
    const std::string state = scriptedRun();
    ASSERT_FALSE(state.empty());
    std::string message;
    EXPECT_TRUE(testing_support::matchesGoldenHash(state, "headless-run", &message))
        << message << ". After an intended change, regenerate it: SKYHOPPER_UPDATE_GOLDEN=1 "
                      "build/test/tests/tests_game --gtest_filter='GoldenRun.*'";
}

}  // namespace
