#pragma once
// The sound device through SDL2_mixer: one mixer channel a voice, the clips handed over once
// in the device's format, the master volume as the mixer's. SDL2_mixer mixes on its own
// thread; this side only calls it from the game thread, and none of its callbacks are ours.
//
// Opening starts SDL's audio subsystem by itself (the window opens video on its own). With no
// sound device, or one that refuses to open, it falls back to SDL's dummy driver with one log
// line, and the game goes on unchanged without being heard.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/backend.h"

struct Mix_Chunk;

namespace engine {

class DeviceBackend final : public AudioBackend {
public:
    static constexpr int wanted_rate = 44100;

    // Null with `error` when not even the dummy driver opens. `log` gets the fallback's line.
    static std::unique_ptr<DeviceBackend> open(const std::function<void(std::string_view)>& log, std::string* error);
    ~DeviceBackend() override;
    DeviceBackend(const DeviceBackend&) = delete;
    DeviceBackend& operator=(const DeviceBackend&) = delete;

    const std::string& driver() const { return driver_; }   // "pulseaudio", "dummy", ...

    int rate() const override { return rate_; }
    void play(int voice, const Clip& clip, bool loop) override;
    void stop(int voice) override;
    void set_gains(int voice, float left, float right) override;
    void set_master(float volume) override;
    void set_paused(bool paused) override;

    // What the mixer holds for a voice, as read back from it (tests).
    bool is_voice_playing(int voice) const;
    int voice_volume(int voice) const;                       // 0..128

private:
    DeviceBackend() = default;
    Mix_Chunk* chunk_for(const Clip& clip);
    void ensure_channels(int voice);

    struct Applied {
        int volume = -1;
        int left = -1, right = -1;
    };
    int rate_ = 0;
    int channels_ = 0;
    int master_ = -1;
    bool paused_ = false;
    std::string driver_;
    std::vector<Applied> applied_;
    std::unordered_map<const Clip*, Mix_Chunk*> chunks_;
    std::vector<std::vector<short>> buffers_;                // the chunks' samples, owned here
};

}  // namespace engine
