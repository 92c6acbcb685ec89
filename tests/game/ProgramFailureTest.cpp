// The built program where it cannot go on: a window build with no display to show it, and an
// error that escapes a frame. Each run is bounded by `timeout` (status 124 when a program
// would have run on); the output read is standard error and standard output together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/Processes.hpp"
#include "tests/support/TestApp.hpp"

namespace {

using testing_support::builtProgram;
using testing_support::runCommand;
using testing_support::TempDir;
using testing_support::XServer;

// Runs a program of this build with `arguments` after `environment` ("env" arguments) changes
// the test's environment; its output and exit status.
std::pair<std::string, int> runProgram(const std::string& environment, const std::string& program,
                                       const std::string& arguments) {
    return runCommand("env " + environment + " SDL_AUDIODRIVER=dummy timeout 60 '" + builtProgram(program) + "' " +
                      arguments + " 2>&1");
}

constexpr const char* kNoDisplay = "skyhopper: no window could be opened: no display\n";

TEST(ProgramWindow, WithoutADisplayItSaysSoUnlessAnInvisibleDriverIsAskedFor) {
    TempDir dir;
    // No X11, no Wayland (an empty runtime directory has no Wayland socket), so SDL can only
    // fall back to its offscreen and dummy drivers.
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" + dir.path() + "'";
    const struct {
        const char* askedFor;  // SDL_VIDEODRIVER, unset when empty
        int status;
    } cases[] = {{"", 1}, {"offscreen", 0}, {"dummy", 0}, {"x11,Offscreen", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + c.askedFor);
        const std::string asked = *c.askedFor ? std::string(" SDL_VIDEODRIVER=") + c.askedFor : "";
        auto [out, status] = runProgram(noDisplay + asked, "game/skyhopper", "--frames 3 --data-dir '" + dir.file("data") + "'");
        EXPECT_EQ(status, c.status) << out;
        EXPECT_EQ(out.find(kNoDisplay) != std::string::npos, c.status == 1) << out;
    }
}

constexpr const char* kStopped = "skyhopper: the game stopped: a listener raised\n";

// tests/CMakeLists.txt builds "skyhopper_raising": the program with a listener that raises
// from frame 3.
TEST(ProgramFailure, AnErrorEscapingAFrameEndsTheHeadlessRunWithItsMessage) {
    TempDir dir;
    auto [out, status] =
        runProgram("", "tests/skyhopper_raising", "--headless --frames 10 --data-dir '" + dir.file("data") + "'");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(kStopped), std::string::npos) << out;
}

// The build's resources as links, but for one file of them that holds `bytes`.
void resourcesWithOneFile(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(to);
    const std::string first = file.begin()->string();
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name != first) {
            std::filesystem::create_symlink(entry.path(), to / name);
        } else if (std::next(file.begin()) == file.end()) {
            std::ofstream(to / name) << bytes;
        } else {
            resourcesWithOneFile(entry.path(), to / name, file.lexically_relative(first), bytes);
        }
    }
}

// A damaged sprite-sheet file of the build stops the start, naming that file.
TEST(ProgramFailure, ADamagedSheetOfTheBuildStopsTheStartNamingItsFile) {
    TempDir dir;
    const std::string damaged = "assets/General/General-sheet.json";
    resourcesWithOneFile(SKYHOPPER_ASSET_DIR, dir.file("resources"), damaged, "{\"sheet\": 1}");
    auto [out, status] = runProgram("SKYHOPPER_ASSETS='" + dir.file("resources") + "'", "game/skyhopper",
                                    "--headless --frames 10 --data-dir '" + dir.file("data") + "'");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("skyhopper: the start-up stopped: "), std::string::npos) << out;
    EXPECT_NE(out.find("(" + damaged + ") - sheet is not an object"), std::string::npos) << out;
}

// The same in a window: the window closes and SDL ends before the App does.
TEST(ProgramWindow, AnErrorEscapingAFrameClosesTheWindowAndEndsWithItsMessage) {
    auto x = XServer::start();
    if (!x) GTEST_SKIP() << "no X server could be started (Xvfb is missing or failed): the window is not tested";
    TempDir dir;
    auto [out, status] = runProgram("DISPLAY=" + x->display + " SDL_VIDEODRIVER=x11", "tests/skyhopper_raising",
                                    "--frames 10 --data-dir '" + dir.file("data") + "'");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(kStopped), std::string::npos) << out;
}

}  // namespace
