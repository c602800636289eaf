/*
 * Turns the words of the command line into an Options value or an error message.
 * parse_command_line walks the words once, looks each name up in the two sets, and passes values
 * to set_value, which checks and stores them one at a time. Rules between options wait for
 * check_together after the last word, because options may come in any order. Errors travel as
 * strings, empty meaning success, and the first one ends the parse. A new option has to be added
 * in step to one of the sets, to the code that stores it and to the help text.
 */
#include "app/command_line.h"

#include "app/run_length.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>

#include "bot/difficulty.h"
#include "engine/platform/display.h"

namespace app {

namespace {

// The word must be used up to its last character: "30fps" stops at the f and is refused.
// from_chars skips no leading space and takes no plus sign, and a number too large for T comes
// back as an error instead of wrapping. For an unsigned T a minus sign is no part of a number, so
// "-1" fails too.
template <typename T>
std::optional<T> parse_whole(std::string_view word) {
    T value{};
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

// from_chars also reads "inf" and "nan" as numbers, which is why the finite test is needed: a NaN
// would pass range checks written as "below the least or above the most". Exponents are accepted,
// so "1e3" is 1000.
std::optional<double> parse_real(std::string_view word) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || word.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Options that take a value, and those that do not.
const std::set<std::string_view> valued = {"--screen",     "--seed",        "--prefs",        "--fps",
                                           "--seconds",    "--frames",      "--script",       "--trace",
                                           "--platform",   "--nights",      "--screenshot",   "--at",
                                           "--map",        "--window",      "--render-clip",  "--record-audio",
                                           "--difficulty", "--report",      "--capture-map",  "--jobs",
                                           "--soak",       "--record"};
// A name belongs in one set only. The parser treats a name found here as taking no value, whatever
// the other set says.
const std::set<std::string_view> flags = {"--headless", "--autoplay", "--help", "--fullscreen", "--no-vsync",
                                          "--stats"};

// "1280x720": each side a whole number from 1 to the largest a display takes.
bool parse_size(std::string_view word, int& width, int& height) {
    // Split at the first small x. "1280x720x2" leaves "720x2" for the second side, which
    // parse_whole refuses, and "1280x" leaves an empty word, refused as well.
    const auto x = word.find('x');
    if (x == std::string_view::npos) return false;
    auto w = parse_whole<int>(word.substr(0, x));
    auto h = parse_whole<int>(word.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > engine::max_display_side || *h > engine::max_display_side) return false;
    // Written only once both sides have passed, so a bad size leaves the caller's values as they
    // were.
    width = *w;
    height = *h;
    return true;
}

// Returns an empty string when the value was stored, else the message. bad builds it from the name
// and the value as typed, so "--fps 0" gives: --fps: "0" is not a whole number of frames a second
// from 1 to 1000. The caller has already looked the name up; a name that matches no branch would
// come back as success with nothing stored.
std::string set_value(Options& o, std::string_view name, const std::string& value) {
    auto bad = [&](const std::string& expected) {
        return std::string(name) + ": \"" + value + "\" is not " + expected;
    };
    if (name == "--screen") {
        if (value.empty()) return bad("a screen name");
        o.screen = value;
    } else if (name == "--seed") {
        // The type itself sets the range: 4294967295 fits in 32 bits, 4294967296 does not and
        // fails to parse.
        auto v = parse_whole<std::uint32_t>(value);
        if (!v) return bad("a whole number from 0 to 4294967295");
        o.seed = *v;
    } else if (name == "--prefs") {
        if (value.empty()) return bad("a file name");
        o.prefs_path = value;
    } else if (name == "--fps") {
        auto v = parse_whole<int>(value);
        // The limits in this message are typed out, so they have to change along with the constant
        // tested here. The same holds for the year and the 10000 below.
        if (!v || *v < 1 || *v > max_fps) return bad("a whole number of frames a second from 1 to 1000");
        o.fps = *v;
    } else if (name == "--seconds") {
        auto v = parse_real(value);
        // Zero is a valid length. It still counts as given, because later code asks whether the
        // optional holds a value, not whether that value is above zero.
        if (!v || *v < 0 || *v > max_run_seconds) return bad("a number of seconds from 0 to a year (31536000)");
        o.seconds = *v;
    } else if (name == "--frames") {
        auto v = parse_whole<std::int64_t>(value);
        // Only the lower limit is tested here. The upper one depends on --fps, which may come
        // later on the command line, so check_together applies it.
        if (!v || *v < 0) return bad("a whole number of frames (0 or more)");
        o.frames = *v;
    } else if (name == "--script") {
        if (value.empty()) return bad("a scenario file");
        o.script = value;
    } else if (name == "--trace") {
        // A lone "-" is stored like a file name; telling it apart is left to whoever opens the
        // trace.
        if (value.empty()) return bad("a file name or -");
        o.trace = value;
    } else if (name == "--platform") {
        if (value == "linux")
            o.platform = engine::Platform::linux_desktop;
        else if (value == "android")
            o.platform = engine::Platform::android;
        else
            return bad("a platform; write linux or android");
    } else if (name == "--nights") {
        auto v = parse_whole<int>(value);
        if (!v || *v < 1 || *v > max_nights) return bad("a whole number of games from 1 to 10000");
        o.nights = *v;
    } else if (name == "--difficulty") {
        // difficulty_named gives 0 for a name it does not know. Options uses the same 0 for "not
        // given", so it must not be stored as a choice.
        const int difficulty = bot::difficulty_named(value);
        if (!difficulty) return bad("a difficulty; write easy, medium or hard");
        o.difficulty = difficulty;
    } else if (name == "--report") {
        if (value.empty()) return bad("a file name");
        o.report = value;
    } else if (name == "--capture-map") {
        if (value.empty()) return bad("a file name");
        o.capture_map = value;
    } else if (name == "--jobs") {
        auto v = parse_whole<int>(value);
        // Starts at 1 because 0 in Options stands for "not given" and cannot be asked for by hand.
        if (!v || *v < 1 || *v > 256) return bad("a whole number of worker processes from 1 to 256");
        o.jobs = *v;
    } else if (name == "--record") {
        if (value.empty()) return bad("a file name");
        o.record = value;
    } else if (name == "--soak") {
        auto v = parse_whole<int>(value);
        if (!v || *v < 1 || *v > max_nights) return bad("a whole number of nights from 1 to 10000");
        o.soak = *v;
    } else if (name == "--screenshot") {
        if (value.empty()) return bad("a file name");
        o.screenshot = value;
    } else if (name == "--at") {
        auto v = parse_real(value);
        if (!v || *v < 0 || *v > max_run_seconds) return bad("a number of seconds from 0 to a year (31536000)");
        o.at = *v;
    } else if (name == "--map") {
        if (value.empty()) return bad("a file name");
        o.map = value;
    } else if (name == "--render-clip") {
        if (value.empty()) return bad("a clip name");
        o.render_clip = value;
    } else if (name == "--record-audio") {
        if (value.empty()) return bad("a file name");
        o.record_audio = value;
    } else if (name == "--window") {
        if (!parse_size(value, o.window_width, o.window_height))
            return bad("a size WxH, each side from 1 to " + std::to_string(engine::max_display_side));
    }
    return {};
}

// Rules between options, once every option has been read.
std::string check_together(const Options& o) {
    // The rules are tried from top to bottom and the first one broken is reported, so their order
    // decides which message a line with several conflicts gets.
    if (o.seconds && o.frames) return "--seconds and --frames both set the run length; give one";
    // At 60 frames a second the limit is 31536000 * 60 = 1892160000 frames. At 30 it is half that,
    // so the same --frames can pass with one --fps and fail with another.
    if (o.frames && static_cast<double>(*o.frames) > max_run_seconds * o.fps)
        return "--frames: " + std::to_string(*o.frames) + " frames at " + std::to_string(o.fps) +
               " a second run past a year of game time (31536000 s)";
    if (!o.script.empty()) {
        if (o.seconds || o.frames)
            return "--script runs as long as its scenario; --seconds and --frames are for runs without one";
        if (o.autoplay || o.nights) return "--script and --autoplay both drive the game; give one";
        if (!o.map.empty()) return "--map draws the house and exits; it does not run a scenario";
        if (!o.screenshot.empty()) return "--script takes its pictures with its screenshot command; drop --screenshot";
    }
    // is_headless covers more than the --headless flag: --record together with --map or
    // --screenshot is refused here as well.
    if (!o.record.empty() && o.is_headless())
        return "--record writes a run in the window as a scenario; a headless run is one already (--script)";
    // Because this comes before the --difficulty rule, a soak that gets that far has neither
    // --autoplay nor --nights, and --difficulty is then refused for it.
    if (o.soak && (o.autoplay || o.nights || !o.script.empty() || !o.map.empty()))
        return "--soak plays nights of its own; it runs without --autoplay, --nights, --script and --map";
    if (o.nights && (o.frames || !o.screen.empty() || o.trace || o.prefs_path))
        return "--nights plays whole games from the start, each in a fresh store; --frames, --screen, --trace and "
               "--prefs are for a single run";
    if (o.nights && o.seconds) return "--nights plays whole games; --seconds is for a single run";
    // With several of the three given, only the first in the order report, capture map, jobs is
    // named.
    if (!o.nights && (!o.report.empty() || !o.capture_map.empty() || o.jobs))
        return std::string(!o.report.empty() ? "--report" : !o.capture_map.empty() ? "--capture-map" : "--jobs") +
               " belongs to --nights N";
    if (o.difficulty && !o.autoplay && !o.nights) return "--difficulty is the built-in player's; add --autoplay";
    // This and the next rule make the pair complete in both directions. Past them, a screenshot
    // run is sure to have its moment in o.at.
    if (!o.screenshot.empty() && !o.at) return "--screenshot needs --at S, the second to save";
    if (o.at && o.screenshot.empty()) return "--at needs --screenshot FILE";
    if (!o.screenshot.empty() && (o.seconds || o.frames))
        return "--screenshot runs until --at; --seconds and --frames are for other runs";
    if (!o.screenshot.empty() && !o.map.empty()) return "--map and --screenshot each write a picture; give one";
    if (!o.render_clip.empty()) {
        // Picks the first conflicting option in this order for the message, or null when there is
        // none. With both --map and --trace given, only --map is named.
        const char* other = !o.screen.empty()       ? "--screen"
                            : !o.script.empty()     ? "--script"
                            : !o.map.empty()        ? "--map"
                            : o.autoplay            ? "--autoplay"
                            : !o.screenshot.empty() ? "--screenshot"
                            : !o.record_audio.empty() ? "--record-audio"
                            : o.seconds             ? "--seconds"
                            : o.frames              ? "--frames"
                            : o.trace               ? "--trace"
                                                    : nullptr;
        if (other) return std::string("--render-clip writes one clip and exits; it does not take ") + other;
    }
    if (!o.record_audio.empty() && !o.map.empty())
        return "--map draws the house and exits; there is no run to record with --record-audio";
    return {};
}

}  // namespace

// When an error is returned, the options hold whatever was stored before the bad word, so a caller
// has to look at ok() before using them.
CommandLine parse_command_line(std::span<const std::string> args) {
    CommandLine result;
    Options& o = result.options;
    std::set<std::string_view> given;
    // The body moves i on as well when an option takes the words after it, so a value is not read
    // again as an option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A view into the caller's words, not a copy. It stays valid when i moves on, because args
        // is not changed.
        std::string_view name = word;
        std::optional<std::string> inline_value;
        // Cut at the first equals sign only: "--report=a=b.json" gives the value "a=b.json".
        // "--fps=" gives an empty value that still counts as present, so the next word is not
        // taken in its place and set_value refuses the empty text.
        if (auto eq = word.find('='); word.starts_with("--") && eq != std::string::npos) {
            name = std::string_view(word).substr(0, eq);
            inline_value = word.substr(eq + 1);
        }
        // Values are consumed further down, so a word that arrives here without the two dashes
        // belongs to no option. Short forms such as "-h" end here too.
        if (!word.starts_with("--")) {
            result.error = "unexpected word \"" + word + "\"; options start with --";
            return result;
        }
        if (!valued.contains(name) && !flags.contains(name)) {
            result.error = "unknown option " + std::string(name);
            return result;
        }
        // The set's own entry is kept, a view of a literal that lives as long as the program. As
        // the name was cut before the equals sign, "--fps 30 --fps=60" is seen as the same option
        // twice.
        auto stored = valued.contains(name) ? *valued.find(name) : *flags.find(name);
        if (given.contains(stored)) {
            result.error = std::string(name) + " is given twice";
            return result;
        }
        given.insert(stored);
        if (flags.contains(name)) {
            // Tests for presence, not content, so "--stats=" is refused as well.
            if (inline_value) {
                result.error = std::string(name) + " takes no value";
                return result;
            }
            if (name == "--help") o.help = true;
            if (name == "--headless") o.headless = true;
            if (name == "--autoplay") o.autoplay = true;
            if (name == "--fullscreen") o.fullscreen = true;
            // The one flag that switches something off: vsync starts out true.
            if (name == "--no-vsync") o.vsync = false;
            if (name == "--stats") o.stats = true;
            continue;
        }
        std::string value;
        if (inline_value) {
            value = *inline_value;
        } else if (i + 1 < args.size()) {
            // Taken whatever it begins with. That lets "--trace -" through and brings "--seconds
            // -5" to the range check, which explains the fault better than "unexpected word"
            // would.
            value = args[++i];
        } else {
            result.error = std::string(name) + " needs a value";
            return result;
        }
        if (std::string e = set_value(o, name, value); !e.empty()) {
            result.error = e;
            return result;
        }
        // --render-clip NAME FILE: the second word is the WAV file.
        if (name == "--render-clip") {
            // Stricter than for a first value: a following option is not taken as the file name.
            // Since i already stands on the clip name or on the "--render-clip=NAME" word, the
            // file is the next word in both spellings.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                result.error = "--render-clip needs a clip name and a WAV file";
                return result;
            }
            o.render_clip_file = args[++i];
        }
    }
    // Help is shown even when options do not fit together, as in "--help --jobs 4". A word that is
    // wrong by itself has already returned an error above.
    if (o.help) return result;
    result.error = check_together(o);
    return result;
}

