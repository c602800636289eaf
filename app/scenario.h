#pragma once
// Scenario files: what a tester's hands do, one command a line, parsed whole before any of it
// runs, so that a typo on line 40 is reported before 39 lines of play.
//
// Words are separated by spaces or tabs. A word that holds spaces is written in double quotes
// ("Day  1"); inside quotes \" is a quote and \\ a backslash. '#' at the start of a word begins
// a comment that runs to the end of the line ("ontrigger#koikvaja" is one word). The commands
// and their meaning are listed in docs/scenarios.md; each is one struct below.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ads/ads.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace app {

enum class Op { eq, ne, lt, le, gt, ge };
const char* op_text(Op op);

// A value as written, and as a number when it reads as one (true and false read as 1 and 0).
struct Word {
    std::string text;
    std::optional<double> number;
};

// What a VAR names. Fixed names first; then Class#field (a field of the one live instance of
// a script); then a dotted name, which is a shared variable when one is registered under the
// whole name and otherwise NAME.property of a scene object (split at the last dot).
//
// Fixed names besides those of docs/scenarios.md: `caption`, the caption bar's line as the player
// would read it ("" while no cue is captioned or captions are off), and `advert`, the advert
// panel's text ("Advert: Ends in 3 s"; "" while no advert covers the screen).
struct Var {
    enum class Kind {
        screen,
        time,
        frame,
        listener_volume,
        ambient,
        ads_initialized,
        ads_interstitial_requests,
        ads_interstitial_shows,
        ads_rewarded_requests,
        ads_rewarded_shows,
        links_opened,
        links_last,
        caption,
        advert,
        field,   // left#right
        dotted,  // left.right
    };
    Kind kind = Kind::screen;
    std::string text;  // as written
    std::string left, right;
};

// One line a command, so the list reads as a table.
// clang-format off
namespace cmd {
struct Seed { std::uint32_t seed; };
struct PrefsClear {};
struct PrefsSet { std::string key; std::optional<std::int32_t> whole; float real = 0; };  // whole: no '.'
struct SetPlatform { engine::Platform platform; };
struct Start { std::string screen; };
struct Wait { double seconds; };
struct Frames { std::int64_t count; };
struct Step { double seconds; };                           // one frame of that length
struct Mouse { engine::PointerEvent::Kind kind; engine::Vec2 at; };  // the mouse's pointer (-1)
struct Motion { engine::Vec2 delta; };                     // the locked mouse's motion
struct Pad { engine::GamepadAxis axis; float value; };
struct Press { std::string object; };
struct Tap { engine::Vec2 at; };
struct Touch { engine::PointerEvent::Kind kind; int finger; engine::Vec2 at; };
struct Stick { engine::Vec2 value; };
struct Look { engine::Vec2 delta; };
struct Key { std::string key; bool down; };
struct SetSlider { std::string object; float value; };
struct SetToggle { std::string object; bool on; };
struct Set { Var var; Word value; };
struct Place { std::string object; engine::Vec3 position; std::optional<float> yaw; };
struct Mark { std::string object; };
struct Goto { std::optional<std::string> object; engine::Vec3 point{0.0f}; double timeout = 60.0; };
struct AdsMode { bool manual; };
struct AdLoad { engine::AdKind kind; };
struct AdFail { std::string message; };                    // the interstitial
struct AdReward {};                                        // the rewarded advert
struct AdClose { engine::AdKind kind; };
struct Watch { Var var; };
struct Print { std::vector<Var> vars; };
struct ExpectScreen { std::string screen; };
struct ExpectCompare { Var var; Op op; Word value; };
struct ExpectActive { std::string object; bool active; };
struct ExpectPrefs { std::string key; double value; };
struct ExpectNoPrefs { std::string key; };
struct ExpectLog { std::string text; bool present; };
struct ExpectNear { std::string object; engine::Vec3 point; double distance; };
struct ExpectTravelled { std::string object; Op op; double distance; };
struct Screenshot { std::string file; };                  // the current frame as PNG
}  // namespace cmd
// clang-format on

using Action =
    std::variant<cmd::Seed, cmd::PrefsClear, cmd::PrefsSet, cmd::SetPlatform, cmd::Start, cmd::Wait, cmd::Frames,
                 cmd::Press, cmd::Tap, cmd::Touch, cmd::Stick, cmd::Look, cmd::Key, cmd::SetSlider, cmd::SetToggle,
                 cmd::Set, cmd::Place, cmd::Mark, cmd::Goto, cmd::AdsMode, cmd::AdLoad, cmd::AdFail, cmd::AdReward,
                 cmd::AdClose, cmd::Watch, cmd::Print, cmd::ExpectScreen, cmd::ExpectCompare, cmd::ExpectActive,
                 cmd::ExpectPrefs, cmd::ExpectNoPrefs, cmd::ExpectLog, cmd::ExpectNear, cmd::ExpectTravelled,
                 cmd::Screenshot, cmd::Step, cmd::Mouse, cmd::Motion, cmd::Pad>;

struct Command {
    int line = 0;
    std::string source;  // the line as written, without comment and outer spaces
    Action action;
};

struct Scenario {
    std::string file;  // names the file in messages
    std::vector<Command> commands;
};

struct ParsedScenario {
    Scenario scenario;
    std::string error;  // "FILE:LINE: message"; empty when the whole file is good
    bool ok() const { return error.empty(); }
};

// Parses scenario text; `file` names it in messages. The first bad line ends the parse.
ParsedScenario parse_scenario(const std::string& text, const std::string& file);
// Reads and parses a file ("FILE: cannot read the scenario" when it cannot be read).
ParsedScenario load_scenario_file(const std::string& path);

// True when the scenario takes pictures (a `screenshot` command): the program then opens a
// hidden display before it runs.
bool takes_screenshots(const Scenario& scenario);

// Splits one line into words (quotes removed); the comment is dropped. False with `error`
// for an unterminated quote or a quote inside a word.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error);

// A VAR as written in a scenario; false with `error` when it cannot name anything.
bool parse_var(const std::string& word, Var& var, std::string& error);

}  // namespace app
