/*
 * Shows the stored settings on the difficulty screen's controls and writes them back as the player
 * leaves. start loads the controls and the shared sensitivity before it wires the buttons. The
 * three difficulty buttons all go through choose, while the mask toggle stores its change at once.
 * A missing slider is tolerated throughout, because slider_value then returns the fallback it was
 * given.
 */
#include "game/screens/hardscene.h"

#include "engine/core/engine.h"
#include "game/screens/screen_names.h"
#include "game/state/shared_state.h"

namespace game {

void hardscene::fields(engine::Fields<hardscene>& f) {
    f.field("easy", &hardscene::easy)
        .field("medium", &hardscene::medium)
        .field("hard", &hardscene::hard)
        .field("sensitivity", &hardscene::sensitivity)
        .field("masktoggle", &hardscene::masktoggle)
        .field("volume", &hardscene::volume);
}

void hardscene::start() {
    // Set before subscribing, so that showing the stored state stores nothing.
    if (engine::Toggle* t = masktoggle.get()) {
        // With no stored mask setting the optional is empty and the toggle keeps the state it came
        // with.
        if (std::optional<bool> shown = stored_mask_shown()) t->set_is_on(*shown);
        t->on_value_changed.add_listener(this, &hardscene::ToggleValueChanged);
    }

    const float stored_sensitivity = stored(key::sensitivity);
    if (engine::Slider* s = sensitivity.get()) s->set_value(stored_sensitivity);
    // Gives the shared value a sound fallback for the slider_value call below, which returns it
    // unchanged if there is no slider.
    shared::hardscene.sensitivitys = stored_sensitivity;

    if (engine::Slider* s = volume.get()) s->set_value(stored(key::volume));

    // The slider may have clamped the stored value to its range.
    shared::hardscene.sensitivitys = slider_value(sensitivity, shared::hardscene.sensitivitys);

    if (engine::Button* b = hard.get()) b->on_click.add_listener(this, &hardscene::hardclick);
    if (engine::Button* b = medium.get()) b->on_click.add_listener(this, &hardscene::medclick);
    if (engine::Button* b = easy.get()) b->on_click.add_listener(this, &hardscene::easyclick);
}

void hardscene::update() {
    // Every frame the key is held, until the tutorial has replaced this screen.
    if (engine::input().is_key_held("escape")) {
        store(key::sensitivity, shared::hardscene.sensitivitys);
        // Without a volume slider the fallback is the stored volume itself, so the same value is
        // written back.
        store(key::volume, slider_value(volume, stored(key::volume)));
        engine::load_screen(screen::opetustseen);
    }
}

void hardscene::easyclick() { choose(1, true); }
void hardscene::medclick() { choose(2, false); }
void hardscene::hardclick() { choose(3, false); }

void hardscene::ToggleValueChanged(bool isOn) { store(key::ismaskon, isOn ? 1 : 0); }

// Takes the sensitivity from the slider into shared state first and stores it from there, so both
// hold the same number. The difficulty is set before the load is requested, so the next screen
// finds it in place.
void hardscene::choose(int difficulty, bool is_easy) {
    shared::hardscene.sensitivitys = slider_value(sensitivity, shared::hardscene.sensitivitys);
    store(key::sensitivity, shared::hardscene.sensitivitys);
    if (is_easy) store(key::volume, slider_value(volume, stored(key::volume)));
    shared::hardscene.midavajutab = difficulty;
    // Comes after both store calls so that the flush covers the sensitivity and the volume.
    if (is_easy) engine::prefs().flush();
    engine::load_screen(screen::surnud);
}

float hardscene::slider_value(const engine::Ref<engine::Slider>& slider, float fallback) const {
    const engine::Slider* s = slider.get();
    return s ? s->value() : fallback;
}

}  // namespace game
