// JSON both ways at the size of a tampered save: a record of 100,000 keys (about 2.4 MB of
// text) decoded and encoded, and a 4 MiB document, the largest that VLRemoteJson accepts,
// decoded as it would be on the frame thread.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/Value.hpp"

namespace {

constexpr int kKeys = 100000;

vl::Value wideRecord() {
    vl::Value record = vl::Value::table();
    for (int i = 0; i < kKeys; ++i) record.set("kCreditTampered" + std::to_string(i), i);
    return record;
}

void BM_JsonDecodeHundredThousandKeys(benchmark::State& state) {
    const std::string text = vl::encodeJson(wideRecord());
    for (auto _ : state) benchmark::DoNotOptimize(vl::decodeJson(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonDecodeHundredThousandKeys)->Unit(benchmark::kMillisecond);

void BM_JsonEncodeHundredThousandKeys(benchmark::State& state) {
    const vl::Value record = wideRecord();
    std::size_t size = 0;
    for (auto _ : state) size = vl::encodeJson(record).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_JsonEncodeHundredThousandKeys)->Unit(benchmark::kMillisecond);

// A remote document at the downloader's bound: records of a few fields in a list.
void BM_JsonDecodeFourMebibytes(benchmark::State& state) {
    constexpr std::size_t kBound = 4u * 1024 * 1024, kTarget = kBound - kBound / 100;
    vl::Value list = vl::Value::table();
    std::string text = "[]";
    // Grown in steps, each sized from the text so far, until the next would pass the bound.
    for (int i = 1;;) {
        const std::size_t perItem = list.asTable()->length() ? text.size() / list.asTable()->length() : 64;
        if (text.size() >= kTarget) break;
        const std::size_t more = (kTarget - text.size()) / perItem;
        if (more < 2) break;
        for (std::size_t k = 0; k < more - 1; ++k, ++i)
            list.asTable()->push(
                vl::Value::record({{"id", i}, {"name", "item " + std::to_string(i)}, {"price", i * 0.25}}));
        text = vl::encodeJson(list);
    }
    for (auto _ : state) benchmark::DoNotOptimize(vl::decodeJson(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonDecodeFourMebibytes)->Unit(benchmark::kMillisecond);

}  // namespace
