#include "engine/ui/pause_layer.h"

#include "engine/core/engine.h"

namespace engine {

void PauseLayer::pause() {
    paused_ = true;
    overlay_.pause = OverlayPanel{true, title, body};
}

void PauseLayer::resume() {
    if (!paused_) return;
    paused_ = false;
    just_resumed_ = true;
    overlay_.pause = OverlayPanel{};
}

bool PauseLayer::admit(bool press) {
    if (!paused_) return true;
    if (!press) return true;
    resume();
    return false;
}

bool PauseLayer::run_frame(Engine& engine, double measured_delta) {
    if (paused_) return false;
    engine.run_frame(just_resumed_ ? resume_frame_time : measured_delta);
    just_resumed_ = false;
    return true;
}

}  // namespace engine
