// The game screen "mang" as the player meets it: the screen load with its navigation mesh,
// a frame with the bear on patrol, and a frame during a chase with every rule running, with
// the heap allocations the frames make (the engine's, the game's and the physics and
// navigation libraries'); and ten minutes of the house headless from its load, as
// `nighthouse --headless --screen mang --seconds 600` plays it, against real time.
//
// Output includes lines such as
//   RESULT workload=house_patrol per_frame_us=X allocations_per_frame=0 check=ok
//   RESULT workload=house_ten_minutes seconds=X real_time_factor=Y check=ok

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/counting_allocator.h"

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/scene/registry.h"
#include "game/registry.h"
#include "game/state/shared_state.h"

namespace {

using bench_support::quiet;

bool open_house(engine::Engine& e, benchmark::State& state) {
    game::register_all(engine::registry());
    std::string error;
    if (!e.open_screen_now("mang", &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_HouseLoad(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::registry().reset_variables();
        game::shared::ontrigger.mitmespaev = 2;
        if (!cached) engine::NavWorld::clear_mesh_cache();
        engine::Engine e(quiet());
        state.ResumeTiming();
        if (!open_house(e, state)) return;
        benchmark::DoNotOptimize(e.scene());
        state.PauseTiming();
        bool ok = e.scene()->find("karu") != nullptr;
        if (auto* nav = engine::find_nav_world(*e.scene()); !nav || !nav->has_mesh()) ok = false;
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("check failed: the house has no bear or no navigation mesh");
            return;
        }
    }
}
BENCHMARK(BM_HouseLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// mode 0: the bear patrols while the player stands out of its notice; mode 1: the bear chases.
void BM_HouseFrame(benchmark::State& state) {
    const bool chase = state.range(0) != 0;
    engine::registry().reset_variables();
    game::shared::ontrigger.mitmespaev = 2;
    engine::Engine e(quiet());
    if (!open_house(e, state)) return;
    engine::Object* bear = e.scene()->find("karu");
    engine::Object* player = e.scene()->find("Player");
    if (!bear || !player) {
        state.SkipWithError("the house has no karu or no Player");
        return;
    }
    for (int i = 0; i < 30; ++i) e.run_frame(1.0 / 60.0);
    engine::Vec3 start = bear->position();
    double travelled = 0;
    engine::Vec3 last = start;
    long long frames = 0;
    const long long allocations_before = bench_support::allocations();
    for (auto _ : state) {
        if (chase) {
            // Hold the chase: the bear keeps its goal on the player, who stays out of reach.
            game::shared::enemychase.kuhulahed = 4;
            game::shared::ontrigger.peidab = false;
        }
        e.run_frame(1.0 / 60.0);
        ++frames;
        engine::Vec3 now = bear->position();
        if (chase && glm::distance(now, player->position()) < 4.0f) {
            // Keep the chase going: send the bear back before it can strike.
            if (auto* agent = bear->get_component<engine::NavAgent>()) agent->warp(start);
            now = last = bear->position();
        }
        travelled += glm::length(now - last);
        last = now;
        if (e.screen() != "mang") {
            state.SkipWithError("the night ended during the benchmark (capture or escape)");
            return;
        }
    }
    const long long allocations = bench_support::allocations() - allocations_before;
    // Check that the work was done: the bear walked (about its speed times the time).
    double seconds = frames / 60.0;
    bool ok = travelled > 0.2 * seconds || seconds < 1.0;
    state.counters["check_ok"] = ok ? 1 : 0;
    state.counters["bear_m_per_s"] = seconds > 0 ? travelled / seconds : 0;
    state.counters["allocations_per_frame"] = frames ? double(allocations) / double(frames) : 0;
    state.counters["allocations"] = double(allocations);
    state.counters["frames"] = double(frames);
    if (!ok) state.SkipWithError("check failed: the bear did not move");
}
BENCHMARK(BM_HouseFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Ten minutes of game time at 60 frames a second from the screen's load (its navigation mesh
// cached, as it is for every night after the first). Whatever the night brings (the bear may
// catch the player, who stands still) the frames go on, as in the headless program.
void BM_HouseTenMinutes(benchmark::State& state) {
    constexpr int frames = 600 * 60;
    for (auto _ : state) {
        engine::registry().reset_variables();
        game::shared::ontrigger.mitmespaev = 2;
        engine::Engine e(quiet());
        auto begin = std::chrono::steady_clock::now();
        if (!open_house(e, state)) return;
        for (int f = 0; f < frames; ++f) e.run_frame(1.0 / 60.0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        if (!e.fatal_error().empty() || e.time.frame() < frames) {
            bench_support::fail(state, "house_ten_minutes", "the run stopped early: " + e.fatal_error());
            return;
        }
    }
}
BENCHMARK(BM_HouseTenMinutes)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

using bench_support::counter;

// The RESULT line of a finished run (of the ten minutes, their median).
void print_result(const benchmark::BenchmarkReporter::Run& r) {
    const std::string name = r.benchmark_name();
    if (name.rfind("BM_HouseTenMinutes", 0) == 0) {
        if (!bench_support::is_median(r)) return;
        double seconds = counter(r, "seconds");
        std::printf("RESULT workload=house_ten_minutes seconds=%.3f real_time_factor=%.0f check=ok\n", seconds,
                    seconds > 0 ? 600.0 / seconds : 0.0);
    } else if (name == "BM_HouseLoad/0")
        std::printf("RESULT workload=house_load mesh=built ms=%.2f check=ok\n", r.GetAdjustedRealTime());
    else if (name == "BM_HouseLoad/1")
        std::printf("RESULT workload=house_load mesh=cached ms=%.2f check=ok\n", r.GetAdjustedRealTime());
    else if (name.rfind("BM_HouseFrame/", 0) == 0)
        std::printf("RESULT workload=%s per_frame_us=%.2f bear_m_per_s=%.2f allocations_per_frame=%.3f "
                    "allocations=%.0f frames=%.0f check=%s\n",
                    name.rfind("BM_HouseFrame/0", 0) == 0 ? "house_patrol" : "house_chase", r.GetAdjustedRealTime(),
                    counter(r, "bear_m_per_s"), counter(r, "allocations_per_frame"), counter(r, "allocations"),
                    counter(r, "frames"), counter(r, "check_ok") == 1 ? "ok" : "failed");
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::count_library_allocations();
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return 0;
}
