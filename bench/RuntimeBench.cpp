// The frame loop's own cost.
#include <benchmark/benchmark.h>

#include "engine/Runtime.hpp"

namespace {

void BM_EmptyFrame(benchmark::State& state) {
    engine::Runtime rt;
    for (auto _ : state) rt.runFrame(engine::Runtime::kFrameMs);
}
BENCHMARK(BM_EmptyFrame);

// 10,000 running timers: one frame's due scan and firings (every timer repeats each frame).
void BM_TenThousandTimersPerFrame(benchmark::State& state) {
    engine::Runtime rt;
    long fired = 0;
    for (int i = 0; i < 10000; ++i) rt.startTimer(1, [&](const engine::TimerEvent&) { ++fired; }, 0);
    rt.runFrame(engine::Runtime::kFrameMs);
    for (auto _ : state) rt.runFrame(engine::Runtime::kFrameMs);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_TenThousandTimersPerFrame);

// 10,000 waiting timers (due far ahead): the per-frame cost of timers that do not fire.
void BM_TenThousandWaitingTimersPerFrame(benchmark::State& state) {
    engine::Runtime rt;
    for (int i = 0; i < 10000; ++i) rt.startTimer(1e12, [](const engine::TimerEvent&) {});
    for (auto _ : state) rt.runFrame(engine::Runtime::kFrameMs);
}
BENCHMARK(BM_TenThousandWaitingTimersPerFrame);

}  // namespace
