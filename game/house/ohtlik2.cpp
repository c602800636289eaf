/*
 * Sends the referenced object to a fixed point when the named object enters; with an empty
 * reference the entry does nothing.
 */
#include "game/house/ohtlik2.h"

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace game {

void ohtlik2::fields(engine::Fields<ohtlik2>& f) { f.field("mangija", &ohtlik2::mangija); }

void ohtlik2::on_trigger_enter(engine::Collider& other) {
    if (other.object().name() != "sphere1") return;
    if (engine::Object* o = mangija.get()) o->set_position({-112.03f, 225.1f, 154.65f});
}

}  // namespace game
