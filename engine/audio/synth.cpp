/*
 * Renders a clip recipe into mono float samples by direct synthesis. synthesize makes one
 * Generator seeded from the clip's name and passes it through every layer and onset in order, and
 * render_onset adds each sound into the shared output buffer. For each sample the path is
 * oscillator or noise, then the high, band and low filters in series, then the envelope and gain.
 * Because gain variation, wobble and noise all draw from that one generator, adding, removing or
 * reordering a draw changes everything rendered after it in the clip.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float two_pi = 2.0f * pi;
constexpr float minus_60_db = 6.907755f;           // ln(1000)
constexpr int sweep_block = 16;                     // samples between a sweeping filter's updates
constexpr float seam_seconds = 0.05f;               // the crossfade that closes a looping clip

// sin(2 pi x) for x in [0, 1), by a folded 7th-order polynomial: the error stays near -80 dB,
// well below what the clips' own noise covers, at a fraction of std::sin's cost.
inline float sin_turns(float x) {
    // The shift and fold bring x into -0.25..0.25, where the polynomial is accurate. For x = 0.1
    // the shift gives -0.4, the fold gives -0.1, and the negated result is sin(0.2 pi), about
    // 0.588.
    x -= 0.5f;                                      // sin(2 pi (x + 1/2)) = -sin(2 pi x)
    if (x > 0.25f)
        x = 0.5f - x;
    else if (x < -0.25f)
        x = -0.5f - x;
    const float y = two_pi * x;
    const float y2 = y * y;
    return -y * (1.0f - y2 / 6.0f * (1.0f - y2 / 20.0f * (1.0f - y2 / 42.0f)));
}

// The clip's own generator (xorshift32), seeded from its name.
class Generator {
public:
    explicit Generator(const std::string& name) {
        std::uint32_t h = 2166136261u;              // FNV-1a
        for (unsigned char c : name) h = (h ^ c) * 16777619u;
        // Xorshift maps zero to zero for ever, so a zero hash is replaced by 1.
        state_ = h ? h : 1u;
    }
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Keeps the top 24 bits, which a float holds exactly, so the result can reach 0 but never 1.
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }   // 0..1
    float signed_unit() { return unit() * 2.0f - 1.0f; }                                // -1..1

private:
    std::uint32_t state_;
};

// A two-pole state-variable filter (trapezoidal integration), which stays stable while its
// cut-off moves.
class Filter {
public:
    // Recomputes the coefficients but leaves the integrator state alone, so it may be called in
    // the middle of a sound. q must not be zero.
    void set(float cutoff, float q, int rate) {
        // The tangent below grows without limit as the cut-off nears half the rate, so it is held
        // to 0.45 of it: 21600 Hz at 48000.
        const float fc = std::clamp(cutoff, 10.0f, 0.45f * static_cast<float>(rate));
        const float g = std::tan(pi * fc / static_cast<float>(rate));
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    enum class Out { low, band, high };
    float run(float x, Out out) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        // The two integrator states carry the signal's history from sample to sample, so each
        // sound needs its own Filter and one run per sample.
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        switch (out) {
            case Out::low:
                return v2;
            case Out::band:
                return v1 * k_;                     // unit gain at the centre
            case Out::high:
                break;
        }
        return x - k_ * v1 - v2;
    }

private:
    float k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

// 1 / sqrt(2), the two-pole Q with the flattest pass band and no peak at the cut-off.
constexpr float butterworth_q = 0.70710678f;

// A value moving exponentially from `from` to `to` over `samples`, then staying there.
float swept(const Sweep& s, int i, int samples) {
    if (!s.moves() || samples <= 0) return s.from;
    const float f = std::min(1.0f, static_cast<float>(i) / static_cast<float>(samples));
    // Equal times give equal ratios: from 200 to 800, the halfway value is 400. Both ends must be
    // non-zero and of the same sign.
    return s.from * std::pow(s.to / s.from, f);
}

// A phase in turns, 0..1, moving by `step` a sample.
inline void advance(float& phase, float step) {
    // One subtraction is enough only while step is no more than 1, that is, while the frequency
    // stays within the sample rate.
    phase += step;
    if (phase >= 1.0f) phase -= 1.0f;
}

// A smooth random curve in -1..1: straight lines between random points `rate` times a second.
class Wobble {
public:
    // Draws its two first points even when the rate is zero, so a layer without wobble still uses
    // up two numbers.
    Wobble(Generator& g, float rate, int sample_rate)
        : g_(g), step_(rate > 0 ? rate / static_cast<float>(sample_rate) : 0.0f), a_(g.signed_unit()),
          b_(g.signed_unit()) {}
    float next() {
        if (step_ == 0.0f) return 0.0f;
        t_ += step_;
        if (t_ >= 1.0f) {
            t_ -= 1.0f;
            a_ = b_;
            b_ = g_.signed_unit();
        }
        return a_ + (b_ - a_) * t_;
    }

private:
    Generator& g_;
    float step_, t_ = 0.0f, a_, b_;
};

// One onset of one layer, added into `out`.
void render_onset(const LayerRecipe& layer, float onset, float clip_length, bool loops, int rate, Generator& g,
                  std::vector<float>& out) {
    const float fr = static_cast<float>(rate);
    const int total = static_cast<int>(out.size());
    // With a decay the sound lasts for its envelope; without one it is held to the clip's end and
    // needs the release fade, as does a sound shortened by its duration.
    float span = layer.decay ? layer.attack + layer.hold + *layer.decay : clip_length - onset;
    bool cut = !layer.decay;
    if (layer.duration && *layer.duration < span) {
        span = *layer.duration;
        cut = true;
    }
    const int start = static_cast<int>(std::lround(onset * fr));
    // A layer that sounds through the whole of a looping clip runs on past the end by the
    // seam, and that tail is crossfaded into its head: the loop then joins without a click,
    // whatever the filters and phases were doing at the first sample.
    const bool seamless = loops && !layer.decay && !layer.duration && start == 0;
    // At 48000 samples a second the seam is 2400 samples, and a quarter of the clip at most when
    // the clip is short.
    const int seam = seamless ? std::min(static_cast<int>(std::lround(seam_seconds * fr)), total / 4) : 0;
    const int n = static_cast<int>(std::lround(span * fr)) + seam;
    // Leaves before any random draw, so an onset that makes no sound does not disturb the ones
    // after it.
    if (n <= 0 || (start >= total && !loops)) return;

    const float gain = layer.gain * (1.0f + layer.vary * g.signed_unit());
    const float pitch = 1.0f + layer.vary * g.signed_unit();
    // A seamless layer has no attack or release, since either would be heard as a dip on every
    // pass of the loop.
    const int attack_n = seamless ? 0 : static_cast<int>(std::lround(layer.attack * fr));
    const int hold_end = attack_n + static_cast<int>(std::lround(layer.hold * fr));
    const int release_n = cut && !seamless ? static_cast<int>(std::lround(layer.release * fr)) : 0;
    // Multiplied in once a sample, this brings the level to 1/1000 after the decay time, which is
    // also where the span ends.
    const float decay_step = layer.decay ? std::exp(-minus_60_db / (*layer.decay * fr)) : 1.0f;
    const int glide_n = static_cast<int>(std::lround((layer.freq.over > 0 ? layer.freq.over : span) * fr));

    auto sweep_n = [&](const Sweep& s) { return static_cast<int>(std::lround((s.over > 0 ? s.over : span) * fr)); };
    Filter high, band, low;
    const int high_n = layer.highpass ? sweep_n(*layer.highpass) : 0;
    const int low_n = layer.lowpass ? sweep_n(*layer.lowpass) : 0;
    if (layer.highpass) high.set(layer.highpass->from, butterworth_q, rate);
    if (layer.bandpass) band.set(layer.bandpass->first, layer.bandpass->second, rate);
    if (layer.lowpass) low.set(layer.lowpass->from, butterworth_q, rate);

    std::vector<float> partial_phase(layer.partials.size(), 0.0f);
    Wobble wobble(g, layer.wobble.rate, rate);
    float phase = 0.0f, brown = 0.0f, decay_level = 1.0f;
    // The modulations' own phases; the tremolo's starts at a quarter turn, at its full level.
    float vibrato_phase = 0.0f, tremolo_phase = 0.25f;
    const float vibrato_step = layer.vibrato.rate / fr, tremolo_step = layer.tremolo.rate / fr;
    // The per-sample factor that covers the whole glide in glide_n steps. Being a ratio, it also
    // carries the random pitch over to the end frequency.
    const float glide_ratio =
        layer.freq.moves() && glide_n > 0 ? std::pow(layer.freq.to / layer.freq.from, 1.0f / glide_n) : 1.0f;
    float freq = layer.freq.from * pitch;

    for (int i = 0; i < n; ++i) {
        int at = start + i;
        if (at >= total) {
            if (!loops) break;
            // In a looping clip a tail that passes the end is added to the start, where the next
            // pass will play it.
            at %= total;
        }
        // Vibrato and wobble bend a copy, so their changes don't build up in the gliding
        // frequency.
        float f = freq;
        if (layer.vibrato.depth != 0.0f) {
            f *= 1.0f + layer.vibrato.depth * sin_turns(vibrato_phase);
            advance(vibrato_phase, vibrato_step);
        }
        if (layer.wobble.depth != 0.0f) f *= 1.0f + layer.wobble.depth * wobble.next();
        if (i < glide_n) freq *= glide_ratio;
        const float step = f / fr;

        float v = 0.0f;
        switch (layer.wave) {
            case LayerRecipe::Wave::sine:
                if (layer.partials.empty()) {
                    v = sin_turns(phase);
                } else {
                    // Each partial is a frequency multiple and a level, with its own phase so that
                    // multiples that aren't whole numbers stay continuous.
                    for (std::size_t p = 0; p < layer.partials.size(); ++p) {
                        v += layer.partials[p].second * sin_turns(partial_phase[p]);
                        advance(partial_phase[p], step * layer.partials[p].first);
                    }
                }
                break;
            case LayerRecipe::Wave::triangle:
                v = 4.0f * std::fabs(phase - 0.5f) - 1.0f;
                break;
            case LayerRecipe::Wave::saw:
                v = 2.0f * phase - 1.0f;
                break;
            case LayerRecipe::Wave::square:
                v = phase < 0.5f ? 1.0f : -1.0f;
                break;
            case LayerRecipe::Wave::noise:
                v = g.signed_unit();
                break;
            case LayerRecipe::Wave::brown:
                // A leaky running sum of noise: the 0.995 pulls it back towards zero, so it cannot
                // drift without bound.
                brown = 0.995f * brown + 0.1f * g.signed_unit();
                v = 0.5f * brown;
                break;
            case LayerRecipe::Wave::crackle:
                // The chance per sample makes density the average number of clicks a second: 480
                // at a rate of 48000 is a chance of 0.01.
                v = g.unit() < layer.density / fr ? g.signed_unit() : 0.0f;
                break;
        }
        advance(phase, step);

        // Updating a cut-off costs a pow and a tan, so it is done once a block rather than every
        // sample.
        if (i % sweep_block == 0) {
            if (layer.highpass && layer.highpass->moves())
                high.set(swept(*layer.highpass, i, high_n), butterworth_q, rate);
            if (layer.lowpass && layer.lowpass->moves()) low.set(swept(*layer.lowpass, i, low_n), butterworth_q, rate);
        }
        if (layer.highpass) v = high.run(v, Filter::Out::high);
        if (layer.bandpass) v = band.run(v, Filter::Out::band);
        if (layer.lowpass) v = low.run(v, Filter::Out::low);

        float env;
        if (i < attack_n) {
            env = static_cast<float>(i) / static_cast<float>(attack_n);
        } else if (i < hold_end || !layer.decay) {
            env = 1.0f;
        } else {
            decay_level *= decay_step;
            env = decay_level;
        }
        // Falls in a straight line from 1 to 1 / release_n at the last sample. It multiplies the
        // envelope, so it also works during an attack or decay.
        if (release_n && i >= n - release_n) env *= static_cast<float>(n - i) / static_cast<float>(release_n);
        // Head and tail weights add up to 1 wherever they overlap. With a total of 48000 and a
        // seam of 2400, sample 600 has weight 0.25 and sample 48600, which wraps onto it, has
        // 0.75.
        if (seam) {
            if (i < seam)
                env *= static_cast<float>(i) / static_cast<float>(seam);
            else if (i >= total)
                env *= 1.0f - static_cast<float>(i - total) / static_cast<float>(seam);
        }
        if (layer.tremolo.depth != 0.0f) {
            // Swings between 1 and 1 - depth: a depth of 0.4 moves the level between 1 and 0.6.
            env *= 1.0f - layer.tremolo.depth * 0.5f * (1.0f - sin_turns(tremolo_phase));
            advance(tremolo_phase, tremolo_step);
        }

        out[static_cast<std::size_t>(at)] += v * env * gain;
    }
}

}  // namespace

std::vector<float> synthesize(const ClipRecipe& recipe, int rate) {
    const auto total = static_cast<std::size_t>(std::lround(recipe.length * static_cast<float>(rate)));
    std::vector<float> out(total, 0.0f);
    if (total == 0) return out;
    Generator g(recipe.name);
    for (const LayerRecipe& layer : recipe.layers)
        for (float onset : layer.onsets) render_onset(layer, onset, recipe.length, recipe.loops, rate, g, out);
    // Clamped only after all layers are summed and the clip's gain applied, so layers may pass 1
    // on the way without being clipped.
    for (float& s : out) s = std::clamp(s * recipe.gain, -1.0f, 1.0f);
    return out;
}

}  // namespace engine
