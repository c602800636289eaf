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
    float c = glm::dot(from, to);
    if (c < 0.0f) {                       // the shorter arc
        to = -to;
        c = -c;
    }
    if (c > 0.9995f) return glm::normalize(from * (1.0f - t) + to * t);   // nearly equal: lerp is exact enough
    // One sine and cosine of the same angle (the compiler makes them one call), and no
    // normalise: sin((1-t)a) = sin a cos ta - cos a sin ta, and the weights keep a unit result.
    float s = std::sqrt(1.0f - c * c);
    float theta = std::atan2(s, c);
    float st = std::sin(t * theta);
    float ct = std::cos(t * theta);
    float w_to = st / s;
    float w_from = ct - c * w_to;
    return from * w_from + to * w_to;
}

Quat look_rotation(Vec3 direction, Vec3 up) {
    float length2 = glm::dot(direction, direction);
    if (length2 < 1e-24f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    Vec3 f = direction * (1.0f / std::sqrt(length2));
    Vec3 r = glm::cross(up, f);
    float r2 = glm::dot(r, r);
    if (r2 < 1e-8f * glm::dot(up, up)) {  // looking along `up`: any right axis will do
        r = glm::cross(forward_axis, f);
        if (glm::dot(r, r) < 1e-8f) r = glm::cross(right_axis, f);
        r2 = glm::dot(r, r);
    }
    r *= 1.0f / std::sqrt(r2);
    Vec3 u = glm::cross(f, r);
    // The rotation takes x to r, y to u and z (forward) to f; convert that basis directly.
    float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0.0f) {
        float s = 0.5f / std::sqrt(trace + 1.0f);
        q = Quat(0.25f / s, (u.z - f.y) * s, (f.x - r.z) * s, (r.y - u.x) * s);
    } else if (r.x > u.y && r.x > f.z) {
        float s = 2.0f * std::sqrt(1.0f + r.x - u.y - f.z);
        q = Quat((u.z - f.y) / s, 0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s);
    } else if (u.y > f.z) {
        float s = 2.0f * std::sqrt(1.0f + u.y - r.x - f.z);
        q = Quat((f.x - r.z) / s, (u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s);
    } else {
        float s = 2.0f * std::sqrt(1.0f + f.z - r.x - u.y);
        q = Quat((r.y - u.x) / s, (f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s);
    }
    return q;
}

}  // namespace engine
