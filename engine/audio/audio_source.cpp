#include "engine/audio/audio_source.h"

#include "engine/audio/clip_bank.h"
#include "engine/core/engine.h"

namespace engine {

void AudioSource::trace(const char* what) const {
    Trace& t = current().trace;
    if (t.is_open()) t.emit("sound", {{"object", object().name()}, {"what", what}});
}

// Whenever the source comes on (its object created or shown again, or the source itself
// enabled again), as a phone's engine does: a looping hum on an object that scripts hide and
// show would otherwise fall silent for good the first time it is hidden.
void AudioSource::on_enable() {
    if (play_on_awake) play();
}

float AudioSource::length() const {
    const ClipRecipe* recipe = current().audio.clips().find(clip);
    return recipe ? recipe->length : 0.0f;
}

void AudioSource::play() {
    // A disabled source, or one on an inactive object, cannot play.
    if (!is_active_and_enabled()) return;
    playing_ = true;
    ++plays_;
    ends_at_ = current().time.now() + length();
    trace("play");
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    trace("stop");
}

void AudioSource::set_mute(bool mute) {
    if (mute_ == mute) return;
    mute_ = mute;
    trace(mute ? "mute" : "unmute");
}

void AudioSource::update() {
    if (playing_ && !loop && current().time.now() + 1e-9 >= ends_at_) playing_ = false;
}

void AudioSource::on_disable() { playing_ = false; }

}  // namespace engine
