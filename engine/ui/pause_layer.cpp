#include "engine/ui/pause_layer.h"

#include "engine/core/engine.h"

namespace engine {

void PauseLayer::pause(Overlay& overlay) {
    paused_ = true;
    overlay.pause = OverlayPanel{true, title, body};
}

void PauseLayer::resume(Overlay& overlay) {
    if (!paused_) return;
    paused_ = false;
    just_resumed_ = true;
    overlay.pause = OverlayPanel{};
}

bool PauseLayer::admit(bool press, Overlay& overlay) {
    if (!paused_ || !press) return true;
    resume(overlay);
    return false;
}

bool PauseLayer::run_frame(Engine& engine, double measured_delta) {
    // The sound holds while paused too: loops stay where they were and go on with the game.
    engine.audio.backend().set_paused(paused_);
    if (paused_) return false;
    engine.run_frame(just_resumed_ ? resume_frame_time : measured_delta);
    just_resumed_ = false;
    return true;
}

}  // namespace engine
