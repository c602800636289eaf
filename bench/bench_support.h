#pragma once
// What the benchmark programs share: a quiet headless engine and the program's main.

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace bench_support {

// A headless engine whose log stays in memory, so that log lines do not time the terminal.
inline engine::EngineConfig quiet() {
    engine::EngineConfig c;
    c.echo_log = false;
    return c;
}

// Runs the registered benchmarks with `reporter`, which prints the RESULT lines.
inline void run(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace bench_support
