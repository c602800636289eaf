#include "engine/audio/device_backend.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/clip_bank.h"

namespace engine {

namespace {

constexpr int chunk_frames = 1024;        // about 23 ms a buffer at 44.1 kHz
constexpr int stop_fade_ms = 12;

bool open_mixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // No changes allowed: SDL converts to the hardware's format, so the clips' samples can be
    // handed over as they are.
    if (Mix_OpenAudioDevice(DeviceBackend::wanted_rate, AUDIO_S16SYS, 2, chunk_frames, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

int to_volume(float gain) { return std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

}  // namespace

std::unique_ptr<DeviceBackend> DeviceBackend::open(const std::function<void(std::string_view)>& log,
                                                   std::string* error) {
    if (!open_mixer()) {
        const std::string why = SDL_GetError();
        // Over an SDL_AUDIODRIVER that names a driver which cannot open, too.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!open_mixer()) {
            if (error) *error = "audio: no sound device (" + why + ") and the dummy driver failed too (" +
                                std::string(SDL_GetError()) + ")";
            return nullptr;
        }
        if (log) log("audio: no sound device (" + why + "); using the dummy driver, nothing will be heard");
    }
    std::unique_ptr<DeviceBackend> b(new DeviceBackend());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    b->rate_ = frequency;
    if (const char* d = SDL_GetCurrentAudioDriver()) b->driver_ = d;
    b->ensure_channels(15);
    return b;
}

DeviceBackend::~DeviceBackend() {
    Mix_HaltChannel(-1);
    for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceBackend::ensure_channels(int voice) {
    if (voice < channels_) return;
    // Grow in steps, so that a house full of sources reallocates the mixer's table only once.
    channels_ = Mix_AllocateChannels(std::max(voice + 1, channels_ + 16));
    applied_.resize(static_cast<std::size_t>(channels_));
}

Mix_Chunk* DeviceBackend::chunk_for(const Clip& clip) {
    if (auto it = chunks_.find(&clip); it != chunks_.end()) return it->second;
    std::vector<short>& pcm = buffers_.emplace_back(clip.samples.size() * 2);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const auto s = static_cast<short>(std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
        pcm[2 * i] = pcm[2 * i + 1] = s;
    }
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()), static_cast<Uint32>(pcm.size() * 2));
    chunks_[&clip] = chunk;
    return chunk;
}

void DeviceBackend::play(int voice, const Clip& clip, bool loop) {
    if (clip.samples.empty()) return;
    ensure_channels(voice);
    // Silent until the gains that follow in the same pass: the mixer's thread may run between
    // the two calls. A channel that ended has lost its panning effect too, so both are new.
    Mix_Volume(voice, 0);
    applied_[static_cast<std::size_t>(voice)] = {0, -1, -1};
    Mix_PlayChannel(voice, chunk_for(clip), loop ? -1 : 0);
}

void DeviceBackend::stop(int voice) {
    if (voice < channels_ && Mix_Playing(voice)) Mix_FadeOutChannel(voice, stop_fade_ms);
}

void DeviceBackend::set_gains(int voice, float left, float right) {
    ensure_channels(voice);
    Applied& a = applied_[static_cast<std::size_t>(voice)];
    // The channel's volume carries the louder side; the panning effect the balance between
    // the two, so that a quiet source keeps the mixer's finer steps.
    const float loud = std::max(left, right);
    const int volume = to_volume(loud);
    if (volume != a.volume) Mix_Volume(voice, a.volume = volume);
    const int l = loud > 0 ? std::clamp(static_cast<int>(std::lround(255.0f * left / loud)), 0, 255) : 255;
    const int r = loud > 0 ? std::clamp(static_cast<int>(std::lround(255.0f * right / loud)), 0, 255) : 255;
    if (l != a.left || r != a.right) {
        Mix_SetPanning(voice, static_cast<Uint8>(l), static_cast<Uint8>(r));
        a.left = l;
        a.right = r;
    }
}

void DeviceBackend::set_master(float volume) {
    const int v = to_volume(volume);
    if (v != master_) Mix_MasterVolume(master_ = v);
}

void DeviceBackend::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    paused ? Mix_Pause(-1) : Mix_Resume(-1);
}

bool DeviceBackend::is_voice_playing(int voice) const { return voice < channels_ && Mix_Playing(voice) != 0; }

int DeviceBackend::voice_volume(int voice) const { return voice < channels_ ? Mix_Volume(voice, -1) : 0; }

}  // namespace engine
