/*
 * Applies the stored volume and offers two ways out: the button, through laheb, to the difficulty
 * choice, and the held back key, on Android only, to the menu.
 */
#include "game/screens/opsetus.h"

#include "engine/core/engine.h"
#include "game/screens/screen_names.h"
#include "game/state/shared_state.h"

namespace game {

void opsetus::fields(engine::Fields<opsetus>& f) { f.field("lahedmangu", &opsetus::lahedmangu); }

void opsetus::start() {
    apply_stored_volume();
    if (engine::Button* b = lahedmangu.get()) b->on_click.add_listener(this, &opsetus::laheb);
}

void opsetus::update() {
    if (engine::input().is_android() && engine::input().is_key_held("escape")) engine::load_screen(screen::avascene);
}

void opsetus::laheb() {
    engine::log("Open difficulty");
    engine::load_screen(screen::difficultyscene);
    // The load takes effect after this step, so the difficulty screen already starts with the
    // counter at 1.
    shared::ontrigger.mitmespaev = 1;
}

}  // namespace game
