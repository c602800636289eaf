#pragma once
// Vector and rotation types of the engine: glm underneath. Rotations are unit quaternions;
// angles in scene files and in the game's own rules are degrees about x, y and z, applied in
// the order z, x, y (roll, then pitch, then yaw), so that a yaw alone turns about the up axis.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

constexpr Vec3 up_axis{0.0f, 1.0f, 0.0f};
constexpr Vec3 forward_axis{0.0f, 0.0f, 1.0f};
constexpr Vec3 right_axis{1.0f, 0.0f, 0.0f};

// A rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat angle_axis(float degrees, Vec3 axis);
// From degrees about x, y and z (yaw about y outermost), and back.
Quat from_euler_degrees(Vec3 degrees);
Vec3 to_euler_degrees(Quat rotation);
// Yaw in degrees about the up axis, 0 facing +z and 90 facing +x.
Quat from_yaw_degrees(float yaw);
// Spherical interpolation by fraction t in [0, 1] along the shorter arc.
Quat slerp(Quat from, Quat to, float t);
// The rotation that faces `direction` with `up` as near the up axis as it can be.
Quat look_rotation(Vec3 direction, Vec3 up = up_axis);

}  // namespace engine
