// The house drawn: frames of the game screen "mang" at 1280x720, offscreen, as the player sees
// it from where the night starts them, with the lights on, with the lights out, and with the
// lights out and the flashlight in hand; and the CPU side of a frame, the instances, lights
// and views gathered from the scene (FrameBuilder), which is all the renderer works out itself
// before it hands the lists to GL.
//
// Unless the environment says otherwise, frames are drawn by Mesa's software rasteriser on two
// threads under SDL's offscreen driver (SDL_VIDEODRIVER=offscreen, LIBGL_ALWAYS_SOFTWARE=1,
// LP_NUM_THREADS=2). A frame is timed from the start of its drawing to the end of the
// rasteriser's work (glFinish); the game's own step runs between frames, untimed. Beside the
// wall-clock median and 99th percentile, cpu_ms is the median CPU time a frame took over all
// threads, which a busy machine does not inflate.
//
// Output includes lines such as
//   RESULT workload=render_house lights=on median_ms=X p99_ms=Y draw_calls=N triangles=T check=ok
//   RESULT workload=render_build per_frame_us=X check=ok

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/display.h"
#include "engine/render/frame_builder.h"
#include "engine/render/render_list.h"
#include "engine/scene/registry.h"
#include "game/registry.h"

namespace {

constexpr int width = 1280, height = 720;
// NH_BENCH_FRAMES overrides the count, for runs under a profiler.
const int frames_per_case = std::getenv("NH_BENCH_FRAMES") ? std::max(1, std::atoi(std::getenv("NH_BENCH_FRAMES"))) : 300;

// How each case sets the house up, as a tester's hands would: the night's start, then the
// switch by the kitchen, then the flashlight picked up; back where the night starts, facing
// into bedroom 1 with its laser.
const std::string night_start = "seed 1\nstart mang\nframes 2\n";
const std::string lights_out = "place Player 22.85 6.15 -20.3 0\nframes 5\npress tuledkustu\nframes 2\n";
const std::string flashlight_in_hand = "place taskulamp 22.85 6.4 -19.9\nframes 40\npress haameractive\nframes 3\n";
const std::string back_to_start = "place Player 6.2 6.15 -19.7 90\nframes 20\n";
const std::string setups[] = {night_start + "frames 28\n", night_start + lights_out + back_to_start,
                              night_start + lights_out + flashlight_in_hand + back_to_start};

engine::Display* display() {
    static std::unique_ptr<engine::Display> d = [] {
        engine::DisplayOptions o;
        o.width = width;
        o.height = height;
        o.visible = false;
        o.vsync = false;
        std::string why;
        auto opened = engine::Display::open(o, why);
        if (!opened) std::fprintf(stderr, "bench_render: no display: %s\n", why.c_str());
        return opened;
    }();
    return d.get();
}

bool set_up(engine::Engine& e, const std::string& script, benchmark::State& state) {
    game::register_all(engine::registry());
    engine::registry().reset_variables();
    const app::ParsedScenario parsed = app::parse_scenario(script, "bench");
    if (!parsed.error.empty()) {
        state.SkipWithError(parsed.error.c_str());
        return false;
    }
    const app::RunResult run = app::run_scenario(e, parsed.scenario, {60, "mang", {}});
    if (run.status != 0) {
        state.SkipWithError(run.message.c_str());
        return false;
    }
    return true;
}

// CPU seconds of the whole process, all threads (the rasteriser's too): unlike the wall clock,
// it does not grow when other programs share the machine.
double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// mode 0: lights on; 1: lights out; 2: lights out, the flashlight in hand.
void BM_RenderHouse(benchmark::State& state) {
    engine::Display* d = display();
    if (!d) {
        state.SkipWithError("no display");
        return;
    }
    engine::Engine e(bench_support::quiet());
    if (!set_up(e, setups[static_cast<std::size_t>(state.range(0))], state)) return;
    // The first frames pay for compiling the shaders and growing the buffers.
    for (int i = 0; i < 10; ++i) {
        d->draw(e);
        d->finish();
    }
    std::vector<double> ms, cpu_ms;
    ms.reserve(frames_per_case);
    cpu_ms.reserve(frames_per_case);
    for (auto _ : state) {
        e.run_frame(1.0 / 60.0);
        const double cpu = process_seconds();
        const auto begin = std::chrono::steady_clock::now();
        d->draw(e);
        d->finish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        cpu_ms.push_back((process_seconds() - cpu) * 1000.0);
    }
    const engine::DisplayStats s = d->stats();
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["cpu_ms"] = percentile(cpu_ms, 0.5);
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["triangles"] = s.triangles;
    // Check that a frame was drawn with the scene in it (seen from bedroom 1, most of the house
    // lies behind its walls and is left out: the room's few hundred triangles remain, in as
    // little as one instanced draw with the lights out, and the canvas).
    const bool ok = e.screen() == "mang" && s.triangles > 300 && s.draw_calls >= 2;
    state.counters["check_ok"] = ok ? 1 : 0;
    if (!ok) bench_support::fail(state, "render_house", "the house was not drawn");
}
BENCHMARK(BM_RenderHouse)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(frames_per_case)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The CPU side of a frame: gathering what the house draws from its scene.
void BM_RenderBuild(benchmark::State& state) {
    engine::Engine e(bench_support::quiet());
    if (!set_up(e, setups[2], state)) return;
    const engine::Scene& scene = *e.scene();
    const auto* list = scene.find_module<engine::RenderList>();
    engine::FrameBuilder builder;
    std::size_t instances = 0;
    for (auto _ : state) {
        builder.build(scene, *list, static_cast<float>(width) / height);
        instances = builder.instances.size();
        benchmark::DoNotOptimize(instances);
    }
    state.counters["instances"] = static_cast<double>(instances);
    state.counters["lights"] = builder.light_count + (builder.shadow.on ? 1 : 0);
    const bool ok = instances > 50 && builder.shadow.on && builder.view.has_camera;
    state.counters["check_ok"] = ok ? 1 : 0;
    if (!ok) bench_support::fail(state, "render_build", "the frame was not gathered");
}
BENCHMARK(BM_RenderBuild)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

using bench_support::counter;

// The RESULT line of a finished run.
void print_result(const benchmark::BenchmarkReporter::Run& r) {
    const char* const cases[] = {"lights=on", "lights=off", "lights=off flashlight=on"};
    const std::string name = r.benchmark_name();
    const char* check = counter(r, "check_ok") == 1 ? "ok" : "failed";
    for (int m = 0; m < 3; ++m)
        if (name.rfind("BM_RenderHouse/" + std::to_string(m), 0) == 0)
            std::printf("RESULT workload=render_house size=%dx%d %s median_ms=%.2f p99_ms=%.2f "
                        "cpu_ms=%.2f draw_calls=%.0f triangles=%.0f check=%s\n",
                        width, height, cases[m], counter(r, "median_ms"), counter(r, "p99_ms"), counter(r, "cpu_ms"),
                        counter(r, "draw_calls"), counter(r, "triangles"), check);
    if (name.rfind("BM_RenderBuild", 0) == 0)
        std::printf("RESULT workload=render_build per_frame_us=%.2f instances=%.0f lights=%.0f check=%s\n",
                    r.GetAdjustedRealTime(), counter(r, "instances"), counter(r, "lights"), check);
}

}  // namespace

int main(int argc, char** argv) {
    // Mesa's software rasteriser on two threads, with no desktop, unless told otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    if (engine::Display* d = display()) std::printf("bench_render: %s\n", d->description().c_str());
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return bench_support::failures == 0 ? 0 : 1;
}
