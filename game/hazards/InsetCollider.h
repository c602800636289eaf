#pragma once
// A trigger volume that switches a swarm on when the player walks in: an entering collider
// whose object bears the tag NameTagPlayer enables `_Insects`, if OnInsectsTrigger is set.
// Nothing switches the swarm off again.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class Insects;

class InsetCollider : public engine::Behaviour {
public:
    engine::Ref<Insects> _Insects;
    bool OnInsectsTrigger = false;
    std::string NameTagPlayer;

    static void fields(engine::Fields<InsetCollider>& f);

    void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace game
