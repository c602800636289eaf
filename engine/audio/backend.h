#pragma once
// Where the audio system's voices go: nowhere (headless), the sound device (SDL2_mixer), or
// an offline mix in game time (the recorder). The audio system calls a backend from the game
// thread only, once a frame: advance_to first, then the frame's changes.
//
// A voice is a small whole number the audio system hands out, one per playing source.

#include <string>

namespace engine {

struct Clip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The rate clips are synthesised at for this backend; 0: it makes no sound, and clips are
    // never synthesised for it.
    virtual int rate() const = 0;
    // The game clock has reached `now`: an offline mix renders the time up to it with the
    // state it was given last frame. A device plays on its own clock and ignores it.
    virtual void advance_to(double now) { (void)now; }
    // Plays `clip` on `voice` from its start (also when the voice plays already).
    virtual void play(int voice, const Clip& clip, bool loop) = 0;
    // Ends the voice with a fade short enough to sound like a stop and long enough not to click.
    virtual void stop(int voice) = 0;
    // Linear gains of the two channels, 0 or more; (0, 0) keeps the voice running silently.
    virtual void set_gains(int voice, float left, float right) = 0;
    virtual void set_master(float volume) = 0;
    // The program's pause: a device holds every voice where it is until resumed. An offline
    // mix needs nothing, since no game time passes while paused.
    virtual void set_paused(bool paused) { (void)paused; }
};

// Headless: every call does nothing.
class NullBackend final : public AudioBackend {
public:
    int rate() const override { return 0; }
    void play(int, const Clip&, bool) override {}
    void stop(int) override {}
    void set_gains(int, float, float) override {}
    void set_master(float) override {}
};

}  // namespace engine
