#pragma once
// What the benchmark programs share: a quiet headless engine and the program's main.

#include <chrono>
#include <cstdio>
#include <string>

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

// Runs the registered benchmarks with `reporter`, which prints the RESULT lines.
inline void run(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace bench_support
