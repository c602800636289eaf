#pragma once
// Physics for scripts: rigid bodies, colliders and trigger events, over Bullet (which only
// this folder includes).
//
// A collider with no Rigidbody on its object or above it is static. The colliders of an object
// and of its children without bodies of their own make one body with the nearest Rigidbody
// above them. Trigger events fire for pairs where one collider is a trigger and at least one
// side has a body; they are collected during the physics step and delivered after it to the
// behaviours of the trigger's object and of its body's object, with the other collider:
// enter once, stay every physics step, exit once.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
public:
    Vec3 center{0.0f};                 // local offset from the object's origin
    bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool trigger);    // takes effect at the next physics step
    // Static geometry that the navigation mesh may walk on (floors, stairs, ramps). Other
    // static colliders are obstacles for it.
    bool walkable = false;
    // The body this collider belongs to (its object's or the nearest above), or null.
    Rigidbody* attached_body() const;

protected:
    friend struct ComponentFields;
    bool is_trigger_ = false;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};                   // full extents, local units
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;               // end to end, including the caps
    int direction = 1;                 // axis: 0 x, 1 y, 2 z
};

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);
    bool use_gravity = true;
    bool freeze_rotation = false;
    float drag = 0.0f;

    Vec3 velocity() const;
    void set_velocity(Vec3 velocity);
    // Moves the body to `position` during the next physics step, with collisions resolved
    // for a dynamic body and the move swept for a kinematic one.
    void move_position(Vec3 position);
    void move_rotation(Quat rotation);

protected:
    friend struct ComponentFields;
    bool kinematic_ = false;
};

}  // namespace engine
