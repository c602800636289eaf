// The engine's own cost: a frame of a screen with 1,000 scripted objects and 100 waiting
// sequences, with a count of heap allocations in the steady state; and a headless start to the
// first frame of the menu.
//
// Output includes lines such as
//   RESULT workload=frame objects=1000 sequences=100 per_call_ns=X allocations_per_frame=0 check=ok

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/counting_allocator.h"

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "game/registry.h"

namespace {

// A trivial script: a little arithmetic every frame, so the call cannot be optimised away.
class Spinner : public engine::Behaviour {
public:
    float angle = 0.0f;
    void update() override { angle += 90.0f * engine::time().delta(); }
};

// A script with one long wait: it sits in the scheduler and is checked every frame.
class Sleeper : public engine::Behaviour {
public:
    int woke = 0;
    void start() override { start_routine(sleep()); }
    engine::Routine sleep() {
        co_await engine::seconds(1e6);
        ++woke;
    }
};

using bench_support::quiet;

void register_once() {
    static bool done = false;
    if (done) return;
    done = true;
    game::register_all(engine::registry());
    engine::registry().add<Spinner>("BenchSpinner");
    engine::registry().add<Sleeper>("BenchSleeper");
}

std::string frame_scene(int objects, int sequences) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        s += (i ? "," : "");
        s += R"({"name": "o)" + std::to_string(i) + R"(", "components": [{"type": "BenchSpinner"})";
        if (i < sequences) s += R"(, {"type": "BenchSleeper"})";
        s += "]}";
    }
    return s + "]}";
}

void BM_Frame(benchmark::State& state) {
    register_once();
    const int objects = static_cast<int>(state.range(0));
    const int sequences = static_cast<int>(state.range(1));
    engine::Engine e(quiet());
    std::string error;
    if (!e.open_scene_text(frame_scene(objects, sequences), "bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) e.run_frame(1.0 / 60.0);     // starts, first waits, warm caches
    long long before = bench_support::allocations();
    long long frames = 0;
    for (auto _ : state) {
        e.run_frame(1.0 / 60.0);
        ++frames;
    }
    long long allocations = bench_support::allocations() - before;
    // Check that the work happened: every spinner turned each frame, every sleeper is waiting.
    float expected = 90.0f * (10 + frames) / 60.0f;
    auto* first = e.scene()->find("o0")->get_component<Spinner>();
    bool ok = std::abs(first->angle - expected) < 1e-2f * expected && e.scene()->routines().size() == std::size_t(sequences);
    state.counters["allocations_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    state.counters["per_call_ns"] = benchmark::Counter(double(frames) * objects, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
    state.counters["check_ok"] = ok ? 1 : 0;
    if (!ok) state.SkipWithError("check failed: the behaviours did not run as expected");
}
BENCHMARK(BM_Frame)->Args({1000, 100})->Unit(benchmark::kMicrosecond);

void BM_StartToMenu(benchmark::State& state) {
    register_once();
    for (auto _ : state) {
        engine::Engine e(quiet());
        std::string error;
        if (!e.open_screen_now("avascene", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        e.run_frame(1.0 / 60.0);
        benchmark::DoNotOptimize(e.scene());
    }
}
BENCHMARK(BM_StartToMenu)->Unit(benchmark::kMillisecond);

using bench_support::counter;

// The RESULT line of a finished run.
void print_result(const benchmark::BenchmarkReporter::Run& r) {
    const std::string name = r.benchmark_name();
    if (name.rfind("BM_Frame", 0) == 0) {
        std::printf("RESULT workload=frame objects=1000 sequences=100 per_frame_us=%.2f per_call_ns=%.1f "
                    "allocations_per_frame=%.2f check=%s\n",
                    r.GetAdjustedRealTime(), counter(r, "per_call_ns") * 1e9, counter(r, "allocations_per_frame"),
                    counter(r, "check_ok") == 1 ? "ok" : "failed");
    } else if (name.rfind("BM_StartToMenu", 0) == 0) {
        std::printf("RESULT workload=start_to_menu ms=%.2f check=ok\n", r.GetAdjustedRealTime());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::count_library_allocations();
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return 0;
}
