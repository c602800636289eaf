/*
 * Applies a stored or given value to optional scene objects, leaving them as they are when there
 * is no stored mask setting or the label reference is empty.
 */
#include "game/screens/screen_names.h"

#include "engine/core/engine.h"

namespace game {

void apply_mask(const engine::Ref<engine::Object>& mask) {
    if (std::optional<bool> shown = stored_mask_shown()) set_shown(mask, *shown);
}

void set_text(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

}  // namespace game
