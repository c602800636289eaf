#pragma once
// The clips the program plays, as recipes the content can tune (content/audio/clips.json),
// synthesised by the program: no sound file ships and nothing is cached on disk.
//
// A clip is a mono sound of a fixed length, the sum of its layers. A layer is one voice (an
// oscillator or a noise) with an envelope, optional pitch and amplitude modulation and
// filters, started at one or more onsets:
//
//   "karu_sammud": {
//     "length": 1.2, "loops": true, "caption": "heavy steps",
//     "layers": [
//       {"wave": "brown", "at": 0.05, "every": 0.6, "count": 2, "attack": 0.01, "decay": 0.3,
//        "lowpass": 260, "gain": 0.9},
//       {"wave": "sine", "freq": [72, 40], "at": 0.05, "every": 0.6, "count": 2, "decay": 0.2}
//     ]
//   }
//
// Clip keys: length (seconds, above 0), layers, and optionally gain (linear, default 1),
// caption (the caption bar's words while the clip plays; none when absent) and loops (tails
// that run past the end wrap round to the start, so a looping source has no seam).
//
// Layer keys (all optional but wave):
//   wave       sine, triangle, saw, square, noise (white), brown (low rumble), crackle (sparse
//              clicks; "density" clicks a second, default 40)
//   freq       Hz, or [from, to]: an exponential glide over "glide" seconds (default: the
//              layer's span); not used by the noises
//   partials   sine only: [[ratio, gain], ...] summed at freq x ratio (bells, hums)
//   at, every, count   the onsets: at, at + every, ... (count of them, default 1)
//   attack     seconds of the linear rise (default 0.002)
//   hold       seconds at full level after the attack (default 0)
//   decay      seconds from the end of the hold to -60 dB; the layer ends there. Without it
//              the layer lasts "duration" (default: to the end of the clip) and fades out over
//              "release" seconds (default 0.005)
//   gain       linear (default 1); vary (0..1): each onset's gain and pitch drawn within
//              +-vary of the written values, from the clip's own seeded generator
//   vibrato, wobble, tremolo   [rate Hz, depth]: a sine, or a smooth random, pitch change of
//              +-depth (a ratio); an amplitude dip of depth (0..1)
//   lowpass, highpass   Hz, or [from, to] swept over "sweep" seconds (default: the span)
//   bandpass   [Hz, Q]
//
// Every clip's noise comes from its own generator seeded from its name, so a clip sounds the
// same on every run whatever --seed says, and synthesis never draws from the game's random.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Modulation {
    float rate = 0.0f;                      // Hz
    float depth = 0.0f;
};

// A value that may move from `from` to `to` over `over` seconds (0: the layer's span).
struct Sweep {
    float from = 0.0f;
    float to = 0.0f;
    float over = 0.0f;
    bool moves() const { return from != to; }
};

struct LayerRecipe {
    enum class Wave { sine, triangle, saw, square, noise, brown, crackle };
    Wave wave = Wave::sine;
    Sweep freq{220.0f, 220.0f, 0.0f};
    std::vector<std::pair<float, float>> partials;   // ratio, gain
    float density = 40.0f;                          // crackle: clicks a second
    std::vector<float> onsets{0.0f};                // seconds from the clip's start
    float attack = 0.002f;
    float hold = 0.0f;
    std::optional<float> decay;
    std::optional<float> duration;
    float release = 0.005f;
    float gain = 1.0f;
    float vary = 0.0f;
    Modulation vibrato, wobble, tremolo;
    std::optional<Sweep> lowpass, highpass;
    std::optional<std::pair<float, float>> bandpass; // Hz, Q
};

struct ClipRecipe {
    std::string name;
    float length = 1.0f;                            // seconds
    float gain = 1.0f;
    bool loops = false;
    std::string caption;                            // empty: the clip has no caption
    std::vector<LayerRecipe> layers;
};

// A clip ready to mix: its recipe and its samples at one rate.
struct Clip {
    const ClipRecipe* recipe = nullptr;
    int rate = 0;
    std::vector<float> samples;                     // mono, -1..1
};

class ClipBank {
public:
    // Parses the clips file; `file` names it in messages. An error says the file, the clip,
    // the layer and the key: `audio: "clips.json", clip "surm", layer 2, "freq": expected ...`.
    static std::shared_ptr<const ClipBank> parse(const std::string& text, const std::string& file,
                                                 std::string* error);
    // Reads and parses a file, once per process for each path (every engine of a test run
    // shares it). Null with `error` set when it cannot be read or parsed.
    static std::shared_ptr<const ClipBank> load(const std::string& path, std::string* error);

    const ClipRecipe* find(std::string_view name) const;
    const std::vector<ClipRecipe>& recipes() const { return recipes_; }
    std::string names() const;                      // "a, b, c" for messages
    float caption_hold = 1.5f;                      // seconds a caption stays up at least

    // Every clip synthesised at `rate`, in the order of recipes(), each clip on a thread of
    // its own (the program's start waits for the longest clip, not for all of them in turn).
    std::vector<Clip> synthesize_all(int rate) const;
    // The same, done once per rate and kept for the life of the bank.
    const std::vector<Clip>& clips_at(int rate) const;
    const Clip* clip_at(std::string_view name, int rate) const;

private:
    std::vector<ClipRecipe> recipes_;
    mutable std::map<int, std::vector<Clip>> synthesised_;
};

}  // namespace engine
