#pragma once
// Turns SDL's input events into the engine's input: the mouse as pointer -1, keys by their
// lower-case names ("escape", "w", "space"), fingers by id, the gamepad's sticks and buttons
// (SDL's game controller), all positions in canvas pixels.
//
// Every input the program takes enters the engine through Input's push side here, between
// frames, so that what a frame sees is exactly what was pushed before it. The pause layer
// stands in front: while paused a press only resumes and goes no further.
//
//   device            what the engine hears
//   finger            a pointer with the finger's id (each followed by its id)
//   mouse, free       pointer -1: left button down and up, moves
//   mouse, locked     look motion (the cursor is hidden and still), no pointer events
//   keys              key down and up by name (no repeats)
//   gamepad sticks    axes -1..1 (the left one steers the joystick, the right one looks)
//   gamepad buttons   keys "gamepad_a", "gamepad_b", ...; B is also "escape" (back)
//   phone back key    "ac_back" and "escape"

#include <SDL.h>

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Input;
class PauseLayer;
struct Overlay;

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window's size in SDL's window coordinates (mouse and touch positions come in those).
    void set_window_size(int width, int height);
    Vec2 canvas_size() const { return canvas_; }
    // Handles one SDL event; false when it is not an input event.
    bool handle(const SDL_Event& event, Input& input, PauseLayer& pause, Overlay& overlay);
    // Locks (hides, holds still, reads as motion) or frees the cursor; where the driver cannot
    // lock (offscreen), the cursor stays free and the mouse keeps working as a pointer.
    void lock_cursor(bool locked);

private:
    Vec2 to_canvas(float window_x, float window_y) const;
    Vec2 window_size_{1280.0f, 720.0f};
    Vec2 canvas_{1920.0f, 1080.0f};
    bool controllers_ = false;              // the game controller subsystem is up
    std::vector<SDL_GameController*> open_;
    bool locked_ = false;
};

}  // namespace engine
