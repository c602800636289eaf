/*
 * Translates light types and mesh shapes to and from their scene file names. Each kind has one
 * table that serves both directions, so the four public functions just pass theirs to name_in or
 * value_in.
 */
#include "engine/render/render_components.h"

#include <array>
#include <utility>

namespace engine {

namespace {

// The count in the type must match the rows: a spare slot would hold a null name.
constexpr std::array<std::pair<const char*, Light::Type>, 2> light_types{{
    {"point", Light::Type::point},
    {"spot", Light::Type::spot},
}};

constexpr std::array<std::pair<const char*, MeshRenderer::Shape>, 5> shapes{{
    {"box", MeshRenderer::Shape::box},
    {"sphere", MeshRenderer::Shape::sphere},
    {"capsule", MeshRenderer::Shape::capsule},
    {"cylinder", MeshRenderer::Shape::cylinder},
    {"quad", MeshRenderer::Shape::quad},
}};

template <typename E, std::size_t N>
const char* name_in(const std::array<std::pair<const char*, E>, N>& table, E value) {
    for (const auto& [name, v] : table)
        if (v == value) return name;
    // Reached only by a value with no row in the table.
    return "?";
}

// The match is exact, case included: "Spot" gives nullopt.
template <typename E, std::size_t N>
std::optional<E> value_in(const std::array<std::pair<const char*, E>, N>& table, std::string_view name) {
    for (const auto& [n, v] : table)
        if (name == n) return v;
    return std::nullopt;
}

}  // namespace

const char* name_of(Light::Type type) { return name_in(light_types, type); }
const char* name_of(MeshRenderer::Shape shape) { return name_in(shapes, shape); }
std::optional<Light::Type> light_type_named(std::string_view name) { return value_in(light_types, name); }
std::optional<MeshRenderer::Shape> shape_named(std::string_view name) { return value_in(shapes, name); }

}  // namespace engine
