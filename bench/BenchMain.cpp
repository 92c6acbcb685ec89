// The benchmark program's entry: Google Benchmark with a reporter that prints one line per
// figure, "figure NAME VALUE UNIT" (time per iteration in microseconds, or a counter).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Prints finished benchmark runs as plain lines on stdout: an error line for a failed run,
// otherwise its time followed by its counters. The library, started from main, calls ReportContext
// first and then ReportRuns with each batch.
class FigureReporter : public benchmark::BenchmarkReporter {
public:
    // Returning false here would keep the benchmarks from running.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // A run ended by SkipWithError has no usable time, so its message is printed instead.
            if (run.error_occurred) {
                std::printf("figure %s error %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                continue;
            }
            // The adjusted time is per iteration in the run's own unit, so 2.5 ms becomes 2500 us;
            // the last factor covers seconds.
            const double us = run.GetAdjustedRealTime() *
                              (run.time_unit == benchmark::kNanosecond    ? 1e-3
                               : run.time_unit == benchmark::kMicrosecond ? 1.0
                               : run.time_unit == benchmark::kMillisecond ? 1e3
                                                                          : 1e6);
            std::printf("figure %s %.4f us\n", run.benchmark_name().c_str(), us);
            for (const auto& [name, counter] : run.counters)
                std::printf("figure %s/%s %.4f %s\n", run.benchmark_name().c_str(), name.c_str(),
                            static_cast<double>(counter), name == "ratio" ? "x" : "value");
        }
        // Piped output is buffered, so flushing shows each batch as it finishes.
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the run, since it reads flags such as the benchmark filter.
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
