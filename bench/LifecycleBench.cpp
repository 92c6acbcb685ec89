// The library's core capabilities: posting to many observers, stepping many tweens, and a tree
// of game objects paused and resumed.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/App.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLGameObject.hpp"
#include "vllibrary/VLNotification.hpp"
#include "vllibrary/VLTransitionImproved.hpp"

namespace {

// One notification heard by 100 observer entries (records held weakly, called under safeCall).
void BM_NotifyHundredObservers(benchmark::State& state) {
    engine::App app;
    auto centre = vl::NotificationCentre::create(app);
    std::vector<vl::Value> observers;
    long heard = 0;
    vl::Value method = vl::Function([&heard](const vl::Args&) {
        ++heard;
        return vl::Value();
    });
    for (int i = 0; i < 100; ++i) {
        observers.push_back(vl::Value::table());
        (void)centre->registerObserver("scoreChanged", observers.back(), method);
    }
    const vl::Args payload{vl::Value(42)};
    for (auto _ : state) benchmark::DoNotOptimize(centre->notify("scoreChanged", payload));
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_NotifyHundredObservers);

// The same with 100 plain callbacks (held strongly, called directly).
void BM_NotifyHundredCallbacks(benchmark::State& state) {
    engine::App app;
    auto centre = vl::NotificationCentre::create(app);
    long heard = 0;
    for (int i = 0; i < 100; ++i)
        (void)centre->registerCallback("scoreChanged", vl::Function([&heard](const vl::Args&) {
                                     ++heard;
                                     return vl::Value();
                                 }));
    for (auto _ : state) benchmark::DoNotOptimize(centre->notify("scoreChanged"));
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_NotifyHundredCallbacks);

// One frame of 1,000 live tweens, each easing x and alpha of its own display object.
void BM_StepThousandTweens(benchmark::State& state) {
    engine::App app;
    std::vector<std::shared_ptr<engine::Group>> objects;
    for (int i = 0; i < 1000; ++i) {
        objects.push_back(engine::Group::create());
        vl::VLTransitionImproved::to(app, objects.back(),
                                     {.x = 300, .alpha = 0, .transition = "inOutQuad", .time = 1000, .loopCount = -1,
                                      .loopDirection = "bounce"});
    }
    for (auto _ : state) app.runtime().runFrame(engine::Runtime::kFrameMs);
    state.counters["tweens"] = static_cast<double>(vl::VLTransitionImproved::transitionStack(app).size());
}
BENCHMARK(BM_StepThousandTweens);

// A game object with 100 children, each with a running timer: one pause and one resume.
void BM_PauseAndResumeHundredChildren(benchmark::State& state) {
    engine::App app;
    auto root = vl::GameObjectGroup::create(app);
    std::vector<std::shared_ptr<vl::GameObjectGroup>> children;
    for (int i = 0; i < 100; ++i) {
        children.push_back(vl::GameObjectGroup::create(app));
        children.back()->startTimer("tick", 1000, [](const vl::TimerEvent&) {}, 0);
        root->gameObject_insert(children.back());
    }
    root->gameObject_start();
    for (auto _ : state) {
        root->gameObject_pause();
        root->gameObject_resume();
    }
    state.counters["children"] = static_cast<double>(root->gameObject_children().size());
}
BENCHMARK(BM_PauseAndResumeHundredChildren);

}  // namespace
