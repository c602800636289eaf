#pragma once
// The program's command line: every option, checked as a whole before anything starts.
//
// A bad command line is refused with one message (the program prints it and exits with
// status 2). Options that only make sense together are checked here too: --report, --capture-map
// and --jobs belong to --nights, --screenshot and --at come as a pair, a scenario sets its own
// length, and the tools that write a file and exit (--map, --render-clip) run alone.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/input/input.h"

namespace app {

struct Options {
    bool help = false;
    bool headless = false;                  // --headless, or implied (see is_headless)
    std::string screen;                     // first screen; empty: the intro
    std::optional<std::uint32_t> seed;      // empty: 1 headless, time-based windowed
    std::optional<std::string> prefs_path;  // empty: in memory headless, the user's store windowed
    int fps = 60;                           // headless frames per second
    std::optional<double> seconds;          // headless run length without a script
    std::optional<std::int64_t> frames;
    std::string script;                // scenario file
    std::optional<std::string> trace;  // FILE, or "-" for standard output
    engine::Platform platform = engine::Platform::linux_desktop;
    bool autoplay = false;                  // also implied by --nights
    std::optional<int> nights;              // whole games played by the built-in player
    int difficulty = 0;                     // 1 easy, 2 medium, 3 hard; 0: not given
    std::string report;                     // --nights: the balance as JSON
    std::string capture_map;                // --nights: PNG of where the bear caught the player
    int jobs = 0;                           // --nights: worker processes; 0: one a core
    std::optional<int> soak;                // nights of the soak
    std::string record;                     // --record FILE.scn: the windowed run as a scenario
    std::string screenshot;    // PNG file
    std::optional<double> at;  // seconds
    std::string map;           // PNG file
    std::string render_clip;   // --render-clip NAME FILE: the clip's name
    std::string render_clip_file;
    std::string record_audio;  // WAV file of the run's mix
    int window_width = 1280;   // --window WxH: the window, or the size of a screenshot
    int window_height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool stats = false;        // print frame and drawing figures at exit

    // --script, --map, --nights, --soak, --render-clip and --screenshot run without a visible
    // window (a screenshot draws its frame offscreen); --autoplay plays in the window unless
    // --headless is given.
    bool is_headless() const {
        return headless || !script.empty() || !map.empty() || nights || soak || !screenshot.empty() ||
               !render_clip.empty();
    }
};

struct CommandLine {
    Options options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

// `args` are the words after the program name. Both "--fps 30" and "--fps=30" are accepted.
CommandLine parse_command_line(std::span<const std::string> args);

std::string help_text();


}  // namespace app
