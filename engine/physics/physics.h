#pragma once
// Physics for scripts: rigid bodies, colliders and trigger events, over Bullet (which only
// this folder includes).
//
// A collider with no Rigidbody on its object or above it is static. The colliders of an object
// and of its children without bodies of their own make one body with the nearest Rigidbody
// above them. Trigger events fire for pairs where one collider is a trigger and at least one
// side has a body; they are collected during the physics step and delivered after it to the
// behaviours of the trigger's object and of its body's object, with the other collider:
// enter once, stay every physics step, exit once. The other side of the pair is told as well,
// with the trigger as `other`. Each object hears an event once, even when the collider's
// object is also its body's object.
//
// Changes made by scripts (switching a collider off or to a trigger, changing a size,
// deactivating or re-parenting an object) take effect at the next physics step. Switching a
// collider to a trigger keeps its overlaps going (stay, no exit and enter); switching one off,
// or deactivating its object, ends them with exit. A destroyed object's colliders leave
// silently: nobody is told about a dead object.
//
// Within one step, exits are delivered first, then enters, then stays, so that a script that
// tracks "the zone I am in" sees the old zone left before the new one is entered. A behaviour
// that is switched off still hears trigger events, so that it can switch itself on in
// response; behaviours on inactive objects hear nothing.
//
// Pose: kinematic bodies and static colliders follow their objects (also under a moving
// parent) at the start of each step; dynamic bodies write their pose back to their object after
// it. A script that sets a dynamic body's object position teleports the body.

#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class ComponentRegistry;
class Object;
class Rigidbody;
class Scene;

namespace detail {
class BulletWorld;
struct BodyState;
}  // namespace detail

// A collider's shape is set through its setters (or its scene fields), each taking effect at
// the next physics step.
class Collider : public Component {
public:
    const Vec3& center() const { return center_; }       // local offset from the object's origin
    void set_center(Vec3 center) { change(center_, center); }
    bool is_trigger() const { return is_trigger_; }
    void set_trigger(bool trigger) { change(is_trigger_, trigger); }
    // Static geometry that the navigation mesh may walk on (floors, stairs, ramps). Other
    // static colliders are obstacles for it.
    bool walkable = false;
    // The body this collider belongs to (its object's or the nearest above), or null.
    Rigidbody* attached_body() const;
    // The box the shape fills in its object's frame (before the object's scale): its centre and
    // half extents, a sphere's or capsule's bounding box. False for a collider of no known shape.
    bool local_box(Vec3& center, Vec3& half) const;

protected:
    friend struct ComponentFields;
    friend void register_physics_components(ComponentRegistry& registry);
    void on_enabled_changed() override { fields_written(); }
    // Every setter: the physics world looks at the collider again at its next step.
    template <typename T>
    void change(T& field, T value) {
        field = value;
        fields_written();
    }
    Vec3 center_{0.0f};
    bool is_trigger_ = false;
};

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }           // full extents, local units
    void set_size(Vec3 size) { change(size_, size); }

private:
    friend void register_physics_components(ComponentRegistry& registry);
    Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void set_radius(float radius) { change(radius_, radius); }

private:
    friend void register_physics_components(ComponentRegistry& registry);
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void set_radius(float radius) { change(radius_, radius); }
    float height() const { return height_; }              // end to end, including the caps
    void set_height(float height) { change(height_, height); }
    int direction() const { return direction_; }          // axis: 0 x, 1 y, 2 z
    void set_direction(int direction) { change(direction_, direction); }

private:
    friend void register_physics_components(ComponentRegistry& registry);
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// The Rigidbody's own enabled flag is not consulted: a body takes part while its object is
// active.
class Rigidbody : public Component {
public:
    float mass = 1.0f;                 // kilograms; values at or below 0 are treated as 0.001
    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);   // takes effect at the next physics step
    bool use_gravity = true;
    bool freeze_rotation = false;
    float drag = 0.0f;                 // linear damping, per second

    // Metres per second. A kinematic body's velocity is worked out from its last move.
    Vec3 velocity() const;
    void set_velocity(Vec3 velocity);  // ignored by kinematic bodies
    // Moves the body to `position` (world) at the next physics step. A kinematic body sweeps
    // there, pushing dynamic bodies on its way. A dynamic body is put there keeping its velocity
    // (gravity and momentum go on, friction does not shorten the move), and the step's
    // collisions push it back out of anything it was moved into. The object moves with it.
    void move_position(Vec3 position);
    void move_rotation(Quat rotation);      // the same for the world rotation

protected:
    friend struct ComponentFields;
    bool kinematic_ = false;

private:
    friend class detail::BulletWorld;
    detail::BodyState* state_ = nullptr;   // set while a physics world holds the body
    Vec3 velocity_{0.0f};                  // until the body is in a world
    bool has_move_position_ = false;
    bool has_move_rotation_ = false;
    Vec3 move_position_{0.0f};
    Quat move_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;      // valid until the end of the current step
};

// The nearest solid (not trigger) collider of `scene` along the ray from `from` in `direction`
// (need not be normalised) within `max_distance`, skipping the colliders of `ignore` and of
// its body. The world is seen as it stood after the last physics step. False when nothing is
// hit or the scene has no physics world.
bool raycast(Scene& scene, Vec3 from, Vec3 direction, float max_distance, RaycastHit& hit,
             const Object* ignore = nullptr);

// What a caller of ray_hits keeps between its queries: the static collider its ray met last,
// and the last ray that met nothing.
struct RayProbe {
    std::uint32_t collider_id = 0;      // 0: none yet
    std::uint32_t collider_index = 0;
    bool missed = false;
    Vec3 missed_from{0.0f};
    Vec3 missed_to{0.0f};
    const Object* missed_ignoring = nullptr;
    std::uint64_t missed_world = 0;     // the world and the state of its statics it missed in
    std::uint64_t missed_statics = 0;
};

// Whether raycast would hit anything, always the same answer, without saying what or where.
// The probe's last static box is tried first: when the ray surely runs into it (starts well
// outside it and goes well into it, nearly head-on), that settles the answer without searching
// the world. The same ray that met nothing last time meets nothing again while no static
// collider was placed, moved or taken out and no body comes near it. So a probe kept by one
// caller (a ground check over the same floor, or under a bed, frame after frame) seldom
// searches. Otherwise the world is searched and the search ends at the first hit.
bool ray_hits(Scene& scene, Vec3 from, Vec3 direction, float max_distance, RayProbe& probe,
              const Object* ignore = nullptr);

// Bullet's allocations are served from pools that keep freed blocks for reuse (installed with
// the first physics world). The pools take their memory through `allocate` and `release` (both
// malloc-like; malloc and free by default), so that a tool or benchmark counting heap
// allocations sees the physics library's too. Set it before any physics world exists.
void set_physics_allocator(void* (*allocate)(std::size_t), void (*release)(void*));
void install_physics_pools();

}  // namespace engine
