#pragma once
// The engine's audio: the clip bank, the backend that is open, and the frame's one pass that
// hands every source's state to it.
//
// The pass runs on the game thread at the end of each frame (frame step 9), after every update
// and the screen change, so what plays is what the frame's scripts left:
//   - a source that plays gets a voice (and its clip from the start); one played again starts
//     again; one that stopped, ended, was disabled or is gone has its voice stopped;
//   - each voice's gains: the source's volume, times 0 when muted (the voice runs on silently,
//     so an unmute resumes it in step), times its attenuation and pan from the camera;
//   - the listener volume is the master volume.
// Headless the backend is the null one and the pass works the same: the captions it writes
// and the gains it works out are the same as in the window.
//
// Attenuation, for a source at distance d from the camera with range R:
//   gain = min(1, 1 m / d) x max(0, 1 - d / R)
// that is inverse distance, brought smoothly to silence at the range. Pan: the sine of the
// source's horizontal angle from the camera's forward, p in -1 (left) .. 1 (right); the far
// ear's gain is 1 - 0.75 |p|, the near ear's 1. Sources on a canvas, on the camera's own
// object tree (the player), or on a screen without a camera are neither attenuated nor panned.
//
// Captions: while the stored int "captions" is 1, the overlay's caption line names the cues
// that are heard (a clip with a caption, its source audible after attenuation, whatever the
// master volume), the two loudest, each with its direction when it is positional:
// "[heavy steps, left]  [laser hum]". A caption stays up at least the bank's caption_hold
// seconds after its cue began, so that a short sound can still be read.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/audio/clip_bank.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class AudioSource;
class Engine;
class Scene;
class SceneModule;

// The stored setting that switches the caption bar on (1) or off (0, the default).
inline constexpr const char* captions_setting = "captions";

// What the pass worked out for one source in the frame (read by tests and captions).
struct HeardSource {
    float left = 0.0f, right = 0.0f;   // linear gains, before the master volume
    bool positional = false;
    const char* direction = "";        // "left", "right", "ahead", "behind"; "" when not positional
};

class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The clip bank from a clips file; on failure the bank is empty and clips_error() says why.
    bool load_clips(const std::string& path);
    void use_clips(std::shared_ptr<const ClipBank> bank);
    const ClipBank& clips() const { return *clips_; }
    const std::string& clips_error() const { return clips_error_; }

    // Backends (the null one until one of these). The window opens the device; --record-audio
    // opens the recorder. Each synthesises every clip at its rate first.
    bool open_device(const std::function<void(std::string_view)>& log, std::string* error);
    // The recording's first sample is the game clock `from` (the engine's clock when it starts).
    bool record_to(const std::string& wav_path, double from, std::string* error);
    void use_backend(std::unique_ptr<AudioBackend> backend);     // tests and benchmarks
    AudioBackend& backend() { return *backend_; }
    // Finishes the recording's file, if one is open; false with `error` when writing failed.
    bool close_recording(std::string* error);

    // The frame's pass; the engine calls it at the end of run_frame.
    void end_frame(Engine& engine);

    // The source as the last pass heard it; nothing when it had no voice.
    std::optional<HeardSource> heard(const AudioSource& source) const;

private:
    struct Voice {
        Ref<AudioSource> source;
        std::uint32_t plays = 0;
        bool used = false;
        std::int64_t freed_frame = -1;   // a voice freed in a frame is not handed out again in it
        HeardSource heard;
        // The recipe of the clip its source names, looked up when that name changes (or the
        // bank does), not at every frame.
        const ClipRecipe* recipe = nullptr;
        std::string recipe_clip;
        bool recipe_known = false;
    };
    struct Caption {
        const ClipRecipe* clip = nullptr;
        ObjectId source;
        std::uint32_t plays = 0;
        double began = 0.0, last_heard = 0.0;
        float loudness = 0.0f;
        const char* direction = "";
    };
    struct Listener;

    int voice_for(AudioSource& source, std::int64_t frame);
    void release_voices(std::int64_t frame);
    HeardSource hear(const AudioSource& source, const Listener& listener) const;
    const ClipRecipe* recipe_of(Voice& voice, const AudioSource& source);
    void forget_recipes();     // the bank changed: recipes are looked up again, captions made anew
    void note_caption(const AudioSource& source, const ClipRecipe* clip, const HeardSource& heard, double now);
    void write_captions(Engine& engine, double now);

    std::shared_ptr<const ClipBank> clips_;
    std::string clips_error_;
    std::unique_ptr<AudioBackend> backend_;
    class OfflineMixer* recorder_ = nullptr;      // the backend, while it is the recorder
    std::vector<Voice> voices_;
    std::vector<Caption> captions_;
    std::string caption_line_;
};

// The screen's list of sound sources and cameras, kept by the scene as components come and go.
std::unique_ptr<SceneModule> make_audio_scene();

}  // namespace engine
