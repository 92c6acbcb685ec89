// A run of the game scene, booted headless with a fixed seed straight into the scene and started
// with its start button, the device tilted on a schedule:
// - RunTick: the steady frames of that scripted run (a run under way, from 400 frames after
//   its start on; frames of the start, the death and the game-over screen go by unmeasured),
//   3,000 of them. Each frame is timed alone; right after it the game's physics world is copied
//   into a bare Box2D world (PhysicsWorld::copyTo: same bodies, fixtures, filters, joints and
//   velocities), stepped once to make its contacts, and its second step timed. Figures: the
//   frame's median ("us") and 90th percentile ("p90", us), the bare step's median
//   ("bareStep", us), "ratio" = median frame / median bare step, "allocations" = heap
//   allocations per frame (a replaced operator new, counted inside the frames only),
//   "allocatingFrames" (the share of frames that allocated at all) and "bodies" (the world's
//   bodies, mean). Under callgrind (scripts/profile-run) only the measured frames and the timed
//   bare steps are collected.
// - RunFrameAndSoftwareDraw: a frame followed by drawing the stage in the software renderer
//   (what a frame costs where no GPU draws), "drawCalls" per picture;
// - ScriptedRunThreeMinutes: the wall time of three minutes of play (10,800 frames): a run,
//   the game-over screen, another run as its RETRY starts one, and so on ("runs" says how many,
//   "syncs" the sync calls of the whole, its start on a fresh data directory included).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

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
    // One frame with the script's input.
    void frame() {
        input();
        app_->runtime().advanceFrames(1);
    }
    // The script's input before a frame: the start button touched 30 and 31 frames after a run
    // is entered, tilts of 0.4 right, level, left, level for 90 frames each; on the game-over
    // screen, another run (as its RETRY does).
    void input() {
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
    }
    int runs() const { return runs_; }
    bool started() const { return game_ && game_->state() == game::kGameStateStarted; }
    // The run under way for `frames` frames at least.
    bool steadyFor(std::uint64_t frames) const {
        return started() && app_->runtime().frameCount() >= startAt_ + frames;
    }
    engine::App& app() { return *app_; }

private:
    std::string dir_;
    std::unique_ptr<engine::App> app_;
    std::shared_ptr<game::Game> game_;
    std::uint64_t startAt_ = 0;
    engine::TouchId touches_ = 0;
    int runs_ = 0;
};

// One measured frame (the script's input goes in before it); its heap allocations are added to
// `allocated`, and `allocatingFrames` counts the frames that made any.
// Under callgrind with SKYHOPPER_PROFILE_EACH set, each measured frame and each timed bare step
// is written out as a profile of its own ("frame" and "bare"), for their medians.
const bool profileEach = std::getenv("SKYHOPPER_PROFILE_EACH") != nullptr;

double steadyFrame(BenchRun& run, std::uint64_t& allocated, std::uint64_t& allocatingFrames) {
    run.input();
    engine::Runtime& runtime = run.app().runtime();
    const std::uint64_t before = allocations;
    const auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    runtime.advanceFrames(1);
    CALLGRIND_TOGGLE_COLLECT;
    const auto t1 = std::chrono::steady_clock::now();
    if (profileEach) CALLGRIND_DUMP_STATS_AT("frame");
    allocated += allocations - before;
    if (allocations != before) ++allocatingFrames;
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// The second step of a bare copy of the world, us. Kept a function of its own, so that a
// profile shows it apart from the frames.
[[gnu::noinline]] double bareStep(const engine::PhysicsWorld& world) {
    b2World copy(b2Vec2(0, 0));
    world.copyTo(copy);
    const auto step = [&copy] {
        copy.Step(static_cast<float>(engine::PhysicsWorld::kStepSeconds), engine::PhysicsWorld::kVelocityIterations,
                  engine::PhysicsWorld::kPositionIterations);
    };
    step();
    const auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    step();
    CALLGRIND_TOGGLE_COLLECT;
    const auto t1 = std::chrono::steady_clock::now();
    if (profileEach) CALLGRIND_DUMP_STATS_AT("bare");
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void RunTick(benchmark::State& state) {
    constexpr std::uint64_t kWarmUp = 400;
    constexpr std::size_t kFrames = 3000;
    BenchRun run;
    const auto& world = run.app().get<engine::PhysicsWorld>();
    std::vector<double> frames, steps;
    frames.reserve(kFrames);
    steps.reserve(kFrames);
    std::uint64_t allocated = 0, allocatingFrames = 0, bodies = 0, unmeasured = 0;
    for (auto _ : state) {
        while (frames.size() < kFrames) {
            if (!run.steadyFor(kWarmUp)) {
                run.frame();
                if (++unmeasured > 100000) break;  // the script no longer reaches a run
                continue;
            }
            frames.push_back(steadyFrame(run, allocated, allocatingFrames));
            steps.push_back(bareStep(world));
            bodies += world.bodyCount();
        }
    }
    if (frames.size() < kFrames) {
        state.SkipWithError("the scripted run never came to a steady run");
        return;
    }
    const double n = static_cast<double>(frames.size());
    const double median = percentile(frames, 0.5), bare = percentile(steps, 0.5);
    state.SetIterationTime(median * 1e-6);
    state.counters["p90"] = percentile(frames, 0.9);
    state.counters["bareStep"] = bare;
    state.counters["ratio"] = bare > 0 ? median / bare : 0;
    state.counters["allocations"] = static_cast<double>(allocated) / n;
    state.counters["allocatingFrames"] = static_cast<double>(allocatingFrames) / n;
    state.counters["bodies"] = static_cast<double>(bodies) / n;
}
BENCHMARK(RunTick)->Iterations(1)->UseManualTime();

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
