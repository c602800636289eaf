#pragma once
// The chain of screens: their names, the stored settings they share, and the few steps that
// several screens take alike (applying the stored volume and the mask, clearing the stored
// progress of a game).
//
// Six screens are loaded by name by the game's own scripts; the other four are reached from
// outside the chain (the first screen of the program, a menu's settings button, --screen).

#include <array>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"

namespace game {

namespace screen {
inline constexpr const char* avascene = "avascene";                // main menu
inline constexpr const char* opetustseen = "opetustseen";          // tutorial
inline constexpr const char* difficultyscene = "difficultyscene";  // difficulty choice
inline constexpr const char* surnud = "surnud";                    // day screen between nights
inline constexpr const char* mang = "mang";                        // the house, one night
inline constexpr const char* voitnud = "voitnud";                  // victory
inline constexpr const char* studio = "studio";                    // studio splash
inline constexpr const char* intro = "intro";                      // intro, starts the advert SDK
inline constexpr const char* settings = "settings";                // settings, from the menu's button
inline constexpr const char* countdown = "countdown";              // five-second countdown

// Every screen; each is the scene file "<name>.json".
inline constexpr std::array<const char*, 10> all = {avascene, opetustseen, difficultyscene, surnud,   mang,
                                                    voitnud,  studio,      intro,           settings, countdown};
}  // namespace screen

// Keys of the persistent settings store, each with the default a read gets when it is absent.
namespace key {
struct FloatKey {
    const char* name;
    float fallback;
};
struct IntKey {
    const char* name;
    int fallback;
};
inline constexpr FloatKey volume{"volume", 1.0f};              // listener volume, 0 silent .. 1 full
inline constexpr FloatKey sensitivity{"sensitivity", 0.175f};  // the sliders' sensitivity
inline constexpr IntKey ismaskon{"ismaskon", 0};               // 1 mask shown, 0 hidden, else as built
inline constexpr IntKey kaspulkees{"kaspulkees", 0};           // 1: the stick has been knocked out
inline constexpr IntKey captions{engine::captions_setting, 0};  // 1: the caption bar names the sounds
// Only ever cleared; nothing reads them back.
inline constexpr IntKey lukkonpeal{"lukkonpeal", 0};
inline constexpr IntKey tuledpolevad{"tuledpolevad", 0};
}  // namespace key

float stored(key::FloatKey key);
int stored(key::IntKey key);
void store(key::FloatKey key, float value);
void store(key::IntKey key, int value);

// Sets the listener volume from the stored "volume". A slider's value reaches the listener
// only this way, when the next screen that applies it starts.
void apply_stored_volume();

// What the stored "ismaskon" asks of a mask: true shown (1), false hidden (0), nothing for any
// other value, which leaves the mask and the settings toggles as their screen built them.
std::optional<bool> stored_mask_shown();
// Shows or hides `mask` by the stored "ismaskon".
void apply_mask(const engine::Ref<engine::Object>& mask);

// Writes 0 under "kaspulkees", "lukkonpeal" and "tuledpolevad", in that order: a game's stored
// progress is gone.
void clear_progress_keys();

// Shows or hides the object of a scene reference; an empty reference is left alone.
template <typename T>
void set_shown(const engine::Ref<T>& ref, bool shown) {
    T* target = ref.get();
    if (!target) return;
    if constexpr (std::is_same_v<T, engine::Object>)
        target->set_active(shown);
    else
        target->object().set_active(shown);
}

// Sets a label's text; an empty reference is left alone.
void set_text(const engine::Ref<engine::Text>& label, std::string text);

}  // namespace game
