// Start-up on a fresh data directory, to the home screen:
// - StartToHome: in this process, from making the App to the frame in which the home scene has
//   shown (the loading screen gone), with "frames" = the frames it took and "syncs" = the sync
//   calls of the first start: its first two seconds (120 frames), the home screen reached;
// - StartToHomeProcess: the program itself started headless for that many frames, from the
//   start of the process to its exit: the dynamic loader, the boot and the exit included.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/SyncCount.hpp"
#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"

extern char** environ;

namespace {

// A fresh data directory, removed afterwards.
struct FreshData {
    FreshData() {
        char pattern[] = "/tmp/skyhopper-start-bench-XXXXXX";
        root = ::mkdtemp(pattern) ? pattern : "";
        path = root + "/data";
    }
    ~FreshData() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    std::string root, path;
};

bool homeShown(engine::App& app) {
    auto& scenes = app.get<engine::SceneManager>();
    return scenes.currentSceneName() == game::homeScreenSceneFile && !scenes.isTransitioning() &&
           scenes.pendingCount() == 0;
}

// Frames from the first to the home screen, as the last StartToHome run counted them.
int framesToHome = 0;

void StartToHome(benchmark::State& state) {
    std::uint64_t syncs = 0;
    std::unique_ptr<FreshData> data;
    for (auto _ : state) {
        state.PauseTiming();
        data.reset();  // the last start's directory goes outside the timing
        data = std::make_unique<FreshData>();
        engine::AppOptions options;
        options.headless = true;
        options.seed = 20261227;
        options.dataDir = data->path;
        const std::uint64_t before = bench::syncCalls();
        state.ResumeTiming();
        {
            engine::App app(options);
            app.console().capture();
            game::boot(app);
            int frames = 0;
            while (!homeShown(app) && frames < 600) {
                app.runtime().advanceFrames(1);
                ++frames;
            }
            framesToHome = frames;
            if (frames == 600) state.SkipWithError("the home screen did not show in 600 frames");
            state.PauseTiming();
            for (; frames < 120; ++frames) app.runtime().advanceFrames(1);
        }
        syncs = bench::syncCalls() - before;
        state.ResumeTiming();
    }
    state.counters["syncs"] = static_cast<double>(syncs);
    state.counters["frames"] = framesToHome;
}
BENCHMARK(StartToHome)->Iterations(20)->Unit(benchmark::kMillisecond);

void StartToHomeProcess(benchmark::State& state) {
    const std::string frames = std::to_string(framesToHome > 0 ? framesToHome : 60);
    for (auto _ : state) {
        FreshData data;
        std::vector<std::string> args = {SKYHOPPER_PROGRAM, "--headless", "--frames", frames, "--data-dir", data.path};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                         ::waitpid(pid, &status, 0) == pid;
        const auto t1 = std::chrono::steady_clock::now();
        posix_spawn_file_actions_destroy(&actions);
        if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not run to its end");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(StartToHomeProcess)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
