// nighthouse: the program. Reads the command line, the content's settings and, with --script,
// the whole scenario before the engine starts, so that every mistake in them is reported
// (exit status 2) before the first frame.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/frame_stats.h"
#include "app/recorder.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/settings_file.h"
#include "app/window_run.h"
#include "engine/audio/device_backend.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/platform/display.h"
#include "engine/scene/registry.h"
#include "game/registry.h"
#include "game/screens/game_settings.h"
#include "game/state/screens.h"
#include "tools/house_map.h"

namespace {

constexpr double default_seconds = 10.0;  // headless run length without a script

std::string content_dir() {
    if (const char* dir = std::getenv("NH_CONTENT_DIR"); dir && *dir) return dir;
    return std::string(NH_SOURCE_DIR) + "/content";
}

// The windowed program's store: $XDG_DATA_HOME/nighthouse, else ~/.local/share/nighthouse.
// Empty (a store in memory) when neither is known.
std::string user_prefs_path() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/nighthouse/prefs.json";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.local/share/nighthouse/prefs.json";
    return {};
}

engine::DisplayOptions display_options(const app::Options& o, bool visible) {
    engine::DisplayOptions d;
    d.width = o.window_width;
    d.height = o.window_height;
    d.fullscreen = o.fullscreen;
    d.vsync = o.vsync;
    d.visible = visible;
    return d;
}

