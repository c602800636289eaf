// A whole night of the house played headless by the built-in player, from the game screen's
// load to its end (the capture or the escape): how many times faster than real time it runs on
// one core, and the cost of one of its frames with the player's own work in it.
//
// Output includes a line
//   RESULT workload=night nights=N game_seconds=G realtime_factor=X slowest_night_factor=S
//          slowest_night_seed=K slowest_night_seconds=L per_frame_us=Y check=ok
// (X over all the nights together; S for the night that ran the slowest, whose seed is K and
// which lasted L seconds of game time: the short nights carry the screen's first frames and
// its closing frame over fewer frames, so they are usually the slowest)
// check=ok when every night ended (in a capture or the escape) within the time allowed.

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bot/bot.h"
#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "game/registry.h"
#include "game/state/screens.h"
#include "game/state/shared_state.h"

namespace {

constexpr double night_allowed = 1200.0;  // seconds of game time

struct Totals {
    double game_seconds = 0, wall_seconds = 0;
    double slowest_factor = 0;   // the night that ran the fewest times faster than real time
    std::uint32_t slowest_seed = 0;
    double slowest_seconds = 0;
    long long frames = 0;
    int nights = 0, unfinished = 0;
} totals;

// One night a run: seed 1, 2, ... on medium, each from the game screen's load.
void BM_Night(benchmark::State& state) {
    game::register_all(engine::registry());
    std::uint32_t seed = 1;
    for (auto _ : state) {
        game::shared::reset_shared_state();
        game::shared::ontrigger.mitmespaev = 2;
        game::shared::hardscene.midavajutab = 2;
        engine::EngineConfig config = bench_support::quiet();
        config.seed = seed++;
        engine::Engine e(config);
        std::string error;
        if (!e.open_screen_now(game::screen::mang, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        bot::Bot player(2);
        const auto begin = std::chrono::steady_clock::now();
        long long frames = 0;
        while (e.screen() == game::screen::mang && e.time.now() < night_allowed) {
            player.before_frame(e);
            e.run_frame(1.0 / 60.0);
            player.after_frame(e);
            ++frames;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(wall);
        const double factor = e.time.now() / wall;
        if (totals.nights == 0 || factor < totals.slowest_factor) {
            totals.slowest_factor = factor;
            totals.slowest_seed = config.seed;
            totals.slowest_seconds = e.time.now();
        }
        totals.game_seconds += e.time.now();
        totals.wall_seconds += wall;
        totals.frames += frames;
        ++totals.nights;
        if (e.screen() == game::screen::mang) ++totals.unfinished;
    }
}
BENCHMARK(BM_Night)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench_support::ResultReporter reporter([](const benchmark::BenchmarkReporter::Run&) {
        if (totals.nights == 0) return;
        if (totals.unfinished > 0) ++bench_support::failures;
        std::printf("RESULT workload=night nights=%d game_seconds=%.0f realtime_factor=%.0f slowest_night_factor=%.0f "
                    "slowest_night_seed=%u slowest_night_seconds=%.1f per_frame_us=%.1f check=%s\n",
                    totals.nights, totals.game_seconds, totals.game_seconds / totals.wall_seconds, totals.slowest_factor,
                    totals.slowest_seed, totals.slowest_seconds,
                    1e6 * totals.wall_seconds / static_cast<double>(totals.frames),
                    totals.unfinished == 0 ? "ok" : "failed");
    });
    bench_support::run(argc, argv, reporter);
    return bench_support::failures == 0 ? 0 : 1;
}
