// Memory over a long session: 500 screen loads in a row, the screens of the game in turn
// (menu, tutorial, difficulty, day screen, the house, victory, splash, intro, settings,
// countdown), each run for half a second. The peak resident size after 50 loads and after 500
// should be within 10%: nothing a screen builds (objects, bodies, the navigation mesh, sounds)
// may stay behind when it goes.
//
// Output:
//   RESULT workload=screen_loads loads=500 peak_rss_mb_after_50=X peak_rss_mb_after_500=Y growth_percent=Z check=ok

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "game/registry.h"
#include "game/state/screens.h"

namespace {

constexpr int loads = 500;
constexpr int early = 50;
constexpr double allowed_growth_percent = 10.0;

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ScreenLoads(benchmark::State& state) {
    game::register_all(engine::registry());
    engine::registry().reset_variables();
    engine::Engine e(bench_support::quiet());
    e.ads.manual = true;  // no advert is ever shown: the screens' own timers move them on
    double after_early = 0, after_all = 0;
    for (auto _ : state) {
        for (int i = 0; i < loads; ++i) {
            const char* screen = game::screen::all[static_cast<std::size_t>(i) % game::screen::all.size()];
            std::string error;
            if (!e.open_screen_now(screen, &error)) return bench_support::fail(state, "screen_loads", error);
            for (int f = 0; f < 30; ++f) e.run_frame(1.0 / 60.0);
            if (!e.fatal_error().empty()) return bench_support::fail(state, "screen_loads", e.fatal_error());
            if (i + 1 == early) after_early = peak_rss_mb();
        }
        after_all = peak_rss_mb();
    }
    const double growth = after_early > 0 ? (after_all - after_early) / after_early * 100.0 : 0.0;
    state.counters["after_50_mb"] = after_early;
    state.counters["after_500_mb"] = after_all;
    state.counters["growth_percent"] = growth;
    if (growth > allowed_growth_percent)
        bench_support::fail(state, "screen_loads", "the peak resident size grew by " + std::to_string(growth) + "%");
}
BENCHMARK(BM_ScreenLoads)->Iterations(1)->Unit(benchmark::kSecond);

void print_result(const benchmark::BenchmarkReporter::Run& r) {
    using bench_support::counter;
    std::printf(
        "RESULT workload=screen_loads loads=%d peak_rss_mb_after_50=%.1f peak_rss_mb_after_500=%.1f "
        "growth_percent=%.1f check=ok\n",
        loads, counter(r, "after_50_mb"), counter(r, "after_500_mb"), counter(r, "growth_percent"));
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return bench_support::failures == 0 ? 0 : 1;
}