// The folder a file would be written into exists (checked before a run, so that a long run
// does not end in an error it could have reported at once).
bool folder_exists(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

std::uint32_t time_seed() {
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

// --render-clip NAME FILE: the clip as the mixer plays it, mono, at the mixer's rate.
int render_clip(const std::string& content, const std::string& name, const std::string& file) {
    std::string error;
    std::shared_ptr<const engine::ClipBank> bank = engine::ClipBank::load(content + "/audio/clips.json", &error);
    if (!bank) {
        std::cerr << "nighthouse: " << error << "\n";
        return 2;
    }
    const engine::ClipRecipe* recipe = bank->find(name);
    if (!recipe) {
        std::cerr << "nighthouse: --render-clip: no clip named \"" << name << "\"; known clips: " << bank->names()
                  << "\n";
        return 2;
    }
    const std::vector<float> samples = engine::synthesize(*recipe, engine::DeviceBackend::wanted_rate);
    if (!engine::write_wav(file, engine::DeviceBackend::wanted_rate, samples)) {
        std::cerr << "nighthouse: --render-clip: cannot write \"" << file << "\"\n";
        return 2;
    }
    return 0;
}

// Ends the recording, if there is one; a write that failed turns a good run into status 2.
int finish_recording(engine::Engine& engine, int status) {
    std::string error;
    if (engine.audio.close_recording(&error)) return status;
    std::cerr << "nighthouse: " << error << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::CommandLine command_line = app::parse_command_line(args);
    if (!command_line.ok()) {
        std::cerr << "nighthouse: " << command_line.error << "\nTry 'nighthouse --help'.\n";
        return 2;
    }
    const app::Options& o = command_line.options;
    if (o.help) {
        std::cout << app::help_text();
        return 0;
    }

    std::optional<app::Scenario> scenario;
    if (!o.script.empty()) {
        app::ParsedScenario parsed = app::load_scenario_file(o.script);
        if (!parsed.ok()) {
            std::cerr << parsed.error << "\n";
            return 2;
        }
        scenario = std::move(parsed.scenario);
    }

    const std::string content = content_dir();
    if (!o.render_clip.empty()) return render_clip(content, o.render_clip, o.render_clip_file);
    const app::LoadedSettings settings = app::load_settings_file(content + "/settings.json");
    if (!settings.ok()) {
        std::cerr << settings.error << "\n";
        return 2;
    }
    game::register_all(engine::registry());
    game::set_game_settings(settings.settings.game);
    if (!o.screen.empty() && !engine::registry().find_screen(o.screen)) {
        std::cerr << "nighthouse: --screen: no screen named \"" << o.screen
                  << "\"; known screens: " << engine::registry().screen_names() << "\n";
        return 2;
    }

    // Whole games in engines of their own, in worker processes: nothing of this process's engine.
    if (o.nights) return app::run_nights(o, content, settings.settings.ads);
    if (o.soak) return app::run_soak(o, content, settings.settings.ads);

    // A windowed start opens the window now; when it cannot, it says why and runs headless
    // with the windowed defaults (time-based seed, the user's store) for the asked length.
    bool windowed = !o.is_headless();
    std::unique_ptr<engine::Display> display;
    std::string why;
    if (windowed) {
        display = engine::Display::open(display_options(o, true), why);
        if (!display) windowed = false;
    } else if (!o.screenshot.empty() || (scenario && app::takes_screenshots(*scenario))) {
        // Pictures without a desktop: a hidden display under whichever driver SDL finds.
        display = engine::Display::open(display_options(o, false), why);
        if (!display) {
            std::cerr << "nighthouse: " << (o.screenshot.empty() ? "screenshot" : "--screenshot")
                      << ": cannot draw: " << why << "\n";
            return 2;
        }
    }
    const bool user_store = !o.is_headless();
    engine::EngineConfig config;
    config.headless = !windowed;
    config.content_dir = content;
    config.seed = o.seed ? *o.seed : user_store ? time_seed() : 1;
    config.platform = o.platform;
    config.prefs_path = o.prefs_path ? *o.prefs_path : user_store ? user_prefs_path() : std::string();
    config.ads = settings.settings.ads;
    const double seconds = o.seconds.value_or(default_seconds);
    if (user_store && !windowed)
        std::cerr << "nighthouse: " << why << "; running headless for "
                  << (o.frames ? std::to_string(*o.frames) + " frames" : engine::Trace::json_number(seconds) + " s")
                  << " with seed " << config.seed << " instead (drive the game with --script FILE, "
                  << "watch it with --trace -)\n";

    std::ofstream trace_file;   // outlives the engine, which traces its last flush
    std::ofstream record_file;  // outlives the recorder
    engine::Engine engine(config);
    if (o.trace) {
        if (*o.trace == "-") {
            engine.trace.open(&std::cout);
        } else {
            trace_file.open(*o.trace, std::ios::binary | std::ios::trunc);
            if (!trace_file) {
                std::cerr << "nighthouse: cannot write the trace to \"" << *o.trace << "\"\n";
                return 2;
            }
            engine.trace.open(&trace_file);
        }
    }
    app::trace_prefs(engine);
    if (!engine.audio.clips_error().empty()) {
        std::cerr << "nighthouse: " << engine.audio.clips_error() << "\n";
        return 2;
    }
    // Sound: a recording mixes in game time; a window plays to the sound device (SDL's dummy
    // driver when there is none); a headless run stays silent.
    if (!o.record_audio.empty()) {
        std::string error;
        if (!engine.audio.record_to(o.record_audio, engine.time.now(), &error)) {
            std::cerr << "nighthouse: " << error << "\n";
            return 2;
        }
    } else if (windowed) {
        std::string error;
        if (!engine.audio.open_device([&engine](std::string_view line) { engine.log.write(line); }, &error))
            engine.log.write(error + "; the game goes on without sound");
    }

    // The house map: the game screen after one frame (the placement has run, the mesh exists).
    if (!o.map.empty()) {
        std::string error;
        if (!engine.open_screen_now(game::screen::mang, &error)) {
            std::cerr << "nighthouse: " << error << "\n";
            return 2;
        }
        engine.run_frame(1.0 / o.fps);
        if (tools::render_house_map(engine, o.map, &error) != 0) {
            std::cerr << "nighthouse: " << error << "\n";
            return 2;
        }
        return 0;
    }

    const std::string first_screen = o.screen.empty() ? game::screen::intro : o.screen;
    std::optional<app::Recorder> recorder;
    if (!o.record.empty()) {
        record_file.open(o.record, std::ios::binary | std::ios::trunc);
        if (!record_file) {
            std::cerr << "nighthouse: --record: cannot write \"" << o.record << "\"\n";
            return 2;
        }
        recorder.emplace(engine, record_file, first_screen);
    }
    if (o.autoplay && !windowed) return finish_recording(engine, app::run_autoplay(engine, o, first_screen));
    if (scenario) {
        app::RunnerOptions runner{o.fps, first_screen, {}};
        if (display)
            runner.screenshot = [&](const std::string& path, std::string& error) {
                return display->screenshot(engine, o.window_width, o.window_height, path, error);
            };
        app::RunResult result = app::run_scenario(engine, *scenario, runner);
        if (result.status != 0) std::cerr << result.message << "\n";
        return finish_recording(engine, result.status);
    }

    if (!o.screenshot.empty() && !folder_exists(o.screenshot)) {
        std::cerr << "nighthouse: --screenshot: the folder of \"" << o.screenshot << "\" does not exist\n";
        return 2;
    }
    std::string error;
    if (!engine.open_screen_now(first_screen, &error)) {
        std::cerr << "nighthouse: " << error << "\n";
        return 2;
    }
    app::FrameStats stats;
    int status = 0;
    if (windowed) {
        const app::WindowRunOptions run{o.seconds, o.stats ? &stats : nullptr, {}, {}};
        status = o.autoplay ? app::run_autoplay_window(engine, *display, o, run) : app::run_window(engine, *display, run);
    } else {
        // Headless timing: fixed frames. A screenshot runs as a `wait` to its second would.
        const double run_seconds = o.screenshot.empty() ? seconds : *o.at;
        const std::int64_t frames =
            o.frames && o.screenshot.empty() ? *o.frames : static_cast<std::int64_t>(std::ceil(run_seconds * o.fps - 1e-9));
        for (std::int64_t i = 0; i < frames && status == 0; ++i) {
            const auto begun = std::chrono::steady_clock::now();
            engine.run_frame(1.0 / o.fps);
            if (!engine.fatal_error().empty()) {
                std::cerr << "nighthouse: " << engine.fatal_error() << "\n";
                status = 2;
            }
            if (o.stats)
                stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count(), 0,
                          0);
        }
        if (status == 0 && !o.screenshot.empty() &&
            !display->screenshot(engine, o.window_width, o.window_height, o.screenshot, error)) {
            std::cerr << "nighthouse: --screenshot: " << error << "\n";
            status = 2;
        }
    }
    if (o.stats) std::cerr << stats.report() << "\n";
    return finish_recording(engine, status);
}
