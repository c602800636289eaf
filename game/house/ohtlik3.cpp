/*
 * Works like ohtlik2 with its own destination, about 165 units further along z; an empty reference
 * makes the entry do nothing.
 */
#include "game/house/ohtlik3.h"

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace game {

void ohtlik3::fields(engine::Fields<ohtlik3>& f) { f.field("mangijA", &ohtlik3::mangijA); }

void ohtlik3::on_trigger_enter(engine::Collider& other) {
    if (other.object().name() != "sphere1") return;
    if (engine::Object* o = mangijA.get()) o->set_position({-107.79f, 225.1f, 320.02f});
}

}  // namespace game
