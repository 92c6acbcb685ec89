// A run of the game scene, booted headless with a fixed seed straight into the scene and started
// with its start button, the device tilted on a schedule:
// - RunTick: one frame of the run in steady state (the hero among the platforms), with
//   "ratio" = the whole frame against the physics world's step inside it and
//   "allocations" = heap allocations per frame (counted with a replaced operator new);
// - RunFrameAndSoftwareDraw: the same frame followed by drawing the stage in the software
//   renderer (what a frame costs where no GPU draws), "drawCalls" per picture;
// - ScriptedRunThreeMinutes: the wall time of three minutes of play (10,800 frames): a run,
//   the game-over screen, another run as its RETRY starts one, and so on ("runs" says how many,
//   "syncs" the sync calls of the whole, its start on a fresh data directory included).
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/SyncCount.hpp"
#include "engine/App.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/TouchInput.hpp"
#include "engine/input/Accelerometer.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/render/Picture.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Boot.hpp"
#include "game/Constants.hpp"
#include "game/Screens/ScreenGame/Game.hpp"
#include "game/Screens/ScreenGame/ScreenGame.hpp"
#include "game/main.hpp"

namespace {
std::uint64_t allocations = 0;
}  // namespace

// The replaced pair uses malloc and free: what one allocates the other frees, which the
// compiler cannot see once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class BenchRun {
public:
    BenchRun() {
        char pattern[] = "/tmp/skyhopper-run-bench-XXXXXX";
        dir_ = mkdtemp(pattern) ? pattern : "/tmp";
        engine::AppOptions options;
        options.headless = true;
        options.seed = 20261227;
        options.dataDir = dir_ + "/data";
        app_ = std::make_unique<engine::App>(options);
        app_->console().capture();
        app_->get<game::FirstScene>().name = std::string(game::gameScreenSceneFile);
        game::boot(*app_);
        app_->get<engine::Accelerometer>().start();
        frame();
    }
    ~BenchRun() {
        app_.reset();
        std::error_code ec;
        if (dir_ != "/tmp") std::filesystem::remove_all(dir_, ec);
    }
    // One frame with the script's input: the start button touched 30 and 31 frames after a run
    // is entered, tilts of 0.4 right, level, left, level for 90 frames each; on the game-over
    // screen, another run (as its RETRY does).
    void frame() {
        const std::uint64_t f = app_->runtime().frameCount();
        auto& scenes = app_->get<engine::SceneManager>();
        auto scene = std::dynamic_pointer_cast<game::ScreenGame>(scenes.currentScene());
        if (scene && scene->game() != game_) {
            game_ = scene->game();
            startAt_ = f + 30;
            ++runs_;
        }
        if (!scene && scenes.currentSceneName() == game::gameOverScreenSceneFile && !scenes.isTransitioning() &&
            scenes.pendingCount() == 0)
            scenes.gotoScene(std::string(game::gameScreenSceneFile));
        auto& touch = app_->get<engine::TouchInput>();
        if (f == startAt_) touch.touchBegan(++touches_, 160, 309);
        if (f == startAt_ + 1) touch.touchEnded(touches_, 160, 309);
        static const double kTilts[] = {0.4, 0, -0.4, 0};
        if (f > startAt_ && f % 90 == 0) app_->get<engine::Accelerometer>().setTiltTarget(kTilts[(f / 90) % 4]);
        app_->runtime().advanceFrames(1);
    }
    int runs() const { return runs_; }
    bool started() const { return game_ && game_->state() == game::kGameStateStarted; }
    engine::App& app() { return *app_; }

private:
    std::string dir_;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<game::Game> game_;
    std::uint64_t startAt_ = 0;
    engine::TouchId touches_ = 0;
    int runs_ = 0;
};

void RunTick(benchmark::State& state) {
    BenchRun run;
    for (int i = 0; i < 400; ++i) run.frame();
    // The physics stage, timed inside each frame.
    auto& world = run.app().get<engine::PhysicsWorld>();
    double stepSeconds = 0;
    engine::ScopedConnection timed = run.app().runtime().setPhysicsStage([&](double) {
        const auto t0 = std::chrono::steady_clock::now();
        world.step();
        stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    double frameSeconds = 0;
    std::uint64_t frames = 0, allocated = 0;
    for (auto _ : state) {
        if (!run.started()) {
            state.SkipWithError("the run is no longer under way");
            break;
        }
        const std::uint64_t before = allocations;
        const auto t0 = std::chrono::steady_clock::now();
        run.frame();
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        allocated += allocations - before;
        ++frames;
    }
    if (frames == 0 || stepSeconds <= 0) return;
    state.counters["ratio"] = frameSeconds / stepSeconds;
    state.counters["allocations"] = static_cast<double>(allocated) / static_cast<double>(frames);
}
BENCHMARK(RunTick)->Iterations(600);

void RunFrameAndSoftwareDraw(benchmark::State& state) {
    BenchRun run;
    for (int i = 0; i < 400; ++i) run.frame();
    engine::PictureRenderer renderer(run.app());
    if (!renderer.ok()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    for (auto _ : state) {
        if (!run.started()) {
            state.SkipWithError("the run is no longer under way");
            break;
        }
        run.frame();
        renderer.draw();
        benchmark::ClobberMemory();
    }
    state.counters["drawCalls"] = static_cast<double>(renderer.stats().drawCalls);
}
BENCHMARK(RunFrameAndSoftwareDraw)->Iterations(600)->Unit(benchmark::kMicrosecond);

void ScriptedRunThreeMinutes(benchmark::State& state) {
    int runs = 0;
    std::uint64_t syncs = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::syncCalls();
        {
            BenchRun run;
            for (int f = 0; f < 10800; ++f) run.frame();
            runs = run.runs();
        }
        syncs = bench::syncCalls() - before;
    }
    state.counters["runs"] = runs;
    state.counters["syncs"] = static_cast<double>(syncs);
}
BENCHMARK(ScriptedRunThreeMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
