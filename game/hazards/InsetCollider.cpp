/*
 * Lets an entering collider that passes the tag and flag tests enable the referenced swarm;
 * entering again just repeats the call.
 */
#include "game/hazards/InsetCollider.h"

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/hazards/Insects.h"

namespace game {

void InsetCollider::fields(engine::Fields<InsetCollider>& f) {
    f.field("_Insects", &InsetCollider::_Insects)
        .field("OnInsectsTrigger", &InsetCollider::OnInsectsTrigger)
        .field("NameTagPlayer", &InsetCollider::NameTagPlayer);
}

void InsetCollider::on_trigger_enter(engine::Collider& other) {
    if (other.object().tag != NameTagPlayer || !OnInsectsTrigger) return;
    // With an empty reference the contact has no effect.
    if (Insects* swarm = _Insects.get()) swarm->set_enabled(true);
}

}  // namespace game
