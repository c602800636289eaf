/*
 * Turns the joystick's direction into a step of the physics body that awake looked up, and does
 * nothing when either reference is empty.
 */
#include "game/player/PlayerMoveController.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/state/shared_state.h"

namespace game {

void PlayerMoveController::fields(engine::Fields<PlayerMoveController>& f) {
    f.field("leftController", &PlayerMoveController::leftController);
}

void PlayerMoveController::awake() { _rigidbody = object().get_component<engine::Rigidbody>(); }

void PlayerMoveController::fixed_update() {
    if (!shared::ontrigger.canmove) return;
    engine::Joystick* stick = leftController.get();
    engine::Rigidbody* body = _rigidbody.get();
    if (!stick || !body) return;
    engine::Vec2 d = stick->direction();
    const engine::Object& o = object();
    engine::Vec3 p = o.position();
    // Both axes are the object's own, so a tilt in them also raises or lowers the step.
    engine::Vec3 f = o.forward();
    engine::Vec3 r = o.right();
    float t = engine::time().delta();              // the physics step's length here
    float s = shared::PlayerMoveController.speedMovements;
    // With d (0, 0.5), t 0.02 and s 3, the body moves 0.03 along f.
    body->move_position(p + f * (d.y * t * s) + r * (d.x * t * s));
}

}  // namespace game
