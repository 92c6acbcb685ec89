// Text patterns on the inputs that make a plain backtracking matcher slow: lazy items with no
// way to end, and a greedy run tried again from every start.
#include <benchmark/benchmark.h>

#include <string>

#include "vllibrary/VLString.hpp"

namespace {

void benchSplit(benchmark::State& state, const std::string& text, const std::string& separator) {
    std::size_t steps = 0;
    for (auto _ : state) benchmark::DoNotOptimize(vl::VLString::split(text, separator, steps));
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
}

// "a-a-a-a-a-a-a-a-a-a-a-a-b" on 20 "a"s.
void BM_SplitLazyItemsWithoutEnd(benchmark::State& state) {
    benchSplit(state, std::string(20, 'a'), "a-a-a-a-a-a-a-a-a-a-a-a-b");
}
BENCHMARK(BM_SplitLazyItemsWithoutEnd);

// "%s*,%s*" on 40,000 spaces.
void BM_SplitSpacesWithoutComma(benchmark::State& state) {
    benchSplit(state, std::string(40000, ' '), "%s*,%s*");
}
BENCHMARK(BM_SplitSpacesWithoutComma);

}  // namespace
