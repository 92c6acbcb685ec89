// Saved data: one settings write (the whole record saved through table persistence) and one
// read of a 100-key record, on the device's database and on the simulator's files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/App.hpp"
#include "vllibrary/VLSettingsFile.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace {

// A data directory of its own, removed afterwards.
struct ScratchData {
    ScratchData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skyhopper-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path = tmpl;
    }
    ~ScratchData() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

engine::AppOptions optionsFor(const ScratchData& data, bool simulator) {
    engine::AppOptions options;
    options.dataDir = data.path;
    options.simulator = simulator;
    return options;
}

void BM_SettingsWrite(benchmark::State& state) {
    ScratchData data;
    engine::App app(optionsFor(data, state.range(0) == 1));
    auto& settings = app.get<vl::VLSettingsFile>();
    for (int i = 0; i < 20; ++i) settings.write("key" + std::to_string(i), i, true);
    double n = 0;
    for (auto _ : state) settings.write("coins", n++);
}
BENCHMARK(BM_SettingsWrite)->ArgName("simulator")->Arg(0)->Arg(1);

void BM_HundredKeyRecordRead(benchmark::State& state) {
    ScratchData data;
    engine::App app(optionsFor(data, state.range(0) == 1));
    auto& disk = app.get<vl::VLTableToDisk>();
    vl::Value record = vl::Value::table();
    for (int i = 0; i < 100; ++i)
        record.set("key" + std::to_string(i), vl::Value::record({{"level", i}, {"owned", i % 2 == 0}}));
    disk.write(record, "record.json");
    for (auto _ : state) benchmark::DoNotOptimize(disk.read("record.json"));
}
BENCHMARK(BM_HundredKeyRecordRead)->ArgName("simulator")->Arg(0)->Arg(1);

}  // namespace
