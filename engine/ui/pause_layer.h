#pragma once
// The program's pause: when the window loses focus or is minimised, the game stops where it is
// and a "Paused" panel (Overlay::pause) says how to go on. It is a layer of the program between
// the devices and the engine: no scene or script sees it, and headless runs never have one.
//
//   event                           game frames      device events that reach Input
//   focus lost / minimised          none run         releases only (nothing stays held)
//   focus back                      none run         releases only
//   a press: tap, click, key        next frame runs  the press that resumed is held back
//
// While paused no frame runs at all, so no game time passes and nothing the game holds
// changes; the sound device holds every voice where it is. The first frame after resuming runs for `resume_frame_time`, not for the wall time
// the pause lasted.

#include "engine/ui/overlay.h"

namespace engine {

class Engine;

class PauseLayer {
public:
    static constexpr const char* title = "Paused";
    static constexpr const char* body = "Click, tap or press a key to go on";
    double resume_frame_time = 1.0 / 60.0;

    bool is_paused() const { return paused_; }
    void pause(Overlay& overlay);
    void resume(Overlay& overlay);

    // A device's event on its way to Input: `press` for a key or button down, a touch or click
    // down; false for a release, a move or an axis. Returns whether it goes on to Input.
    bool admit(bool press, Overlay& overlay);

    // One frame of the game unless paused; returns whether it ran.
    bool run_frame(Engine& engine, double measured_delta);

private:
    bool paused_ = false;
    bool just_resumed_ = false;
};

}  // namespace engine
