/*
 * Each frame looks up the body beside it, applies two shared flags, then hands over the drag.
 */
#include "game/player/myscript.h"

#include "engine/core/object.h"
#include "game/player/FirstPersonBody.h"
#include "game/state/shared_state.h"

namespace game {

void myscript::fields(engine::Fields<myscript>& f) { f.field("touchfield", &myscript::touchfield); }

void myscript::update() {
    FirstPersonBody* fps = object().get_component<FirstPersonBody>();
    if (!fps) return;
    if (shared::ontrigger.kassureb == 1) fps->set_enabled(false);
    if (shared::ontrigger.nuudlopeta == 1) fps->set_enabled(false);
    // Still copied after a switch-off; with no touchfield, lookaxis is left as it was.
    if (uus* field = touchfield.get()) fps->mouseLook.lookaxis = field->TouchDist;
}

}  // namespace game
