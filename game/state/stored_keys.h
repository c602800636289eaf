#pragma once
// The keys of the persistent settings store, the one list that every subsystem reads and
// writes them by, each with the default a read gets when the key is absent.
//
// A float key read back is kept within its range: the range of the slider that sets it, since
// a store edited by hand, or damaged in a way that still parses, may hold any finite float
// (a sensitivity of 1e7 would turn the view by millions of degrees a pixel).

#include <optional>

#include "engine/audio/audio_system.h"

namespace game::key {

struct FloatKey {
    const char* name;
    float fallback;
    float min;
    float max;
};
struct IntKey {
    const char* name;
    int fallback;
};

inline constexpr FloatKey volume{"volume", 1.0f, 0.0f, 1.0f};                // listener volume, 0 silent .. 1 full
inline constexpr FloatKey sensitivity{"sensitivity", 0.175f, 0.05f, 1.0f};   // the look's sensitivity sliders
inline constexpr IntKey ismaskon{"ismaskon", 0};                             // 1 mask shown, 0 hidden, else as built
inline constexpr IntKey kaspulkees{"kaspulkees", 0};                         // 1: the stick has been knocked out
inline constexpr IntKey captions{engine::captions_setting, 0};               // 1: the caption bar names the sounds
// Only ever cleared; nothing reads them back.
inline constexpr IntKey lukkonpeal{"lukkonpeal", 0};
inline constexpr IntKey tuledpolevad{"tuledpolevad", 0};

}  // namespace game::key

namespace game {

// The stored value, or the key's default; a float within the key's range.
float stored(key::FloatKey key);
int stored(key::IntKey key);
void store(key::FloatKey key, float value);
void store(key::IntKey key, int value);

// Sets the listener volume from the stored "volume". A slider's value reaches the listener
// only this way, when the next screen (or the night) that applies it starts.
void apply_stored_volume();

// What the stored "ismaskon" asks of a mask: true shown (1), false hidden (0), nothing for any
// other value, which leaves the mask and the settings toggles as their screen built them.
std::optional<bool> stored_mask_shown();

// Writes 0 under "kaspulkees", "lukkonpeal" and "tuledpolevad", in that order: a game's stored
// progress is gone.
void clear_progress_keys();

}  // namespace game
