#pragma once
// What the benchmark programs share: a quiet headless engine and the program's main.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace bench_support {

// A headless engine whose log stays in memory, so that log lines do not time the terminal.
inline engine::EngineConfig quiet() {
    engine::EngineConfig c;
    c.echo_log = false;
    return c;
}

// Runs `frames` frames of `frame_time` and returns the wall-clock seconds they took, which the
// manual-time benchmarks hand to SetIterationTime.
inline double timed_frames(engine::Engine& e, int frames, double frame_time) {
    auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) e.run_frame(frame_time);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Failed checks of the program's runs; a program exits non-zero when there were any.
inline int failures = 0;

// Counts a failed check, says which workload failed and why, and ends the benchmark.
inline void fail(benchmark::State& state, const std::string& workload, const std::string& why) {
    ++failures;
    std::fprintf(stderr, "%s: check failed: %s\n", workload.c_str(), why.c_str());
    state.SkipWithError(("check failed: " + why).c_str());
}

// A run's counter, 0 when it has none.
inline double counter(const benchmark::BenchmarkReporter::Run& run, const char* key) {
    auto it = run.counters.find(key);
    return it == run.counters.end() ? 0.0 : double(it->second);
}

// Whether the run is the median of a benchmark's repetitions.
inline bool is_median(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate && run.aggregate_name == "median";
}

// The console's table, and each finished run without an error handed to `print`, which prints
// its RESULT line. No colours: an escape code at the start of a line would hide the RESULT
// line from the tools that collect it.
class ResultReporter : public benchmark::ConsoleReporter {
public:
    using Print = std::function<void(const Run&)>;
    explicit ResultReporter(Print print) : ConsoleReporter(OO_Tabular), print_(std::move(print)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) print_(r);
    }

private:
    Print print_;
};

// Runs the registered benchmarks with `reporter`, which prints the RESULT lines.
inline void run(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace bench_support
