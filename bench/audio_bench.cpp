// Sound: the synthesis of every clip at start (as the program does it, a thread a clip), and
// the game thread's share of a night's sound
// with every source of the house playing at once.
//
// The night's frame is the audio pass alone (the clock moved on by 1/60 s, then the pass that
// the engine runs at the end of each frame), over three backends:
//   null       the headless pass: voices, gains and captions worked out, nothing mixed;
//   device     SDL2_mixer on its dummy driver: the pass and its calls into the mixer (the mixing
//              itself runs on SDL's own thread);
//   recorder   the offline mixer: the pass and the mix of the frame's 735 samples of every
//              voice on the game thread (what --record-audio costs).
//
// Output includes lines such as
//   RESULT workload=clip_synthesis clips=14 audio_s=29.1 ms=X check=ok
//   RESULT workload=night_audio backend=recorder sources=17 per_frame_us=X check=ok

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/device_backend.h"
#include "engine/audio/offline_mixer.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "game/registry.h"
#include "game/state/shared_state.h"

namespace {

using bench_support::quiet;

constexpr int rate = engine::DeviceBackend::wanted_rate;
constexpr double frame_time = 1.0 / 60.0;

void BM_ClipSynthesis(benchmark::State& state) {
    engine::Engine e(quiet());
    const engine::ClipBank& bank = e.audio.clips();
    double seconds = 0.0;
    for (const engine::ClipRecipe& r : bank.recipes()) seconds += r.length;
    std::size_t samples = 0;
    double energy = 0.0;
    for (auto _ : state) {
        samples = 0;
        energy = 0.0;
        const std::vector<engine::Clip> clips = bank.synthesize_all(rate);
        for (const engine::Clip& c : clips) {
            samples += c.samples.size();
            energy += double(c.samples[c.samples.size() / 2]) * c.samples[c.samples.size() / 2];
        }
        benchmark::DoNotOptimize(clips.data());
    }
    // Check: every clip came out at its length, and they are not all silent.
    const auto expected = static_cast<std::size_t>(std::lround(seconds * rate));
    const bool ok = bank.recipes().size() > 10 && samples + bank.recipes().size() >= expected &&
                    samples <= expected + bank.recipes().size() && energy > 0.0;
    state.counters["clips"] = static_cast<double>(bank.recipes().size());
    state.counters["audio_s"] = seconds;
    if (!ok) bench_support::fail(state, "clip_synthesis", "the clips are not their lengths, or silent");
}
BENCHMARK(BM_ClipSynthesis)->Unit(benchmark::kMillisecond)->MinTime(1.0);

enum class Backend { null, device, recorder };
const char* backend_name(Backend b) {
    return b == Backend::null ? "null" : b == Backend::device ? "device" : "recorder";
}

void BM_NightAudio(benchmark::State& state) {
    const auto backend = static_cast<Backend>(state.range(0));
    game::register_all(engine::registry());
    engine::registry().reset_variables();
    game::shared::ontrigger.mitmespaev = 2;
    engine::Engine e(quiet());
    std::int64_t mixed = 0;
    double level = 0.0;
    if (backend == Backend::device) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        if (!e.audio.open_device({}, &error)) {
            bench_support::fail(state, "night_audio", error);
            return;
        }
    } else if (backend == Backend::recorder) {
        auto mixer = std::make_unique<engine::OfflineMixer>(rate, e.time.now());
        mixer->on_block = [&](std::span<const float> block) {
            mixed += static_cast<std::int64_t>(block.size() / 2);
            for (float x : block) level = std::max(level, double(std::fabs(x)));
        };
        e.audio.use_backend(std::move(mixer));
    }
    std::string error;
    if (!e.open_screen_now("mang", &error)) {
        bench_support::fail(state, "night_audio", error);
        return;
    }
    for (int i = 0; i < 5; ++i) e.run_frame(frame_time);
    // Every source of the house at once, each looping so that none falls silent while timed.
    int sources = 0;
    for (const auto& o : e.scene()->objects())
        for (const auto& c : o->components())
            if (auto* s = dynamic_cast<engine::AudioSource*>(c.get())) {
                // The beams of the floor the player is not on are switched off: on with them.
                for (engine::Object* up = o.get(); up; up = up->parent()) up->set_active(true);
                s->loop = true;
                s->set_mute(false);
                s->play();
                sources += s->is_playing() ? 1 : 0;
            }
    e.time.begin_frame(frame_time);
    e.audio.end_frame(e);
    mixed = 0;
    int frames = 0;
    for (auto _ : state) {
        e.time.begin_frame(frame_time);
        e.audio.end_frame(e);
        ++frames;
    }
    bool ok = sources >= 16;
    for (const auto& o : e.scene()->objects())
        if (auto* s = o->get_component<engine::AudioSource>(); s && s->is_playing() && !e.audio.heard(*s)) ok = false;
    if (backend == Backend::recorder) ok = ok && mixed == static_cast<std::int64_t>(frames) * rate / 60 && level > 0.01;
    state.counters["sources"] = sources;
    if (!ok) bench_support::fail(state, "night_audio", "not every source had a voice, or the mix was empty");
}
BENCHMARK(BM_NightAudio)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void print_result(const benchmark::BenchmarkReporter::Run& r) {
    using bench_support::counter;
    const std::string name = r.benchmark_name();
    if (name.rfind("BM_ClipSynthesis", 0) == 0) {
        std::printf("RESULT workload=clip_synthesis clips=%.0f audio_s=%.1f ms=%.2f check=ok\n", counter(r, "clips"),
                    counter(r, "audio_s"), r.GetAdjustedRealTime());
    } else if (name.rfind("BM_NightAudio/", 0) == 0) {
        const int mode = std::atoi(name.c_str() + std::string("BM_NightAudio/").size());
        std::printf("RESULT workload=night_audio backend=%s sources=%.0f per_frame_us=%.2f check=ok\n",
                    backend_name(static_cast<Backend>(mode)), counter(r, "sources"), r.GetAdjustedRealTime());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return bench_support::failures ? 1 : 0;
}
