#pragma once
// The window program's loop: the real clock drives the frames.
//
//   each frame: poll the window (input for this frame)  run_frame(real time since the last,
//               at most 0.1 s)  draw  present (waits for the screen's refresh with vsync)
//   paused (the window lost focus): poll  draw  present, no run_frame; the press that
//               resumes belongs to the pause, and the next frame is an ordinary one
//
// Physics steps as headless: the engine's clock takes fixed steps out of whatever time passed.

#include <functional>
#include <optional>

namespace engine {
class Display;
class Engine;
}  // namespace engine

namespace app {

class FrameStats;

struct WindowRunOptions {
    std::optional<double> seconds;       // end after this much game time; empty: when closed
    FrameStats* stats = nullptr;          // filled when given
    // Around each frame the game runs (not while paused), after the window's input went in: a
    // player of the program's own (--autoplay).
    std::function<void(engine::Engine&)> before_frame;
    std::function<void(engine::Engine&)> after_frame;
};

// Runs until the window is closed (or `seconds` of game time); the exit status: 0, or 2 when a
// screen failed to load.
int run_window(engine::Engine& engine, engine::Display& display, const WindowRunOptions& options);

// A frame's time from the real clock: what passed since the last frame, at most `cap` seconds
// (a stall, a dragged window), so that the game never jumps ahead by more than one long frame.
double capped_frame_time(double elapsed_seconds, double cap = 0.1);

}  // namespace app
