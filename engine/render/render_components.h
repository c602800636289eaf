#pragma once
// What the renderer draws, as state: lights, meshes of simple shapes, sprites and the camera.
// Headless these are only read (scenarios read `enabled`, screenshots need a window). The
// enabled switch of each is its on/off: a switched-off light gives no light, a switched-off
// renderer draws nothing. The scene's ambient sky colour is Scene::settings.ambient.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Light : public Component {
public:
    enum class Type { point, spot };
    Type type = Type::point;               // scene field "light_type" ("type" names the component)
    Vec3 color{1.0f, 1.0f, 1.0f};          // 0..1
    float intensity = 1.0f;
    float range = 10.0f;                   // metres
    float spot_angle = 30.0f;              // degrees, the full width of a spot's cone; along the object's forward
    float spot_softness = 0.2f;            // the outer fraction of the cone's half angle over which it fades out
    bool shadows = false;                  // a spot that casts shadows (the renderer gives one light a shadow map)
};

class MeshRenderer : public Component {
public:
    // Unit shapes centred on the object, sized by its scale: a box of 1 m sides, a sphere of
    // 1 m diameter, a capsule and a cylinder 2 m high and 1 m across along y, a 1 m quad in
    // the x-y plane facing -z.
    enum class Shape { box, sphere, capsule, cylinder, quad };
    Shape shape = Shape::box;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec3 emission{0.0f};                   // light it gives off itself, 0..1 per channel
};

class SpriteRenderer : public Component {
public:
    std::string sprite;                    // a named picture; empty: a plain square of colour
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A perspective camera looking along its object's forward.
class Camera : public Component {
public:
    float fov_degrees = 60.0f;             // vertical field of view
    float near_clip = 0.05f;               // metres
    float far_clip = 200.0f;
};

// The names scene files use for the kinds above ("point", "spot"; "box", ... "quad").
const char* name_of(Light::Type type);
const char* name_of(MeshRenderer::Shape shape);
std::optional<Light::Type> light_type_named(std::string_view name);
std::optional<MeshRenderer::Shape> shape_named(std::string_view name);

}  // namespace engine
