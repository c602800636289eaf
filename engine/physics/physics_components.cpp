// The physics components' own methods and their scene fields.
//
// Scene fields, by type:
//   BoxCollider      center, is_trigger, walkable, size (each of 0 or more)
//   SphereCollider   center, is_trigger, walkable, radius (0 or more)
//   CapsuleCollider  center, is_trigger, walkable, radius, height (0 or more), direction (0, 1, 2)
//   Rigidbody        mass (above 0), is_kinematic, use_gravity, freeze_rotation, drag (0 or more)
// A collider cannot refuse a value by itself, so the checks live in the fields: a scene file
// with a negative size is refused at load with the object and the field named.

#include <functional>
#include <sstream>
#include <string>

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/checked_field.h"
#include "engine/scene/registry.h"

namespace engine {

Rigidbody* Collider::attached_body() const { return object().get_component_in_parent<Rigidbody>(); }

bool Collider::local_box(Vec3& center, Vec3& half) const {
    center = center_;
    if (auto* b = dynamic_cast<const BoxCollider*>(this)) {
        half = glm::abs(b->size()) * 0.5f;
        return true;
    }
    if (auto* s = dynamic_cast<const SphereCollider*>(this)) {
        half = Vec3(std::abs(s->radius()));
        return true;
    }
    if (auto* c = dynamic_cast<const CapsuleCollider*>(this)) {
        const float r = std::abs(c->radius());
        half = Vec3(r);
        half[std::clamp(c->direction(), 0, 2)] = std::max(r, std::abs(c->height()) * 0.5f);
        return true;
    }
    return false;
}

void Rigidbody::set_kinematic(bool kinematic) { kinematic_ = kinematic; }

namespace {

using json = nlohmann::json;
using detail::above_zero;
using detail::at_least_zero;
using detail::Check;
using detail::checked;
using detail::number_text;
using detail::property;

Check<Vec3> each_at_least_zero(const char* what) {
    return [what](const Vec3& v, const json* j) -> std::string {
        for (int i = 0; i < 3; ++i)
            if (!(v[i] >= 0.0f))
                return std::string("expected ") + what + " of 0 or more, found " +
                       number_text(j && j->is_array() ? &(*j)[i] : nullptr, v[i]);
        return {};
    };
}

Check<int> axis() {
    return [](const int& v, const json*) -> std::string {
        if (v >= 0 && v <= 2) return {};
        return "expected 0 (x), 1 (y) or 2 (z), found " + std::to_string(v);
    };
}

template <typename T>
void collider_fields(ComponentType& type, Vec3 Collider::*center) {
    Fields<T> f(type);
    f.template field<Vec3>("center", static_cast<Vec3 T::*>(center));
    type.fields.push_back(property<T, bool>(
        "is_trigger", [](const T& c) { return c.is_trigger(); }, [](T& c, const bool& v) { c.set_trigger(v); }));
    f.template field<bool>("walkable", &T::walkable);
}

}  // namespace

void register_physics_components(ComponentRegistry& r) {
    {
        ComponentType& t = r.add<BoxCollider>("BoxCollider");
        collider_fields<BoxCollider>(t, &Collider::center_);
        t.fields.push_back(checked<BoxCollider, Vec3>("size", &BoxCollider::size_, each_at_least_zero("a size")));
    }
    {
        ComponentType& t = r.add<SphereCollider>("SphereCollider");
        collider_fields<SphereCollider>(t, &Collider::center_);
        t.fields.push_back(checked<SphereCollider, float>("radius", &SphereCollider::radius_, at_least_zero("a size")));
    }
    {
        ComponentType& t = r.add<CapsuleCollider>("CapsuleCollider");
        collider_fields<CapsuleCollider>(t, &Collider::center_);
        t.fields.push_back(checked<CapsuleCollider, float>("radius", &CapsuleCollider::radius_, at_least_zero("a size")));
        t.fields.push_back(checked<CapsuleCollider, float>("height", &CapsuleCollider::height_, at_least_zero("a size")));
        t.fields.push_back(checked<CapsuleCollider, int>("direction", &CapsuleCollider::direction_, axis()));
    }
    {
        ComponentType& t = r.add<Rigidbody>("Rigidbody");
        t.fields.push_back(checked<Rigidbody, float>("mass", &Rigidbody::mass, above_zero("a mass")));
        t.fields.push_back(property<Rigidbody, bool>(
            "is_kinematic", [](const Rigidbody& b) { return b.is_kinematic(); },
            [](Rigidbody& b, const bool& v) { b.set_kinematic(v); }));
        Fields<Rigidbody> f(t);
        f.field("use_gravity", &Rigidbody::use_gravity).field("freeze_rotation", &Rigidbody::freeze_rotation);
        t.fields.push_back(checked<Rigidbody, float>("drag", &Rigidbody::drag, at_least_zero("a drag")));
    }
}

}  // namespace engine
