#include "engine/core/math.h"

#include <cmath>

#include <glm/gtx/euler_angles.hpp>

namespace engine {

Quat angle_axis(float degrees, Vec3 axis) {
    float length = glm::length(axis);
    if (length < 1e-12f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

Quat from_euler_degrees(Vec3 degrees) {
    return angle_axis(degrees.y, up_axis) * angle_axis(degrees.x, right_axis) *
           angle_axis(degrees.z, forward_axis);
}

Vec3 to_euler_degrees(Quat q) {
    glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    float x = 0, y = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    Vec3 d = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i)
        if (d[i] < 0.0f) d[i] += 360.0f;
    return d;
}

Quat from_yaw_degrees(float yaw) { return angle_axis(yaw, up_axis); }

Quat slerp(Quat from, Quat to, float t) {
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    return glm::normalize(glm::slerp(from, to, t));
}

Quat look_rotation(Vec3 direction, Vec3 up) {
    float length = glm::length(direction);
    if (length < 1e-12f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    Vec3 f = direction / length;
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = forward_axis;
    // glm's quatLookAt faces -z; the engine's forward is +z.
    return glm::normalize(glm::quatLookAtLH(f, up));
}

}  // namespace engine
