#pragma once
// The physics world of one screen: the scene module that keeps Bullet in step with the scene's
// Rigidbody and Collider components. Scripts use physics.h; this header is for the engine (the
// frame loop adds the module to every scene) and for tests.
//
// Each fixed step (frame step 4, after fixed_update):
//   1. catch up with the scene: colliders and bodies that were added, removed, switched on or
//      off, made triggers or kinematic, resized or re-parented since the last step. A collider
//      is looked at only when something may have changed it (its object watched: a write to
//      its pose or to one above it; its setters; any change of the hierarchy), not every step
//   2. kinematic bodies, static colliders and triggers take their objects' poses; pending
//      move_position / move_rotation apply; scripts' teleports of dynamic bodies apply
//   3. one Bullet step of exactly the fixed step's length
//   4. dynamic bodies that moved write their pose back to their objects
//   5. trigger overlaps are worked out and compared with the last step's; the enter, stay and
//      exit events are delivered to the behaviours
//
// Components may be added before their fields are set (the loader wires fields after creating
// every component), so the module reads nothing from a component until the next step.

#include <memory>

#include "engine/core/scene.h"
#include "engine/physics/physics.h"

namespace engine {

class ComponentRegistry;

namespace detail {
class BulletWorld;
}

class PhysicsWorld : public SceneModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void on_component_added(Component& component) override;
    void on_component_removed(Component& component) override;
    void on_pose_written(Object& watched) override;
    void on_component_changed(Component& component) override;
    void fixed_step(float dt) override;

    // See engine::raycast in physics.h.
    bool raycast(Vec3 from, Vec3 direction, float max_distance, RaycastHit& hit, const Object* ignore = nullptr) const;
    // See engine::ray_hits in physics.h.
    bool ray_hits(Vec3 from, Vec3 direction, float max_distance, RayProbe& probe, const Object* ignore = nullptr) const;

    Vec3 gravity() const;
    void set_gravity(Vec3 gravity);               // metres per second squared; default (0, -9.81, 0)

    // Counts for tests and tools: bodies in the Bullet world (dynamic and kinematic) and how
    // many of them sleep, static colliders, and triggers.
    struct Counts {
        int bodies = 0;
        int sleeping = 0;
        int statics = 0;
        int triggers = 0;
    };
    Counts counts() const;

private:
    std::unique_ptr<detail::BulletWorld> world_;   // none until the first collider or body
    Vec3 gravity_{0.0f, -9.81f, 0.0f};            // the world's from the start, however late it comes
};

// The module the frame loop adds to every new scene, before its file is loaded.
std::unique_ptr<SceneModule> make_physics_world();

// Registers BoxCollider, SphereCollider, CapsuleCollider and Rigidbody with their scene fields.
void register_physics_components(ComponentRegistry& registry);

}  // namespace engine
