/*
 * Mixes voices by clock: play, stop and the gain setters only change state, and advance_to renders
 * the samples between the last mixed position and the new clock. It sums the active voices into
 * one block, applies the master volume, then hands the block to the file and the callback.
 */
#include "engine/audio/offline_mixer.h"

#include <cmath>

#include "engine/audio/clip_bank.h"

namespace engine {

bool OfflineMixer::record_to(const std::string& path) { return file_.open(path, rate_, 2); }

bool OfflineMixer::close() { return file_.close(); }

// Growing may move the voices, so a reference holds only until a higher index is asked for.
OfflineMixer::Voice& OfflineMixer::voice(int index) {
    if (index >= static_cast<int>(voices_.size())) voices_.resize(static_cast<std::size_t>(index) + 1);
    return voices_[static_cast<std::size_t>(index)];
}

void OfflineMixer::play(int index, const Clip& clip, bool loop) {
    Voice& v = voice(index);
    v = Voice{};
    // Kept by pointer: the clip must outlive its playing.
    v.clip = &clip;
    v.loop = loop;
    // An empty clip never becomes active, which keeps mix() from taking a remainder by zero.
    v.active = !clip.samples.empty();
    v.fresh = true;
}

void OfflineMixer::stop(int index) {
    Voice& v = voice(index);
    if (!v.active) return;
    v.stopping = true;
    v.target_left = v.target_right = 0.0f;
    if (v.fresh) v.active = false;           // stopped before a sample of it was mixed
}

void OfflineMixer::set_gains(int index, float left, float right) {
    Voice& v = voice(index);
    // A late gain would otherwise undo the fade to zero.
    if (v.stopping) return;
    v.target_left = left;
    v.target_right = right;
    if (v.fresh) {
        v.left = left;
        v.right = right;
    }
}

void OfflineMixer::set_master(float volume) {
    target_master_ = volume;
    // The first volume applies at once; later ones ramp over a block.
    if (!master_set_) master_ = volume;
    master_set_ = true;
}

void OfflineMixer::mix(Voice& v, float* out, std::int64_t frames) {
    const std::vector<float>& s = v.clip->samples;
    const auto length = static_cast<std::int64_t>(s.size());
    // Frames must be above 0, as advance_to ensures. From 0 to 1 over 4 frames the gains are 0.25,
    // 0.5, 0.75 and 1.
    const float inv = 1.0f / static_cast<float>(frames);
    const float step_left = (v.target_left - v.left) * inv, step_right = (v.target_right - v.right) * inv;
    float left = v.left, right = v.right;
    std::int64_t pos = v.position;
    const bool silent = left == 0.0f && right == 0.0f && step_left == 0.0f && step_right == 0.0f;
    if (silent) {
        // A muted voice keeps its place without being mixed.
        pos += frames;
        if (pos >= length) {
            // For a clip of 100 samples, position 90 plus 250 frames is 340, which wraps to 40.
            if (v.loop)
                pos %= length;
            else
                v.active = false;
        }
    } else {
        for (std::int64_t i = 0; i < frames; ++i) {
            if (pos >= length) {
                if (!v.loop) {
                    v.active = false;
                    break;
                }
                pos = 0;
            }
            left += step_left;
            right += step_right;
            const float x = s[static_cast<std::size_t>(pos++)];
            out[2 * i] += x * left;
            out[2 * i + 1] += x * right;
        }
    }
    v.position = pos;
    // Set to the exact target, dropping the rounding of the steps.
    v.left = v.target_left;
    v.right = v.target_right;
    v.fresh = false;
    if (v.stopping) v.active = false;
}

void OfflineMixer::advance_to(double now) {
    // Rounded from the absolute clock, so errors don't add up: steps of 306.25 samples reach 306
    // after one and 1225 after four.
    const auto target = static_cast<std::int64_t>(std::llround(now * rate_));
    const std::int64_t frames = target - mixed_;
    if (frames <= 0) return;
    // Cleared because mix() adds to it.
    block_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (Voice& v : voices_)
        if (v.active) mix(v, block_.data(), frames);
    const float inv = 1.0f / static_cast<float>(frames);
    const float step = (target_master_ - master_) * inv;
    float m = master_;
    for (std::int64_t i = 0; i < frames; ++i) {
        m += step;
        block_[2 * i] *= m;
        block_[2 * i + 1] *= m;
    }
    master_ = target_master_;
    mixed_ = target;
    if (file_.is_open()) file_.write(block_);
    if (on_block) on_block(block_);
}

}  // namespace engine
