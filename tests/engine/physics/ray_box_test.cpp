// The quick rule for a ray against a box against Bullet's own ray cast: wherever the rule says
// the cast surely hits, it does, over random boxes (2 cm to 80 m on a side, turned or not, up to
// 100 m out) and rays aimed at their faces, near and past the edges, from close by and far.

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/physics/detail/ray_box.h"

namespace {

TEST(RayBox, WhereTheRuleSaysHitBulletsCastHits) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1, 1), u01(0, 1);
    long claimed = 0, bullet_hits = 0;
    const long rays = 400000;
    for (long i = 0; i < rays; ++i) {
        btVector3 half;
        for (int k = 0; k < 3; ++k) half[k] = std::exp(std::log(0.01f) + u01(rng) * (std::log(40.0f) - std::log(0.01f)));
        btBoxShape box(half);
        const btQuaternion turn = i % 4 == 0 ? btQuaternion::getIdentity()
                                             : btQuaternion(btVector3(u(rng), u(rng), u(rng)).normalized(), 3.14159f * u(rng));
        const btTransform pose(turn, btVector3(u(rng), u(rng), u(rng)) * 100.0f);
        btCollisionObject object;
        object.setCollisionShape(&box);
        object.setWorldTransform(pose);
        // A target on or near one face (within its edges or a little past them), a direction
        // up to about 45 degrees off the face's normal, a start from 1 cm to 4 m back, and an
        // end somewhat short of the target or past it.
        const int k = static_cast<int>(i % 3);
        const float side = u(rng) > 0 ? 1.0f : -1.0f;
        btVector3 target, direction;
        for (int j = 0; j < 3; ++j) {
            target[j] = half[j] * 1.1f * u(rng);
            direction[j] = 0.7f * u(rng);
        }
        target[k] = side * half[k] * (1 - 0.3f * u01(rng)) + 0.05f * u(rng);
        direction[k] = -side;
        direction.normalize();
        const float back = i % 2 ? 0.01f + 4.0f * u01(rng) * u01(rng) : 0.1f + 4.0f * u01(rng);
        const float length = back * (0.8f + 0.6f * u01(rng));
        const btVector3 a = pose * (target - direction * back), b = pose * (target - direction * back + direction * length);

        btCollisionWorld::ClosestRayResultCallback cast(a, b);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a), btTransform(btQuaternion::getIdentity(), b),
                                        &object, &box, pose, cast);
        bullet_hits += cast.hasHit();
        if (engine::detail::ray_surely_enters_box(pose, box, a, b)) {
            ++claimed;
            ASSERT_TRUE(cast.hasHit()) << "ray " << i << ": box of half extents " << half.x() << " " << half.y() << " "
                                       << half.z() << ", " << back << " m back, " << length << " m long";
        }
    }
    // The rule settles a good share of the hits; the rest are left to Bullet.
    EXPECT_GT(claimed, bullet_hits / 20);
    EXPECT_LT(claimed, bullet_hits);
}

}  // namespace
