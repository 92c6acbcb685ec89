// The skyhopper program: parses the command line, makes the App, boots the game and hands
// the frame loop to the window or the headless driver.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Drivers.hpp"
#include "engine/Error.hpp"
#include "engine/WallClock.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/render/Picture.hpp"
#include "game/Boot.hpp"
#include "game/CommandLine.hpp"
#include "game/config.hpp"
#include "vllibrary/VLDebug.hpp"
#include "game/main.hpp"

// Every save goes to the documents directory: one that cannot be made or written in stops the
// start with one line instead of losing the saves later.
static bool dataDirectoryUsable(engine::App& app) {
    const std::string& dir = app.files().directory(engine::Directory::Documents);
    engine::FileError err;
    if (engine::Files::usableDirectory(dir, &err)) return true;
    std::fprintf(stderr, "skyhopper: the data directory %s cannot be used: %s\n", dir.c_str(), err.reason.c_str());
    return false;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = game::parseCommandLine(args, &error);
    if (!cl) {
        std::fprintf(stderr, "skyhopper: %s\n%s", error.c_str(), game::usage().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(game::usage().c_str(), stdout);
        return 0;
    }
    engine::AppOptions options;
    options.headless = cl->headless;
    options.dataDir = cl->dataDir;
    options.simulator = cl->simulator;
    options.debug = cl->debug;
    options.storeKey = SKYHOPPER_STORE_KEY;
    // Without --seed the run is seeded from the wall clock, once, here.
    options.seed = cl->seedGiven ? cl->seed : static_cast<std::uint64_t>(engine::WallClock::systemNow() * 1e6);
    engine::App app(options);
    if (!dataDirectoryUsable(app)) return 1;
    engine::installPlatformServices(app);
    if (cl->locale) app.get<engine::DeviceInfo>().useLocale(*cl->locale);
    if (cl->scene) app.get<game::FirstScene>().name = *cl->scene;

    engine::DriverOptions driver;
    driver.frames = cl->frames;
    // A window of other proportions than the design's shows as much around it as the game's
    // full-screen art covers, as a phone of those proportions would; beyond that, bars.
    driver.maxVisibleWidth = game::kEngineConfig.bgWidth;
    driver.maxVisibleHeight = game::kEngineConfig.bgHeight;
    // --screenshot: a PNG of the stage after frame --at-frame (0: right after the start-up),
    // else after the last frame run.
    bool shot = false, shotFailed = false;
    auto takeShot = [&] {
        shot = true;
        std::string why;
        if (!engine::writeStagePicture(app, *cl->screenshot, &why)) {
            std::fprintf(stderr, "skyhopper: no screenshot: %s\n", why.c_str());
            shotFailed = true;
        }
    };
    // The game boots once the driver is ready: in a window, the art then resolves for the
    // window's pixel scale.
    driver.start = [&] {
        try {
            game::boot(app);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "skyhopper: the start-up stopped: %s\n", e.what());
            return false;
        }
        // --debug shows the library's debug strip (frame figures, texture and heap memory).
        if (cl->debug) app.get<vl::DebugModule>().setEnabled(true);
#ifdef SKYHOPPER_RAISE_AT_FRAME
        // Only in the program the tests build with this defined: a listener raises from that
        // frame, as a faulty module would.
        (void)app.runtime().on<engine::EnterFrameEvent>([](const engine::EnterFrameEvent& e) {
            if (e.frame == SKYHOPPER_RAISE_AT_FRAME) throw vl::Error("a listener raised");
        });
#endif
        if (cl->screenshot && cl->screenshotAt && *cl->screenshotAt == 0) takeShot();
        return true;
    };
    if (cl->screenshot && cl->screenshotAt) {
        driver.afterFrame = [&](std::uint64_t frame) {
            if (!shot && frame == *cl->screenshotAt) takeShot();
            // A headless run without --frames has nothing more to do.
            if (shot && cl->headless && !cl->frames) engine::requestExit(app);
        };
    }
    // Whatever escapes a frame ends the program with its message, not with an abort.
    int status = 0;
    try {
        status = cl->headless ? engine::runHeadless(app, driver) : engine::runWindow(app, driver);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skyhopper: the game stopped: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "skyhopper: the game stopped: unknown error\n");
        return 1;
    }
    if (status == 0 && cl->screenshot && !shot) {
        if (cl->screenshotAt) {
            std::fprintf(stderr, "skyhopper: no screenshot: the run ended before frame %llu\n",
                         static_cast<unsigned long long>(*cl->screenshotAt));
            return status != 0 ? status : 1;
        }
        takeShot();
    }
    if (shotFailed && status == 0) status = 1;
    return status;
}
