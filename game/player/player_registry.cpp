/*
 * Adds the walking and look behaviours to the component registry, each under a string equal to its
 * class name.
 */
#include "game/player/player_registry.h"

#include "engine/scene/registry.h"
#include "game/player/FirstPersonBody.h"
#include "game/player/HidingView.h"
#include "game/player/PlayerMoveController.h"
#include "game/player/myscript.h"
#include "game/player/uus.h"

namespace game {

void register_player_scripts(engine::ComponentRegistry& r) {
    r.add<PlayerMoveController>("PlayerMoveController");
    r.add<uus>("uus");
    r.add<myscript>("myscript");
    r.add<HidingView>("HidingView");
    // What add returns goes on to look_fields, so this class needs both calls.
    FirstPersonBody::look_fields(r.add<FirstPersonBody>("FirstPersonBody"));
}

}  // namespace game
