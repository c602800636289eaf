#include "engine/anim/anim_components.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/render/render_components.h"
#include "engine/scene/registry.h"
#include "engine/ui/joystick.h"

namespace engine {

namespace {

// A structured field of the Animator: `load` parses and checks it (throwing SceneError); tools
// read the number of items.
template <typename Items>
void add_machine_field(ComponentType& type, const char* name, const char* expected,
                       void (Animator::*load)(const nlohmann::json&), Items items) {
    FieldInfo f;
    f.name = name;
    f.expected = expected;
    f.load = [load](Component& c, const nlohmann::json& j, ReferenceResolver&) { (static_cast<Animator&>(c).*load)(j); };
    f.read = [items](const Component& c) -> std::optional<ToolValue> {
        return ToolValue(static_cast<double>((static_cast<const Animator&>(c).*items)().size()));
    };
    f.write = [](Component&, const ToolValue&) { return false; };
    type.fields.push_back(std::move(f));
}

// A field holding one of a few names ("point" or "spot"); tools read and write the name.
template <typename T, typename E, typename NameOf, typename Named>
void add_kind_field(ComponentType& type, const char* name, const char* expected, E T::*member, NameOf name_of_kind,
                    Named kind_named) {
    FieldInfo f;
    f.name = name;
    f.expected = expected;
    f.load = [=](Component& c, const nlohmann::json& j, ReferenceResolver&) {
        std::optional<E> kind = j.is_string() ? kind_named(j.template get<std::string>()) : std::nullopt;
        if (!kind) throw SceneError{std::string("expected ") + expected + ", found " + detail::describe(j)};
        static_cast<T&>(c).*member = *kind;
    };
    f.read = [=](const Component& c) -> std::optional<ToolValue> {
        return ToolValue(std::string(name_of_kind(static_cast<const T&>(c).*member)));
    };
    f.write = [=](Component& c, const ToolValue& v) {
        const std::string* s = std::get_if<std::string>(&v);
        std::optional<E> kind = s ? kind_named(*s) : std::nullopt;
        if (!kind) return false;
        static_cast<T&>(c).*member = *kind;
        c.fields_written();
        return true;
    };
    type.fields.push_back(std::move(f));
}

}  // namespace

void register_state_components(ComponentRegistry& r) {
    // The loader sets a component's fields in the order the JSON library keeps an object's keys,
    // which is sorted: "parameters" and "states" are in place when "transitions" is checked
    // against them, however the file orders them.
    ComponentType& animator = r.add<Animator>("Animator");
    add_machine_field(animator, "parameters", "a list of {\"name\", \"type\": trigger|bool|int, \"default\"}",
                      &Animator::load_parameters, &Animator::parameters);
    add_machine_field(animator, "states", "a list of {\"name\", \"tag\", \"length\"}", &Animator::load_states,
                      &Animator::states);
    add_machine_field(animator, "transitions", "a list of {\"from\", \"to\", \"conditions\", \"exit_time\"}",
                      &Animator::load_transitions, &Animator::transitions);

    ComponentType& light = r.add<Light>("Light");
    // "type" names the component in a scene file, so the light's kind goes under "light_type".
    add_kind_field(light, "light_type", "point or spot", &Light::type, [](Light::Type t) { return name_of(t); },
                   [](std::string_view s) { return light_type_named(s); });
    Fields<Light>(light)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spot_angle", &Light::spot_angle)
        .field("spot_softness", &Light::spot_softness)
        .field("shadows", &Light::shadows);

    ComponentType& mesh = r.add<MeshRenderer>("MeshRenderer");
    add_kind_field(mesh, "shape", "box, sphere, capsule, cylinder or quad", &MeshRenderer::shape,
                   [](MeshRenderer::Shape s) { return name_of(s); }, [](std::string_view s) { return shape_named(s); });
    Fields<MeshRenderer>(mesh).field("color", &MeshRenderer::color).field("emission", &MeshRenderer::emission);

    ComponentType& sprite = r.add<SpriteRenderer>("SpriteRenderer");
    Fields<SpriteRenderer>(sprite).field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color);

    ComponentType& camera = r.add<Camera>("Camera");
    Fields<Camera>(camera)
        .field("fov_degrees", &Camera::fov_degrees)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip);

    ComponentType& joystick = r.add<Joystick>("Joystick");
    Fields<Joystick>(joystick).field("handle_range", &Joystick::handle_range).field("dead_zone", &Joystick::dead_zone);
}

}  // namespace engine
