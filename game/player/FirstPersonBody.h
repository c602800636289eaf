#pragma once
// The first-person body: a capsule-shaped physics body (a Rigidbody and a CapsuleCollider on
// the same object) with a camera child, turned by its look (FirstPersonLook).
//
// Each frame while enabled (the view step): nothing when the game's time scale is 0;
// otherwise the look turns the body and tilts the camera, and when the body stands on the
// ground (or airControl allows steering in the air) its velocity turns about the up axis with
// the body, so that movement follows the view.
//
// Each physics step it checks the ground: a ray straight down from the capsule's centre that
// meets a solid collider within half the capsule's height plus groundCheckDistance. Disabled,
// it does neither: the view no longer follows the drag.
//
// The scene fields of its look (XSensitivity, YSensitivity, clampVerticalRotation, MinimumX,
// MaximumX, smooth, smoothTime, lockCursor) are fields of this component. At start the
// sensitivities are scaled by the stored look sensitivity over its default, so a store that
// holds the default keeps the scene's values.

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/player/FirstPersonLook.h"

namespace game {

class FirstPersonBody : public engine::Behaviour {
public:
    engine::Ref<engine::Object> camera;            // the child that carries the view
    FirstPersonLook mouseLook;
    bool airControl = false;                       // the view may steer the velocity in the air
    // How far below the capsule's bottom the ground may lie for the body to stand on it, metres.
    float groundCheckDistance = 0.1f;

    static void fields(engine::Fields<FirstPersonBody>& f);
    // Adds the look's scene fields to the registered type (they live inside mouseLook).
    static void look_fields(engine::ComponentType& type);

    bool Grounded() const { return m_IsGrounded; }

    void awake() override;
    void start() override;
    void update() override;
    void fixed_update() override;

private:
    void CheckGround();

    engine::Ref<engine::Rigidbody> m_RigidBody;
    bool m_IsGrounded = false;
    engine::RayProbe ground_probe_;                // the floor the last check met, or its last miss
};

}  // namespace game
