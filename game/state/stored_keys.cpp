/*
 * Reads and writes the settings in engine::prefs(), with the key's type choosing the float or int
 * overload; only float reads are clamped.
 */
#include "game/state/stored_keys.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace game {

float stored(key::FloatKey key) {
    // A stored sensitivity of 1e7 reads as 1.0 here, while the store keeps 1e7.
    return std::clamp(engine::prefs().get_float(key.name, key.fallback), key.min, key.max);
}
int stored(key::IntKey key) { return engine::prefs().get_int(key.name, key.fallback); }
void store(key::FloatKey key, float value) { engine::prefs().set_float(key.name, value); }
void store(key::IntKey key, int value) { engine::prefs().set_int(key.name, value); }

void apply_stored_volume() { engine::listener().volume = stored(key::volume); }

std::optional<bool> stored_mask_shown() {
    // An absent key reads as its fallback 0, so it hides the mask.
    switch (stored(key::ismaskon)) {
        case 1:
            return true;
        case 0:
            return false;
        default:
            return std::nullopt;
    }
}

void clear_progress_keys() {
    store(key::kaspulkees, 0);
    store(key::lukkonpeal, 0);
    store(key::tuledpolevad, 0);
}

}  // namespace game
