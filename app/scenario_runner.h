#pragma once
// Runs a parsed scenario against a headless engine with a fixed frame time (1/fps).
//
// Commands run in order; only wait, frames and goto let time pass. Input
// that a command pushes (press, tap, touch, key, slider, toggle) takes effect at the input step
// of the next frame, as a device's would:
//
//   line                 frame n+1 input step           after frame n+1
//   press mangu          pointer down and up, click      the click handler has run
//   slider volume 0.5    set_value_from_user(0.5)        on_value_changed has fired
//   frames 1
//
// Exit status of a run: 0 every expectation held; 1 an expectation failed, or a command found
// the game not in the state it needs (press on a missing or hidden button, no advert loading);
// 2 a line that can never be right (an unknown screen, script type, field or property, a text
// where a number belongs, a command this build lacks) or a screen that failed to load. The
// message always names the file and line: "FILE:LINE: expect screen mang: the screen is surnud".
//
// Reading a VAR (see docs/scenarios.md and app/scenario.h): booleans read as 1 and 0; `ambient`
// reads as three numbers; `caption` and `advert` read as texts (the caption bar's line, and
// the advert panel's title and body on one line); a VAR whose object or script instance is
// absent reads as missing, which fails an expectation and traces as null.
//
// press, slider and toggle fail (status 1) while an advert covers the screen: the panel takes
// every press. A raw tap or touch is sent anyway, and reaches nothing.

#include <functional>
#include <optional>
#include <string>

#include "app/scenario.h"
#include "engine/core/math.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace app {

struct RunnerOptions {
    int fps = 60;
    // Opened before the first command that needs a screen, unless a `start` comes first.
    // Empty: run on the scene the engine already has (tests' fixture scenes).
    std::string first_screen = "intro";
    // Writes the current frame as a PNG (the `screenshot` command); false with the error. Null
    // when the program has no display to draw with.
    std::function<bool(const std::string& path, std::string& error)> screenshot;
};

struct RunResult {
    int status = 0;       // 0, 1 or 2 as above
    std::string message;  // "FILE:LINE: ..." when status is not 0
};

// Runs `scenario` on `engine`, which must outlive the call. Counts that docs/scenarios.md gives
// "since the scenario began" (adverts, links, log lines) start when run() is called.
RunResult run_scenario(engine::Engine& engine, const Scenario& scenario, const RunnerOptions& options = {});

// Traces the settings store: every write as a "prefs" event, except one that repeats the value
// last traced for its key (a script writing the same value every frame is traced once until
// the value changes); every flush of a file-backed store as a "flush" event. Replaces the
// store's on_write and on_flush; call it after the engine has opened its store.
void trace_prefs(engine::Engine& engine);

// Moves `object` to the world `position` and, with `yaw`, turns it to face `yaw` degrees about
// the up axis (0 faces +z, 90 faces +x): the `place` command's warp. Its physics body goes
// with it, and its navigation agent is warped there; false when the agent finds no mesh near.
bool place_object(engine::Object& object, engine::Vec3 position, std::optional<float> yaw);

}  // namespace app
