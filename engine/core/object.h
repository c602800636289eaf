#pragma once
// A scene object: a name, a tag, an active flag, a place in the hierarchy, a transform and
// components. The scene owns every object; everything else refers to one through Ref<Object>
// or, within one call, a raw pointer.
//
// Transforms are local (position, rotation, scale relative to the parent), written through
// set_local_position / set_local_rotation / set_local_scale. World values are worked out
// through the parents and cached: a read compares each ancestor's locals with the copy its
// cache was made from and recomputes only what changed, so reads of a still pose cost a few
// compares, and the result is bit for bit what composing through the parents gives.
//
// An engine module that must follow some objects' poses (the physics world, its colliders)
// watches them: a write to the local pose of a watched object, or of any object above one,
// tells the scene's modules which watched objects it may have moved, so that the module need
// not look at the objects nobody moved.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Behaviour;
class Component;
class Scene;

class Object {
public:
    Object(Scene& scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    Scene& scene() const { return *scene_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    std::string tag;

    // Active flags. is_active() is the flag of the object and all its parents together.
    bool active_self() const { return active_; }
    bool is_active() const { return active_in_hierarchy_; }
    void set_active(bool active);
    // Sets the flag of an object that has not been activated yet (the loader, templates).
    void set_initial_active(bool active) {
        active_ = active;
        refresh_active();
    }

    // Hierarchy.
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Re-parents, keeping the world pose (null detaches to the scene root).
    void attach_to(Object* parent);
    void detach() { attach_to(nullptr); }
    Object* find_child(std::string_view name) const;      // direct child by name
    std::string path() const;                              // "Player/MainCamera"

    // Transform, local.
    const Vec3& local_position() const { return local_position_; }
    const Quat& local_rotation() const { return local_rotation_; }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_position(Vec3 position) {
        local_position_ = position;
        pose_written();
    }
    void set_local_rotation(Quat rotation) {
        local_rotation_ = rotation;
        pose_written();
    }
    void set_local_scale(Vec3 scale) {
        local_scale_ = scale;
        pose_written();
    }
    // Watching (see the top): each watch_pose is undone by one unwatch_pose; the object is
    // watched while any watch holds.
    void watch_pose();
    void unwatch_pose();

    // Transform, world.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(Vec3 world);
    void set_rotation(Quat world);
    // Both at once, as set_rotation then set_position would, with one word to the watchers.
    void set_pose(Vec3 world_position, Quat world_rotation);
    Vec3 forward() const { return rotation() * forward_axis; }
    Vec3 right() const { return rotation() * right_axis; }
    Vec3 up() const { return rotation() * up_axis; }
    // The world pose in one read, with a stamp that changes whenever the pose may have changed
    // (never reused): a cheap way for the engine to tell a still object from a moved one.
    struct WorldPose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
        std::uint64_t stamp = 0;              // 0: never worked out
    };
    const WorldPose& world_pose() const { return world().pose; }
    void translate(Vec3 world_delta) { set_position(position() + world_delta); }
    void rotate_around(Vec3 point, Vec3 axis, float degrees);
    void look_at(Vec3 point);
    Vec3 transform_point(Vec3 local) const;                // local point to world
    Vec3 inverse_transform_point(Vec3 world) const;

    // Components (owned).
    template <typename T>
    T* get_component() const;
    template <typename T>
    T* get_component_in_children() const;                  // this object first, then depth first
    template <typename T>
    T* get_component_in_parent() const;                    // this object first, then upwards
    template <typename T>
    void get_components_in_children(std::vector<T*>& out) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The components that are scripts, in the order they were added: event delivery walks
    // these rather than every component.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    Component& add_component(std::unique_ptr<Component> component);
    template <typename T, typename... Args>
    T& add_component(Args&&... args) {
        return static_cast<T&>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    bool is_destroyed() const { return destroyed_; }

    // Changes whenever any object anywhere gains a component, changes parent, is switched on
    // or off or is destroyed: what the engine's caches of "which body or script sits above
    // this object" are keyed on. Never 0.
    static std::uint64_t hierarchy_epoch() { return hierarchy_epoch_; }
    static void hierarchy_changed() { ++hierarchy_epoch_; }

    // A stretch of engine code that reads world poses and writes no object's transform (the
    // physics world catching up with the scene). Within it a world pose, once checked, is taken
    // as it stands, so that siblings do not check their shared parents again and again.
    class StillPass {
    public:
        StillPass() { current_still_pass_ = ++still_passes_; }
        ~StillPass() { current_still_pass_ = 0; }
        StillPass(const StillPass&) = delete;
        StillPass& operator=(const StillPass&) = delete;
    };

private:
    friend class Scene;
    // The world pose and the inputs it was made from: this object's locals and the parent's
    // pose (by its stamp). A stamp is never reused, so a parent recomputed, replaced or
    // deleted never matches.
    struct WorldCache {
        Vec3 local_position{0.0f};
        Quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 local_scale{1.0f};
        const Object* parent = nullptr;
        std::uint64_t parent_stamp = 0;
        WorldPose pose;
    };
    // Within a still pass a pose already checked is answered here, without a call: siblings
    // ask for their shared parents' poses once each.
    const WorldCache& world() const {
        if (current_still_pass_ != 0 && checked_in_pass_ == current_still_pass_) return world_;
        return refresh_world();
    }
    const WorldCache& refresh_world() const;
    // get_component's answers by type, a few at a time, so that a script asking for the same
    // component every frame pays a pointer compare instead of a type search. Components are
    // only ever added (they go with their object), so an addition is the one thing that
    // clears it.
    struct Lookup {
        const std::type_info* type = nullptr;
        Component* component = nullptr;
    };
    static constexpr int lookup_slots = 4;
    Component* remembered(const std::type_info& type, bool& found) const {
        for (const Lookup& l : lookups_)
            if (l.type == &type) {
                found = true;
                return l.component;
            }
        found = false;
        return nullptr;
    }
    void remember(const std::type_info& type, Component* component) const {
        lookups_[next_lookup_] = {&type, component};
        next_lookup_ = (next_lookup_ + 1) % lookup_slots;
    }
    void set_parent_raw(Object* parent);
    // The local position and rotation that put this object at a world pose, under its parent.
    Vec3 local_position_at(Vec3 world) const;
    Quat local_rotation_at(Quat world) const;
    // Adds `delta` watches to the count of this object and of every object above it.
    void count_watches_below(int delta);
    void pose_written() {
        if (watches_below_ != 0) tell_pose_written();
    }
    void tell_pose_written();
    void notify_active_changed(bool was_active);
    // Recomputes the cached active-in-hierarchy flag of this object and its children.
    void refresh_active();

    // What the physics world reads of an object it catches up (with the local pose below)
    // comes first, so that it touches as few cache lines of it as it can.
    Scene* scene_;
    ObjectId id_;
    bool active_ = true;
    bool active_in_hierarchy_ = true;
    bool destroyed_ = false;
    Object* parent_ = nullptr;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};
    mutable std::uint64_t checked_in_pass_ = 0;
    mutable WorldCache world_;
    int pose_watches_ = 0;          // watches on this object
    int watches_below_ = 0;         // watches on this object and every one below it
    std::string name_;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Behaviour*> behaviours_;
    inline static std::uint64_t hierarchy_epoch_ = 1;
    inline static std::uint64_t still_passes_ = 0;
    inline static std::uint64_t current_still_pass_ = 0;     // 0: outside any pass
    mutable Lookup lookups_[lookup_slots];
    mutable int next_lookup_ = 0;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

template <typename T>
Ref<T>::Ref(T* target) : target_(target) {
    if (!target) return;
    if constexpr (std::is_base_of_v<Object, T>)
        id_ = target->id();
    else
        id_ = target->object().id();
}

template <typename T>
T* Object::get_component() const {
    if constexpr (std::is_base_of_v<Component, T>) {
        bool found = false;
        Component* known = remembered(typeid(T), found);
        if (found) return static_cast<T*>(known);
        T* first = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                first = t;
                break;
            }
        remember(typeid(T), first);
        return first;
    } else {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
}

template <typename T>
T* Object::get_component_in_children() const {
    if (T* t = get_component<T>()) return t;
    for (Object* child : children_)
        if (T* t = child->get_component_in_children<T>()) return t;
    return nullptr;
}

template <typename T>
T* Object::get_component_in_parent() const {
    for (const Object* o = this; o; o = o->parent())
        if (T* t = o->get_component<T>()) return t;
    return nullptr;
}

template <typename T>
void Object::get_components_in_children(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Object* child : children_) child->get_components_in_children(out);
}

}  // namespace engine
