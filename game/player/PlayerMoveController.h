#pragma once
// Walks the player from the touch joystick, once per physics step: the body on the same object
// is moved to p + f (y t s) + r (x t s), with the joystick's (x, y), the object's position p,
// forward f and right r, the step's length t and the walking speed s
// (shared::PlayerMoveController.speedMovements). A diagonal is not normalised. While
// shared::ontrigger.canmove is false it moves nothing.

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/ui/joystick.h"

namespace game {

class PlayerMoveController : public engine::Behaviour {
public:
    engine::Ref<engine::Joystick> leftController;

    static void fields(engine::Fields<PlayerMoveController>& f);

    void awake() override;
    void fixed_update() override;

private:
    engine::Ref<engine::Rigidbody> _rigidbody;     // the body on the same object
};

}  // namespace game
