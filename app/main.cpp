// nighthouse: the program. Reads the command line, the content's settings and, with --script,
// the whole scenario before the engine starts, so that every mistake in them is reported
// (exit status 2) before the first frame.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "app/settings_file.h"
#include "engine/core/engine.h"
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

std::uint32_t time_seed() {
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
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
    if (std::string option = app::unavailable_option(o); !option.empty()) {
        std::cerr << "nighthouse: " << option << " is not available yet\n";
        return 2;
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

    // Without a window program, a windowed start runs headless with the windowed defaults
    // (time-based seed, the user's store) for the asked length.
    const bool windowed = !o.is_headless();
    engine::EngineConfig config;
    config.headless = true;
    config.content_dir = content;
    config.seed = o.seed ? *o.seed : windowed ? time_seed() : 1;
    config.platform = o.platform;
    config.prefs_path = o.prefs_path ? *o.prefs_path : windowed ? user_prefs_path() : std::string();
    config.ads = settings.settings.ads;
    const double seconds = o.seconds.value_or(default_seconds);
    if (windowed)
        std::cerr << "nighthouse: the window program is not built yet; running headless for "
                  << (o.frames ? std::to_string(*o.frames) + " frames" : engine::Trace::json_number(seconds) + " s")
                  << " with seed " << config.seed << " instead (drive the game with --script FILE, "
                  << "watch it with --trace -)\n";

    std::ofstream trace_file;  // outlives the engine, which traces its last flush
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
    if (scenario) {
        app::RunResult result = app::run_scenario(engine, *scenario, {o.fps, first_screen});
        if (result.status != 0) std::cerr << result.message << "\n";
        return result.status;
    }

    std::string error;
    if (!engine.open_screen_now(first_screen, &error)) {
        std::cerr << "nighthouse: " << error << "\n";
        return 2;
    }
    const std::int64_t frames = o.frames ? *o.frames : static_cast<std::int64_t>(std::ceil(seconds * o.fps - 1e-9));
    for (std::int64_t i = 0; i < frames; ++i) {
        engine.run_frame(1.0 / o.fps);
        if (!engine.fatal_error().empty()) {
            std::cerr << "nighthouse: " << engine.fatal_error() << "\n";
            return 2;
        }
    }
    return 0;
}
