/*
 * Shows the stored settings on the controls and saves changes in two ways. The toggles have
 * listeners and store each change at once, so it is kept however the player leaves. The sliders
 * have none; their values are read only in goback, which the back button calls.
 */
#include "game/screens/keyboard.h"

#include "engine/core/engine.h"
#include "game/screens/screen_names.h"

namespace game {

void keyboard::fields(engine::Fields<keyboard>& f) {
    f.field("ismaskon", &keyboard::ismaskon)
        .field("sensitivity", &keyboard::sensitivity)
        .field("volume", &keyboard::volume)
        .field("tagasi", &keyboard::tagasi)
        .field("captions", &keyboard::captions);
}

void keyboard::start() {
    if (engine::Button* b = tagasi.get()) b->on_click.add_listener(this, &keyboard::goback);
    if (engine::Slider* s = volume.get()) s->set_value(stored(key::volume));
    if (engine::Slider* s = sensitivity.get()) s->set_value(stored(key::sensitivity));
    // Set before subscribing, so that showing the stored state stores nothing.
    if (engine::Toggle* t = ismaskon.get()) {
        // Inverted, because on means hidden here: a mask stored as shown turns the toggle off.
        // With nothing stored the toggle keeps the state it came with.
        if (std::optional<bool> shown = stored_mask_shown()) t->set_is_on(!*shown);
        t->on_value_changed.add_listener(this, &keyboard::ToggleValueChanged);
    }
    if (engine::Toggle* t = captions.get()) {
        // Only a stored value of exactly 1 turns captions on.
        t->set_is_on(stored(key::captions) == 1);
        t->on_value_changed.add_listener(this, &keyboard::CaptionsValueChanged);
    }
}

void keyboard::update() {
    if (engine::input().was_key_pressed("escape")) engine::load_screen(screen::avascene);
}

void keyboard::goback() {
    // A missing slider is skipped, which leaves its stored value untouched.
    if (const engine::Slider* s = volume.get()) store(key::volume, s->value());
    if (const engine::Slider* s = sensitivity.get()) store(key::sensitivity, s->value());
    engine::load_screen(screen::avascene);
}

// The inverse must match the one in start: on stores 0, which start reads as not shown and turns
// back into on.
void keyboard::ToggleValueChanged(bool isOn) { store(key::ismaskon, isOn ? 0 : 1); }

void keyboard::CaptionsValueChanged(bool isOn) { store(key::captions, isOn ? 1 : 0); }

}  // namespace game
