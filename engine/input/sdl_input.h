#pragma once
// Turns SDL's input events into the engine's input: the mouse as pointer -1, keys by their
// lower-case names ("escape", "w", "space"), fingers by id, all in canvas pixels.
//
// Every input the program takes enters the engine through Input's push side here, between
// frames, so that what a frame sees is exactly what was pushed before it.

#include <SDL.h>

#include "engine/core/math.h"

namespace engine {

class Input;

class SdlInput {
public:
    // The window's size in SDL's window coordinates (mouse and touch positions come in those).
    void set_window_size(int width, int height);
    // Handles one SDL event; false when it is not an input event.
    bool handle(const SDL_Event& event, Input& input);

private:
    Vec2 to_canvas(float window_x, float window_y) const;
    Vec2 window_size_{1280.0f, 720.0f};
};

}  // namespace engine
