// Rotations: the engine's conventions (forward +z, yaw about +y) and the fast slerp and
// look-at against glm's reference forms.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"

namespace {

using engine::Quat;
using engine::Vec3;

// A unit quaternion q and its negative -q describe the same rotation, so the sign of the dot
// product is dropped and only its size has to be 1.
void expect_same_rotation(Quat a, Quat b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << "(" << a.w << " " << a.x << " " << a.y << " " << a.z
                                                      << ") vs (" << b.w << " " << b.x << " " << b.y << " " << b.z << ")";
}

TEST(Math, LookRotationFacesTheDirectionWithUpKeptUp) {
    // The last two directions point straight up and down, parallel to the up axis, where a cross
    // product with up vanishes and the right axis needs another source.
    for (Vec3 d : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0), Vec3(1, 2, -3), Vec3(0.3f, -5, 0.1f),
                   Vec3(-2, 0.5f, -0.01f), Vec3(0, 1, 0), Vec3(0, -1, 0)}) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        Quat q = engine::look_rotation(d);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        Vec3 f = q * engine::forward_axis;
        Vec3 want = glm::normalize(d);
        EXPECT_NEAR(glm::distance(f, want), 0.0f, 1e-5f);
        Vec3 right = q * engine::right_axis;
        EXPECT_NEAR(right.y, 0.0f, 1e-5f) << "no roll: the right axis stays level";
    }
    expect_same_rotation(engine::look_rotation({1, 0, 0}), engine::from_yaw_degrees(90));
}

TEST(Math, SlerpMatchesTheReferenceAndTakesTheShorterArc) {
    Quat a = engine::from_euler_degrees({10, 20, 30});
    // The third target, -a, is the same rotation as a with a dot product of -1, so every step has
    // to stay at a.
    for (Quat b : {engine::from_euler_degrees({-40, 170, 5}), engine::from_yaw_degrees(179), -a,
                   engine::from_yaw_degrees(20.001f) * a}) {
        for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
            SCOPED_TRACE(t);
            Quat got = engine::slerp(a, b, t);
            EXPECT_NEAR(glm::length(got), 1.0f, 1e-5f);
            // Negating b when the dot product is negative keeps its rotation but puts it on the
            // nearer side, so the reference takes the shorter arc.
            Quat want = glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, t);
            expect_same_rotation(got, want);
        }
    }
}

}  // namespace
