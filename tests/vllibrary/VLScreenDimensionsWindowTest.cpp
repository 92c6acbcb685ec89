// The geometry globals of a real window under Xvfb (an X server this test starts itself),
// resized with xdotool: the library recomputes them on every resize from the letterbox the
// window driver sets. The 480 x 720 window shows the 320 x 480 content at 1.5 pixels a unit.
//
// Every wait is bounded by the tool doing it (xdotool --sync, timeout).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using testing_support::Child;
using testing_support::helperPath;
using testing_support::onPath;
using testing_support::runCommand;
using testing_support::TempDir;
using testing_support::XServer;

std::map<std::string, double> parseLine(const std::string& line) {
    std::map<std::string, double> globals;
    std::istringstream in(line);
    std::string pair;
    while (in >> pair) {
        auto eq = pair.find('=');
        if (eq != std::string::npos) globals[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
    return globals;
}

std::size_t lineCount(const std::string& file) {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// The first line after the first `after` lines that shows a `width` x `height` screen; the
// shell loop waits for it for at most ten seconds.
std::map<std::string, double> waitForSize(const std::string& file, std::size_t after, int width, int height) {
    const std::string pattern = "screenWidth=" + std::to_string(width) + " screenHeight=" + std::to_string(height) + " ";
    const std::string find = "awk 'NR > " + std::to_string(after) + " && /" + pattern + "/ { print; exit }' " + file;
    auto [out, status] = runCommand("timeout 10 sh -c \"until [ -n \\\"\\$(" + find + " 2>/dev/null)\\\" ]; do sleep 0.05; done; " +
                                    find + "\"");
    if (status != 0) return {};
    return parseLine(out);
}

TEST(ProgramWindowGeometry, GlobalsFollowTheWindowWhenItIsWidenedAndHeightened) {
    auto x = XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested";
    for (const char* tool : {"xdotool", "timeout"}) ASSERT_TRUE(onPath(tool)) << tool << " is missing";
    TempDir dir;
    const std::string out = dir.file("globals.txt");
    const std::string env = "DISPLAY=" + x->display;
    auto window = Child::start({"timeout", "60", helperPath("geometry_window"), dir.file("data"), out},
                               {env, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(window);
    const std::string xdo = env + " timeout 20 xdotool ";
    auto [id, found] = runCommand(xdo + "search --sync --onlyvisible --name '^Geometry$' | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    ASSERT_EQ(found, 0);
    ASSERT_FALSE(id.empty()) << "the window did not appear";

    struct Case {
        int windowWidth, windowHeight;
        std::map<std::string, double> expected;
    };
    const Case cases[] = {
        // The window's own proportion: the content fills it.
        {480, 720, {{"centerX", 160}, {"centerY", 240}, {"screenWidth", 320}, {"screenHeight", 480},
                    {"screenLeft", 0}, {"screenRight", 320}, {"screenTop", 0}, {"screenBottom", 480},
                    {"screenFixedXZero", 0}, {"screenFixedYZero", 0}}},
        // Wide: 210-pixel bars = 140 units each side; the visible screen is landscape.
        {900, 720, {{"centerX", 160}, {"centerY", 240}, {"screenWidth", 600}, {"screenHeight", 480},
                    {"screenLeft", -140}, {"screenRight", 460}, {"screenTop", 0}, {"screenBottom", 480},
                    {"screenFixedXZero", -80}, {"screenFixedYZero", 80}}},
        // Tall: 180-pixel bars = 120 units above and below.
        {480, 1080, {{"centerX", 160}, {"centerY", 240}, {"screenWidth", 320}, {"screenHeight", 720},
                     {"screenLeft", 0}, {"screenRight", 320}, {"screenTop", -120}, {"screenBottom", 600},
                     {"screenFixedXZero", 0}, {"screenFixedYZero", 0}}},
        // And back.
        {480, 720, {{"screenWidth", 320}, {"screenHeight", 480}, {"screenLeft", 0}, {"screenTop", 0}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The first case is the window as it opened: its line is the one written at the start.
        const std::size_t before = i == 0 ? 0 : lineCount(out);
        SCOPED_TRACE(std::to_string(c.windowWidth) + " x " + std::to_string(c.windowHeight));
        ASSERT_EQ(runCommand(xdo + "windowsize --sync " + id + " " + std::to_string(c.windowWidth) + " " +
                             std::to_string(c.windowHeight))
                      .second,
                  0);
        auto globals = waitForSize(out, before, static_cast<int>(c.expected.at("screenWidth")),
                                   static_cast<int>(c.expected.at("screenHeight")));
        ASSERT_FALSE(globals.empty()) << "the globals never showed the resized screen; written:\n"
                                      << runCommand("cat " + out).first;
        for (const auto& [name, value] : c.expected) EXPECT_DOUBLE_EQ(globals[name], value) << name;
    }
    EXPECT_TRUE(window->running());
}

}  // namespace
