/*
 * Turns the body and camera by the look, steers the velocity by the same yaw, and probes for
 * ground in the physics step. awake hands the current rotations to the look before update uses
 * them, and fixed_update stores the grounded flag that update reads. look_fields exposes the
 * settings nested in mouseLook as fields of the component.
 */
#include "game/player/FirstPersonBody.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/state/stored_keys.h"

namespace game {

namespace {

// A scene field of the look held inside the body.
template <typename M>
void look_field(engine::ComponentType& type, std::string name, M FirstPersonLook::*member) {
    using Codec = engine::detail::FieldCodec<M>;
    // The cast is unchecked, so these fields may be added only to the type registered for
    // FirstPersonBody. The member pointer is captured by value because the stored functions
    // outlive this call.
    auto look = [member](engine::Component& c) -> M& { return static_cast<FirstPersonBody&>(c).mouseLook.*member; };
    engine::FieldInfo info;
    info.name = std::move(name);
    info.expected = Codec::expected;
    info.load = [look](engine::Component& c, const nlohmann::json& j, engine::ReferenceResolver& r) {
        Codec::load(j, look(c), r);
    };
    info.read = [member](const engine::Component& c) {
        return Codec::read(static_cast<const FirstPersonBody&>(c).mouseLook.*member);
    };
    info.write = [look](engine::Component& c, const engine::ToolValue& v) { return Codec::write(look(c), v); };
    type.fields.push_back(std::move(info));
}

float yaw_degrees(engine::Quat rotation) { return engine::to_euler_degrees(rotation).y; }

}  // namespace

void FirstPersonBody::fields(engine::Fields<FirstPersonBody>& f) {
    f.field("camera", &FirstPersonBody::camera)
        .field("airControl", &FirstPersonBody::airControl)
        .field("groundCheckDistance", &FirstPersonBody::groundCheckDistance);
}

void FirstPersonBody::look_fields(engine::ComponentType& type) {
    look_field(type, "XSensitivity", &FirstPersonLook::XSensitivity);
    look_field(type, "YSensitivity", &FirstPersonLook::YSensitivity);
    look_field(type, "clampVerticalRotation", &FirstPersonLook::clampVerticalRotation);
    look_field(type, "MinimumX", &FirstPersonLook::MinimumX);
    look_field(type, "MaximumX", &FirstPersonLook::MaximumX);
    look_field(type, "smooth", &FirstPersonLook::smooth);
    look_field(type, "smoothTime", &FirstPersonLook::smoothTime);
    look_field(type, "lockCursor", &FirstPersonLook::lockCursor);
}

void FirstPersonBody::awake() {
    m_RigidBody = object().get_component<engine::Rigidbody>();
    mouseLook.Init(object(), camera.get());
}

void FirstPersonBody::start() {
    // A stored value twice the fallback gives a factor of 2. The fallback is a divisor and must
    // not be zero.
    mouseLook.sensitivityScale = stored(key::sensitivity) / key::sensitivity.fallback;
}

void FirstPersonBody::update() {
    if (engine::time().time_scale == 0.0f) return;
    // Read before LookRotation overwrites the rotation; the difference afterwards is the turn
    // actually made, smoothing included.
    float old_yaw = yaw_degrees(object().rotation());
    mouseLook.LookRotation(object(), camera.get(), engine::time().delta());
    if (engine::Rigidbody* body = m_RigidBody.get(); body && (m_IsGrounded || airControl)) {
        // A wrap in the yaw does no harm: going from 170 to -170 gives -340 degrees, which turns
        // the velocity just as 20 would.
        engine::Quat turn = engine::angle_axis(yaw_degrees(object().rotation()) - old_yaw, engine::up_axis);
        body->set_velocity(turn * body->velocity());
    }
}

void FirstPersonBody::fixed_update() { CheckGround(); }

void FirstPersonBody::CheckGround() {
    const engine::Object& o = object();
    const engine::CapsuleCollider* capsule = o.get_component<engine::CapsuleCollider>();
    engine::Vec3 centre = capsule ? o.transform_point(capsule->center()) : o.position();
    // The ray starts at the centre, so it must first cover the half height: a height of 1.8 at
    // scale 1 with the default distance gives 0.9 + 0.1 = 1.0. Without a capsule it starts at the
    // object's position and only groundCheckDistance counts.
    float half_height = capsule ? 0.5f * capsule->height() * o.lossy_scale().y : 0.0f;
    m_IsGrounded =
        engine::ray_hits(o.scene(), centre, -engine::up_axis, half_height + groundCheckDistance, ground_probe_, &o);
}

}  // namespace game
