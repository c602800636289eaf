#pragma once
// The game clock. It advances at the start of every frame by the frame time times the time
// scale; inside fixed_update, delta() is the physics step's length instead.

#include <cstdint>

namespace engine {

class Time {
public:
    double now() const { return clock_; }                 // game clock, seconds
    float delta() const { return in_fixed_step_ ? fixed_delta : frame_delta_; }
    float frame_delta() const { return frame_delta_; }
    std::int64_t frame() const { return frame_; }

    float time_scale = 1.0f;
    float fixed_delta = 0.02f;                             // physics step, seconds
    int max_fixed_steps = 5;                               // per frame, so a slow frame cannot snowball

    // The frame loop's side.
    void begin_frame(double unscaled_delta);
    int take_fixed_steps();                                // how many physics steps this frame
    void set_in_fixed_step(bool in) { in_fixed_step_ = in; }

private:
    double clock_ = 0.0;
    double fixed_clock_ = 0.0;
    float frame_delta_ = 0.0f;
    std::int64_t frame_ = 0;
    bool in_fixed_step_ = false;
};

}  // namespace engine
