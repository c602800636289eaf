#pragma once
// The built-in player on the command line: --autoplay plays one game in the program's engine,
// --nights N plays N whole games in engines of their own and prints the balance (and writes it
// as JSON with --report, and the capture map with --capture-map).

#include <string>

#include "app/command_line.h"
#include "app/window_run.h"
#include "engine/ads/ads.h"

namespace engine {
class Display;
class Engine;
}

namespace app {

// One game from `first_screen` until it ends (or for --seconds). Prints one line saying how it
// went. 0, or 2 when a screen fails to load.
int run_autoplay(engine::Engine& engine, const Options& options, const std::string& first_screen);

// The built-in player on screen in the window, until the window closes (or --seconds). A press
// of a person (a touch, a click, a key, a stick pushed, the locked mouse moved) gives the game
// back: the player lets go of everything and plays no more. `run` carries the loop's other options;
// its own frame hooks run before the player's.
int run_autoplay_window(engine::Engine& engine, engine::Display& display, const Options& options, WindowRunOptions run);

// 0 when every game was played to its end (or stalled); 1 when a game failed (a worker died, a
// screen did not load); 2 when the report or the map could not be written.
int run_nights(const Options& options, const std::string& content_dir, const engine::AdSimulation& ads);

// The soak: prints its RESULT line; 0 when every check held, 1 when one failed.
int run_soak(const Options& options, const std::string& content_dir, const engine::AdSimulation& ads);

}  // namespace app
