#pragma once
// A sound source: the clip it plays, whether it loops, is muted or playing. Its state is the
// same headless and in the window: a played clip counts its length down (a looping one never
// ends), and the audio system (audio_system.h) hands that state to whatever backend is open
// once a frame, so scripts never ask what is heard. play, stop, mute and unmute are traced.
//
// Where it is heard: a source is attenuated by its distance from the camera and panned by its
// direction from it, out to `range` metres where it falls silent; sources on the canvas and
// on the camera's own object tree (the player) are heard as they are.

#include <cstdint>
#include <string>

#include "engine/core/behaviour.h"

namespace engine {

struct ClipRecipe;

class AudioSource : public Behaviour {
public:
    std::string clip;                // the name of a clip of the clip bank (content/audio/clips.json)
    bool loop = false;
    bool play_on_awake = false;      // plays whenever it comes on: created, shown or enabled again
    float volume = 1.0f;             // linear, 0 or more
    float range = 15.0f;             // metres from the camera at which the source falls silent

    void play();                     // from the start, also when already playing
    void stop();
    bool is_playing() const { return playing_; }
    bool mute() const { return mute_; }
    void set_mute(bool mute);
    // Seconds the clip lasts (0 when the clip bank has no such clip).
    float length() const;

    void on_enable() override;
    void update() override;
    void on_disable() override;

private:
    friend struct ComponentFields;
    friend class AudioSystem;
    void trace(const char* what) const;
    bool playing_ = false;
    bool mute_ = false;
    double ends_at_ = 0.0;
    std::uint32_t plays_ = 0;        // counts play(), so a replay restarts the voice
    int voice_ = -1;                 // the audio system's voice while one plays this source
};

}  // namespace engine
