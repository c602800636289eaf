#include "engine/core/time.h"

namespace engine {

void Time::begin_frame(double unscaled_delta) {
    frame_delta_ = static_cast<float>(unscaled_delta * time_scale);
    clock_ += unscaled_delta * time_scale;
    ++frame_;
}

int Time::take_fixed_steps() {
    // Physics catches up with the clock in whole steps; the small epsilon keeps 50 Hz steps
    // under a 60 Hz frame from drifting a step late through rounding.
    int steps = 0;
    while (fixed_clock_ + fixed_delta <= clock_ + 1e-9 && steps < max_fixed_steps) {
        fixed_clock_ += fixed_delta;
        ++steps;
    }
    if (steps == max_fixed_steps && fixed_clock_ + fixed_delta <= clock_) fixed_clock_ = clock_;
    return steps;
}

}  // namespace engine
