/*
 * Once a frame, turns the state of the scene's sound sources into calls on the open backend and
 * into the overlay's caption line. The scene module gathers sources and cameras as components come
 * and go; end_frame then frees stale voices, gives playing sources a voice, works out their gains
 * from the listener and notes captions. A source and its voice refer to each other, the source by
 * index and the voice by a Ref, so both sides have to change together. Voices and captions also
 * keep raw pointers into the clip bank, which is why both ways of replacing the bank end in
 * forget_recipes.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/audio/device_backend.h"
#include "engine/audio/offline_mixer.h"
#include "engine/core/component_kinds.h"
#include "engine/core/engine.h"
#include "engine/core/lists.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

constexpr float reference_distance = 1.0f;    // metres at which a clip plays at its own level
constexpr float far_ear_drop = 0.75f;         // the far ear's loss at a source straight to the side
constexpr float audible = 0.05f;              // gain below which a cue is not captioned (-26 dB)
constexpr std::size_t caption_count = 2;      // cues named on the caption line at once

// The order of cameras matters: Listener takes the first usable one.
class AudioScene final : public SceneModule {
public:
    std::vector<AudioSource*> sources;
    std::vector<Camera*> cameras;

    void on_component_added(Component& c) override {
        const Kinds::Set k = kinds_.of(c);
        if (k & Kinds::bit<AudioSource>()) sources.push_back(&static_cast<AudioSource&>(c));
        if (k & Kinds::bit<Camera>()) cameras.push_back(&static_cast<Camera&>(c));
    }
    void on_component_removed(Component& c) override {
        const Kinds::Set k = kinds_.of(c);
        if (k & Kinds::bit<AudioSource>()) erase_once(sources, &static_cast<AudioSource&>(c));
        if (k & Kinds::bit<Camera>()) erase_once(cameras, &static_cast<Camera&>(c));
    }

private:
    using Kinds = ComponentKinds<AudioSource, Camera>;
    Kinds kinds_;
};

// An object without a parent is its own root, so comparing the addresses of two roots tells
// whether two objects share a tree.
const Object& root_of(const Object& o) {
    const Object* r = &o;
    while (r->parent()) r = r->parent();
    return *r;
}

}  // namespace

std::unique_ptr<SceneModule> make_audio_scene() { return std::make_unique<AudioScene>(); }

// Where the frame hears from: the first enabled camera on an active object.
struct AudioSystem::Listener {
    bool present = false;
    Vec3 position{0.0f};
    Quat inverse_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    const Object* root = nullptr;                  // the camera's object tree hears itself flat

    // Without a scene module or a usable camera, present stays false and hear treats every source
    // as flat.
    explicit Listener(const AudioScene* scene) {
        if (!scene) return;
        for (const Camera* c : scene->cameras)
            if (c->is_active_and_enabled()) {
                present = true;
                position = c->object().position();
                // Turns a world offset into the camera's own axes, so that hear can read x as
                // sideways and z as forward.
                inverse_rotation = glm::inverse(c->object().rotation());
                root = &root_of(c->object());
                return;
            }
    }
};

AudioSystem::AudioSystem() : clips_(std::make_shared<ClipBank>()), backend_(std::make_unique<NullBackend>()) {}

AudioSystem::~AudioSystem() { close_recording(nullptr); }

bool AudioSystem::load_clips(const std::string& path) {
    clips_error_.clear();
    std::shared_ptr<const ClipBank> bank = ClipBank::load(path, &clips_error_);
    // A failed load installs an empty bank, not null, because clips_ is dereferenced without a
    // check elsewhere.
    clips_ = bank ? bank : std::make_shared<ClipBank>();
    forget_recipes();
    return bank != nullptr;
}

void AudioSystem::use_clips(std::shared_ptr<const ClipBank> bank) {
    clips_ = std::move(bank);
    clips_error_.clear();
    forget_recipes();
}

void AudioSystem::forget_recipes() {
    // Clearing the flag forces a new lookup even where the source's clip name is unchanged.
    for (Voice& v : voices_) v.recipe_known = false;
    captions_.clear();      // they point into the old bank, which may be gone
}

void AudioSystem::use_backend(std::unique_ptr<AudioBackend> backend) {
    // Has to come before backend_ is replaced, since recorder_ points at the object that backend_
    // owns.
    close_recording(nullptr);
    // Voices belong to the backend that played them: the new one starts with none.
    for (Voice& v : voices_)
        if (AudioSource* s = v.source.get()) s->voice_ = -1;
    voices_.clear();
    captions_.clear();
    backend_ = std::move(backend);
    // Null for any other backend, which makes close_recording succeed at once.
    recorder_ = dynamic_cast<OfflineMixer*>(backend_.get());
    if (backend_->rate() > 0) clips_->clips_at(backend_->rate());
}

bool AudioSystem::open_device(const std::function<void(std::string_view)>& log, std::string* error) {
    std::unique_ptr<DeviceBackend> device = DeviceBackend::open(log, error);
    if (!device) return false;
    use_backend(std::move(device));
    return true;
}

bool AudioSystem::record_to(const std::string& wav_path, double from, std::string* error) {
    auto mixer = std::make_unique<OfflineMixer>(DeviceBackend::wanted_rate, from);
    // The file is opened before the switch, so a failure leaves the current backend and its voices
    // as they were.
    if (!mixer->record_to(wav_path)) {
        if (error) *error = "audio: cannot write the recording to \"" + wav_path + "\"";
        return false;
    }
    use_backend(std::move(mixer));
    return true;
}

bool AudioSystem::close_recording(std::string* error) {
    if (!recorder_) return true;
    OfflineMixer* r = recorder_;
    // Cleared before closing, so a later call, such as the destructor's, does not close the
    // recording again. The mixer itself stays on as the backend.
    recorder_ = nullptr;
    if (r->close()) return true;
    if (error) *error = "audio: writing the recording failed (is the disk full?)";
    return false;
}

// Hands out the lowest free index, passing over those freed in this frame, whose old sound has
// only just been told to fade. With voice 0 in use and voice 1 freed in frame 7, a request in
// frame 7 gets 2 and one in frame 8 gets 1. Adding a voice may move the vector, so references to
// voices do not survive this call.
int AudioSystem::voice_for(AudioSource& source, std::int64_t frame) {
    std::size_t i = 0;
    while (i < voices_.size() && (voices_[i].used || voices_[i].freed_frame == frame)) ++i;
    if (i == voices_.size()) voices_.emplace_back();
    Voice& v = voices_[i];
    v.used = true;
    v.source = Ref<AudioSource>(&source);
    v.plays = source.plays_;
    source.voice_ = static_cast<int>(i);
    return static_cast<int>(i);
}

// Voices whose source is gone, no longer plays, or plays another round.
void AudioSystem::release_voices(std::int64_t frame) {
    const int rate = backend_->rate();
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.used) continue;
        AudioSource* s = v.source.get();
        const int index = static_cast<int>(i);
        if (!s || !s->is_playing() || s->voice_ != index) {
            backend_->stop(index);
            if (s && s->voice_ == index) s->voice_ = -1;
            v = Voice{};
            // Set after the reset, which puts freed_frame back to -1.
            v.freed_frame = frame;
            continue;
        }
        // A replay leaves is_playing true, so the counter is what shows it. Several plays between
        // two passes give one restart, on the same voice.
        if (s->plays_ != v.plays) {
            v.plays = s->plays_;
            if (rate > 0)
                if (const Clip* clip = clips_->clip_at(s->clip, rate)) backend_->play(index, *clip, s->loop);
        }
    }
}

HeardSource AudioSystem::hear(const AudioSource& source, const Listener& listener) const {
    HeardSource h;
    float gain = source.mute() ? 0.0f : source.volume;
    const Object& o = source.object();
    const bool flat = !listener.present || &root_of(o) == listener.root || o.get_component_in_parent<Canvas>();
    if (flat) {
        h.left = h.right = gain;
        return h;
    }
    h.positional = true;
    const Vec3 offset = listener.inverse_rotation * (o.position() - listener.position);
    const float d = glm::length(offset);
    // At 3 m with a range of 15 m the factor is 1/3 x 0.8, about 0.27. The lower bound on d avoids
    // a division by zero for a source at the camera's position.
    gain *= std::min(1.0f, reference_distance / std::max(d, 1e-6f)) * std::max(0.0f, 1.0f - d / source.range);
    // Height is left out: a source straight above or below has almost no horizontal offset and
    // gets neither pan nor direction.
    const float across = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const float pan = across > 1e-3f ? offset.x / across : 0.0f;
    // A pan of 0.6 leaves the left ear 1 - 0.75 x 0.6 = 0.55 and the right ear 1. Below, pan is
    // negative, so adding it lowers the right ear alike.
    h.left = gain * (pan > 0.0f ? 1.0f - far_ear_drop * pan : 1.0f);
    h.right = gain * (pan < 0.0f ? 1.0f + far_ear_drop * pan : 1.0f);
    if (across > 1e-3f) {
        // With x as the first argument, 0 degrees is straight ahead and positive angles are to the
        // right: x = 2, z = 1 gives about 63 degrees, "right".
        const float degrees = glm::degrees(std::atan2(offset.x, offset.z));
        h.direction = std::fabs(degrees) <= 45.0f    ? "ahead"
                      : std::fabs(degrees) >= 135.0f ? "behind"
                      : degrees > 0.0f               ? "right"
                                                     : "left";
    }
    return h;
}

const ClipRecipe* AudioSystem::recipe_of(Voice& voice, const AudioSource& source) {
    // The flag is separate from the pointer because null is a valid answer: an unknown clip name
    // is remembered too, not searched for every frame.
    if (!voice.recipe_known || voice.recipe_clip != source.clip) {
        voice.recipe = clips_->find(source.clip);
        voice.recipe_clip = source.clip;
        voice.recipe_known = true;
    }
    return voice.recipe;
}

void AudioSystem::note_caption(const AudioSource& source, const ClipRecipe* clip, const HeardSource& heard, double now) {
    const float loudness = std::max(heard.left, heard.right);
    if (!clip || clip->caption.empty() || loudness < audible) return;
    const ObjectId id = source.object().id();
    auto it = std::find_if(captions_.begin(), captions_.end(),
                           [&](const Caption& c) { return c.source == id && c.clip == clip; });
    // A new play of the same cue reuses its entry but restarts began, and with it the hold time. A
    // cue too quiet to be noted returned above, so its entry keeps the old last_heard and can
    // expire.
    if (it == captions_.end() || it->plays != source.plays_) {
        if (it == captions_.end()) it = captions_.insert(captions_.end(), Caption{});
        it->clip = clip;
        it->source = id;
        it->plays = source.plays_;
        it->began = now;
    }
    it->last_heard = now;
    it->loudness = loudness;
    it->direction = heard.direction;
}

void AudioSystem::write_captions(Engine& engine, double now) {
    const float hold = clips_->caption_hold;
    // An entry goes only when it was not heard in this pass and its hold has run out. With a hold
    // of 2 s, a cue that began at 10.0 and fell silent at 10.5 stays until 12.0. This runs before
    // the setting is checked, so the list does not pile up while captions are off.
    std::erase_if(captions_, [&](const Caption& c) { return c.last_heard < now && now - c.began >= hold; });
    std::string& line = engine.overlay.caption;
    if (engine.prefs.get_int(captions_setting, 0) != 1 || captions_.empty()) {
        line.clear();
        return;
    }
    // The loudest first; a cue that has just ended (held for reading) after those still heard.
    std::sort(captions_.begin(), captions_.end(), [&](const Caption& a, const Caption& b) {
        const bool a_now = a.last_heard >= now, b_now = b.last_heard >= now;
        if (a_now != b_now) return a_now;
        return a.loudness > b.loudness;
    });
    line.clear();
    for (std::size_t i = 0; i < captions_.size() && i < caption_count; ++i) {
        const Caption& c = captions_[i];
        if (i) line += "  ";
        line += '[';
        line += c.clip->caption;
        if (*c.direction) {
            line += ", ";
            line += c.direction;
        }
        line += ']';
    }
}

void AudioSystem::end_frame(Engine& engine) {
    const double now = engine.time.now();
    const std::int64_t frame = engine.time.frame();
    // Goes first, so an offline mix renders the elapsed time with the previous frame's voices and
    // gains before this frame changes them.
    backend_->advance_to(now);
    backend_->set_master(std::max(0.0f, engine.listener.volume));
    release_voices(frame);

    Scene* scene = engine.scene();
    const AudioScene* audio = scene ? scene->find_module<AudioScene>() : nullptr;
    const Listener listener(audio);
    const int rate = backend_->rate();
    if (audio)
        for (AudioSource* s : audio->sources) {
            if (!s->is_playing()) continue;
            int index = s->voice_;
            // A negative index means the source has no voice yet. With a rate of 0 it still gets
            // one, so gains and captions are worked out without any clip being synthesised.
            if (index < 0) {
                index = voice_for(*s, frame);
                if (rate > 0)
                    if (const Clip* clip = clips_->clip_at(s->clip, rate)) backend_->play(index, *clip, s->loop);
            }
            // Taken only after voice_for, which may have moved the voices.
            Voice& v = voices_[static_cast<std::size_t>(index)];
            v.heard = hear(*s, listener);
            backend_->set_gains(index, v.heard.left, v.heard.right);
            note_caption(*s, recipe_of(v, *s), v.heard, now);
        }
    write_captions(engine, now);
}

std::optional<HeardSource> AudioSystem::heard(const AudioSource& source) const {
    // Release sets voice_ to -1, but a source stopped since the last pass keeps its voice, and so
    // its last result, until the next one.
    if (source.voice_ < 0 || source.voice_ >= static_cast<int>(voices_.size())) return std::nullopt;
    return voices_[static_cast<std::size_t>(source.voice_)].heard;
}

}  // namespace engine