// The adjacent literals join into one string, so each line needs its own "\n" or it runs into the
// next. The defaults quoted here, such as 60 frames a second and 1280x720, repeat the initial
// values in Options by hand and must be changed with them.
std::string help_text() {
    return "usage: nighthouse [options]\n"
           "  --headless            no window (implied by --script, --map and --autoplay)\n"
           "  --screen NAME         first screen (default: the intro)\n"
           "  --seed N              seed of the random generator (default 1 headless, time-based windowed)\n"
           "  --prefs FILE          settings store file (default headless: a fresh store in memory;\n"
           "                        windowed: the user's data directory, e.g. ~/.local/share/nighthouse/)\n"
           "  --fps N               headless frames per second (default 60)\n"
           "  --seconds S | --frames N   headless run length (without a script; default 10 s)\n"
           "  --script FILE         run a scenario; exit status 0 when every expectation held\n"
           "  --trace FILE|-        write the trace (JSON Lines) to FILE, or to standard output\n"
           "  --platform NAME       linux (default) or android: what the game reads as its platform\n"
           "  --autoplay            the built-in player plays: walks, fetches items, hides, escapes; in the\n"
           "                        window until any real input takes the game back, with --headless one\n"
           "                        game (until it ends, or for --seconds)\n"
           "  --difficulty D        easy, medium or hard: what the built-in player chooses (default medium;\n"
           "                        with --nights, every difficulty in turn)\n"
           "  --nights N            the built-in player plays N whole games headless and prints the balance:\n"
           "                        escapes, captures, nights per game, the median night, where captures\n"
           "                        happened, adverts shown. Game i plays seed S + i (--seed S, default 1)\n"
           "    --report FILE.json      the balance as JSON\n"
           "    --capture-map FILE.png  the house map with where the bear caught the player\n"
           "    --jobs N                worker processes (default: one a core)\n"
           "  --soak N              N nights in one engine with stray input mixed in; checks that positions\n"
           "                        stay finite, no object outlives its screen and memory stays flat\n"
           "  --record FILE.scn     write the run in the window as a scenario that replays it (--script):\n"
           "                        the seed, the stored settings, every input and every frame's time step\n"
           "  --window WxH          the window's size (default 1280x720), also of screenshots\n"
           "  --fullscreen          start in full screen (F11 switches)\n"
           "  --no-vsync            do not wait for the screen's refresh (for measuring)\n"
           "  --stats               at exit: frames, frame time median and p99, draw calls, triangles\n"
           "  --screenshot FILE --at S   run to S seconds of game time (headless timing) and save that\n"
           "                        frame as a PNG, drawn offscreen\n"
           "  --map FILE.png        draw the house seen from above, each level beside the others\n"
           "  --record-audio FILE.wav   mix the run's sound in game time into a 16-bit stereo WAV file\n"
           "  --render-clip NAME FILE.wav   synthesise one clip into a 16-bit mono WAV file and exit\n"
           "  --help                this text\n"
           "\n"
           "Exit status: 0 success; 1 an expectation of the scenario failed; 2 a bad command line,\n"
           "a bad scenario line, or a screen or settings file that could not be loaded.\n";
}

}  // namespace app
