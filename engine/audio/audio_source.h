#pragma once
// A sound source as state: the clip it plays, whether it loops, is muted or playing. The
// window program mixes the playing sources through SDL2_mixer; headless, a source simply
// counts its clip's length down. play, stop, mute and unmute are traced.

#include <string>

#include "engine/core/behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    std::string clip;                // name of a clip the program synthesises
    float length = 1.0f;             // seconds the clip lasts (a looping clip never ends)
    bool loop = false;
    bool play_on_awake = false;      // plays whenever it comes on: created, shown or enabled again
    float volume = 1.0f;

    void play();                     // from the start, also when already playing
    void stop();
    bool is_playing() const { return playing_; }
    bool mute() const { return mute_; }
    void set_mute(bool mute);

    void on_enable() override;
    void update() override;
    void on_disable() override;

private:
    friend struct ComponentFields;
    void trace(const char* what) const;
    bool playing_ = false;
    bool mute_ = false;
    double ends_at_ = 0.0;
};

}  // namespace engine
