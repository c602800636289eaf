// The canvas of the house as the player sees it mid-night: the joystick pushed, three context
// buttons on show with their labels (the mask stays as the night set it). Two costs: building the frame's quads on the CPU
// (what every frame pays before GL), and what drawing the canvas adds to a whole software-
// rendered frame at 1280x720 (offscreen; the frame read back, so the GL work is finished).
//
// Output includes lines such as
//   RESULT workload=canvas_house build_us=X quads=N glyphs=G check=ok
//   RESULT workload=canvas_house_frame size=1280x720 world=drawn|off with_ms=A without_ms=B added_ms=C
//          with_cpu_ms=D without_cpu_ms=E added_cpu_ms=F check=ok

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/display.h"
#include "engine/render/render_components.h"
#include "engine/scene/registry.h"
#include "engine/ui/canvas_draw_list.h"
#include "engine/ui/joystick.h"
#include "game/registry.h"
#include "game/state/shared_state.h"

namespace {

constexpr int width = 1280, height = 720;

// The house a few frames in, with what the canvas shows during play.
std::unique_ptr<engine::Engine> house(benchmark::State& state) {
    game::register_all(engine::registry());
    engine::registry().reset_variables();
    game::shared::ontrigger.mitmespaev = 2;
    auto e = std::make_unique<engine::Engine>(bench_support::quiet());
    std::string error;
    if (!e->open_screen_now("mang", &error)) {
        bench_support::fail(state, "canvas_house", error);
        return nullptr;
    }
    for (int i = 0; i < 10; ++i) e->run_frame(1.0 / 60.0);
    for (const char* shown : {"haameractive", "voodialla", "tuledkustu"})
        if (engine::Object* o = e->scene()->find(shown)) o->set_active(true);
    if (engine::Object* stick = e->scene()->find("leftController"))
        stick->get_component<engine::Joystick>()->hold({0.5f, 0.7f});
    return e;
}

void BM_CanvasBuild(benchmark::State& state) {
    auto e = house(state);
    if (!e) return;
    engine::CanvasDrawList list;
    for (auto _ : state) {
        list.build(e->scene(), e->ui, e->overlay, width, height);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    int glyphs = 0;
    for (const engine::CanvasVertex& v : list.vertices()) glyphs += v.glyph > 0.5f;
    state.counters["quads"] = static_cast<double>(list.vertices().size() / 6);
    state.counters["glyphs"] = glyphs / 6;
    // PICK UP, HIDE, LIGHTS OFF: 19 letters without spaces.
    if (glyphs / 6 != 19) bench_support::fail(state, "canvas_house", "the three labels were not all drawn");
}
BENCHMARK(BM_CanvasBuild)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

engine::Display* display = nullptr;

// Whole frames drawn and read back, the canvas switched on and off in turn (its root active
// or not), so that both sides see the same load on a shared machine; the medians are compared.
// Arg 1: the house as seen; arg 0: its camera switched off, so that the frame is only the
// clear, the resolve and the canvas, and the canvas's own cost stands out of less noise.
void BM_CanvasFrame(benchmark::State& state) {
    if (!display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    auto e = house(state);
    if (!e) return;
    engine::Object* canvas = e->scene()->find("Canvas");
    if (!canvas) return bench_support::fail(state, "canvas_house_frame", "the house has no Canvas");
    if (state.range(0) == 0)
        if (engine::Object* camera = e->scene()->find("MainCamera"))
            if (auto* c = camera->get_component<engine::Camera>()) c->set_enabled(false);
    std::vector<std::uint8_t> pixels;
    std::string error;
    // Wall time per frame, and the processor time of the drawing thread: what the frame costs
    // the program's own thread (the canvas's quads, the GL calls, and the part of the software
    // rasteriser's work done on the calling thread), which a busy machine disturbs less.
    std::vector<double> with, without, with_cpu, without_cpu;
    auto thread_ms = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    auto frame = [&](bool drawn) {
        canvas->set_active(drawn);
        const double cpu = thread_ms();
        auto begin = std::chrono::steady_clock::now();
        bool ok = display->capture(*e, width, height, pixels, error);
        (drawn ? with : without).push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        (drawn ? with_cpu : without_cpu).push_back(thread_ms() - cpu);
        return ok;
    };
    for (int i = 0; i < 3; ++i) frame(i % 2 == 0);   // shaders, atlases, buffers
    with.clear();
    without.clear();
    with_cpu.clear();
    without_cpu.clear();
    for (auto _ : state) {
        if (!frame(true) || !frame(false)) return bench_support::fail(state, "canvas_house_frame", error);
        benchmark::DoNotOptimize(pixels.data());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["with_ms"] = median(with);
    state.counters["without_ms"] = median(without);
    state.counters["with_cpu_ms"] = median(with_cpu);
    state.counters["without_cpu_ms"] = median(without_cpu);
}
BENCHMARK(BM_CanvasFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void report(const benchmark::BenchmarkReporter::Run& r) {
    using bench_support::counter;
    const std::string name = r.benchmark_name();
    if (name.rfind("BM_CanvasBuild", 0) == 0)
        std::printf("RESULT workload=canvas_house build_us=%.2f quads=%.0f glyphs=%.0f check=ok\n", r.GetAdjustedCPUTime(),
                    counter(r, "quads"), counter(r, "glyphs"));
    else if (name.rfind("BM_CanvasFrame", 0) == 0) {
        double with = counter(r, "with_ms"), without = counter(r, "without_ms");
        double with_cpu = counter(r, "with_cpu_ms"), without_cpu = counter(r, "without_cpu_ms");
        std::printf("RESULT workload=canvas_house_frame size=%dx%d world=%s with_ms=%.3f without_ms=%.3f added_ms=%.3f "
                    "with_cpu_ms=%.3f without_cpu_ms=%.3f added_cpu_ms=%.3f check=ok\n",
                    width, height, name.find("/1") != std::string::npos ? "drawn" : "off", with, without, with - without,
                    with_cpu, without_cpu, with_cpu - without_cpu);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string why;
    std::unique_ptr<engine::Display> d = engine::Display::open({.width = width, .height = height, .visible = false}, why);
    if (!d) std::fprintf(stderr, "canvas_house_frame: %s\n", why.c_str());
    display = d.get();
    bench_support::ResultReporter reporter(report);
    bench_support::run(argc, argv, reporter);
    display = nullptr;
    return bench_support::failures ? 1 : 0;
}
