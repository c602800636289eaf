#pragma once
// The chain of screens: the few steps that several screens take alike (applying the stored
// volume and the mask, showing and labelling their objects). The screens' names and the stored
// keys they share with the rest of the game live in game/state/.

#include <string>
#include <type_traits>

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/ui.h"
#include "game/state/screens.h"
#include "game/state/stored_keys.h"

namespace game {

// Shows or hides `mask` by the stored "ismaskon".
void apply_mask(const engine::Ref<engine::Object>& mask);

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
