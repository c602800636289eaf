#pragma once
// The recorder's backend: mixes the voices in game time, on the game thread, into 16-bit
// stereo blocks that go to a WAV file (--record-audio) or to a callback (benchmarks).
//
// Each frame's block runs from the clock of the frame before to this frame's clock, with the
// state the audio system gave at the end of the frame before, so a clip played in a frame
// starts at that frame's clock in the file. Gain changes ramp across the block (no zipper
// noise); a stop fades the voice out over the next block.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/audio/wav.h"

namespace engine {

class OfflineMixer final : public AudioBackend {
public:
    // The first block starts at the game clock `from`.
    OfflineMixer(int rate, double from) : rate_(rate), mixed_(static_cast<std::int64_t>(from * rate + 0.5)) {}

    // Writes the mix to `path` from now on; false when the file cannot be created.
    bool record_to(const std::string& path);
    // Ends the file (its header gets the sizes); false when a write failed.
    bool close();
    // Receives every mixed block besides (or instead of) the file: interleaved left, right.
    std::function<void(std::span<const float>)> on_block;

    int rate() const override { return rate_; }
    void advance_to(double now) override;
    void play(int voice, const Clip& clip, bool loop) override;
    void stop(int voice) override;
    void set_gains(int voice, float left, float right) override;
    void set_master(float volume) override;

    std::int64_t mixed_until() const { return mixed_; }   // in samples of the game clock

private:
    struct Voice {
        const Clip* clip = nullptr;
        bool loop = false;
        bool active = false;
        bool fresh = false;          // just played: the first gains apply at once, no ramp
        bool stopping = false;
        std::int64_t position = 0;   // next sample of the clip
        float left = 0.0f, right = 0.0f;
        float target_left = 0.0f, target_right = 0.0f;
    };
    Voice& voice(int index);
    void mix(Voice& v, float* out, std::int64_t frames);

    int rate_;
    std::vector<Voice> voices_;
    float master_ = 1.0f, target_master_ = 1.0f;
    bool master_set_ = false;
    std::int64_t mixed_ = 0;
    std::vector<float> block_;
    WavWriter file_;
};

}  // namespace engine
