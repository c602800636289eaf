#pragma once
// Small steps the rules of a night take over and over, shared by the ontrigger_*.cpp files.
// Each takes a scene reference and leaves an empty one alone, so that a screen missing an
// object loses that one effect instead of stopping the night. The stored keys and the screens
// a night ends on are the game's one list in game/state/.

#include <string_view>
#include <type_traits>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "game/player/FirstPersonBody.h"
#include "game/state/screens.h"
#include "game/state/stored_keys.h"

namespace game::rules {

// Where the stick sits while it bars the outer door.
inline constexpr engine::Vec3 stick_in_place{4.89f, 5.751f, -15.09f};

inline const engine::Vec3 grey{0.5f, 0.5f, 0.5f};
inline const engine::Vec3 black{0.0f, 0.0f, 0.0f};

template <typename T>
engine::Object* object_of(const engine::Ref<T>& ref) {
    T* target = ref.get();
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, engine::Object>)
        return target;
    else
        return &target->object();
}

// Showing a shown object (or hiding a hidden one) changes nothing.
template <typename T>
void show(const engine::Ref<T>& ref) {
    if (engine::Object* o = object_of(ref)) o->set_active(true);
}
template <typename T>
void hide(const engine::Ref<T>& ref) {
    if (engine::Object* o = object_of(ref)) o->set_active(false);
}

template <typename T>
void set_on(const engine::Ref<T>& ref, bool on) {
    if (T* c = ref.get()) c->set_enabled(on);
}

inline void set_kinematic(const engine::Ref<engine::Rigidbody>& body, bool kinematic) {
    if (engine::Rigidbody* b = body.get()) b->set_kinematic(kinematic);
}
inline void set_trigger(const engine::Ref<engine::Collider>& collider, bool trigger) {
    if (engine::Collider* c = collider.get()) c->set_trigger(trigger);
}

inline void play(const engine::Ref<engine::AudioSource>& sound) {
    if (engine::AudioSource* s = sound.get()) s->play();
}
inline void stop(const engine::Ref<engine::AudioSource>& sound) {
    if (engine::AudioSource* s = sound.get()) s->stop();
}

// The first component of type T on the object of `ref`, or null.
template <typename T, typename R>
T* component_on(const engine::Ref<R>& ref) {
    engine::Object* o = object_of(ref);
    return o ? o->get_component<T>() : nullptr;
}

// The first component registered under `type_name` on `object` itself, or null.
inline engine::Component* find_by_type(const engine::Object& object, std::string_view type_name) {
    for (const auto& c : object.components())
        if (c->type_name() == type_name) return c.get();
    return nullptr;
}

// The same on `object`, or failing that on the objects below it, depth first.
inline engine::Component* find_by_type_in_children(const engine::Object& object, std::string_view type_name) {
    if (engine::Component* c = find_by_type(object, type_name)) return c;
    for (const engine::Object* child : object.children())
        if (engine::Component* c = find_by_type_in_children(*child, type_name)) return c;
    return nullptr;
}

// A first-person body on `object` turns towards its look's targets every frame; after the rules
// turn the body or its camera, the targets take the new rotations, or the next frame would turn
// the view back.
inline void keep_view(engine::Object& object) {
    if (auto* body = object.get_component<FirstPersonBody>()) body->mouseLook.Init(object, body->camera.get());
}

// Sets the world position, or both position and rotation, of a referenced object.
inline void place(const engine::Ref<engine::Object>& ref, engine::Vec3 position) {
    if (engine::Object* o = ref.get()) o->set_position(position);
}
inline void place(const engine::Ref<engine::Object>& ref, engine::Vec3 position, engine::Vec3 rotation_degrees) {
    if (engine::Object* o = ref.get()) {
        o->set_position(position);
        o->set_rotation(engine::from_euler_degrees(rotation_degrees));
        keep_view(*o);
    }
}

// Holds an object at a point: it is placed there only when it has strayed (a squared distance
// of 1e-10 or more), so that a body resting exactly there is not teleported every frame.
inline void hold_at(const engine::Ref<engine::Object>& ref, engine::Vec3 point) {
    engine::Object* o = ref.get();
    if (!o) return;
    engine::Vec3 d = o->position() - point;
    if (glm::dot(d, d) >= 1e-10f) o->set_position(point);
}

}  // namespace game::rules
