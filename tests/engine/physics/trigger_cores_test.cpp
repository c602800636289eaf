// The quick trigger test against Bullet's own: wherever the quick test decides, Bullet's
// contactPairTest (with the engine's collision configuration) gives the same answer. The poses
// are drawn just either side of a touch, at faces, edges and corners alike, where the quick test
// has the least room.

#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "engine/physics/detail/bullet_pipeline.h"
#include "engine/physics/detail/trigger_cores.h"

namespace {

using engine::detail::Overlap;
using engine::detail::quick_touch;

struct Touches : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                             int, int) override {
        if (cp.getDistance() <= 0) touching = true;
        return 0;
    }
};

class Judge {
public:
    Judge() {
        a_.setCollisionShape(&box_);   // shapes are set for each pair
        b_.setCollisionShape(&box_);
    }

    // Bullet's answer for two shapes at two poses.
    bool bullet_touches(btCollisionShape& sa, const btTransform& ta, btCollisionShape& sb, const btTransform& tb) {
        a_.setCollisionShape(&sa);
        a_.setWorldTransform(ta);
        b_.setCollisionShape(&sb);
        b_.setWorldTransform(tb);
        Touches callback;
        world_.contactPairTest(&a_, &b_, callback);
        return callback.touching;
    }

private:
    engine::detail::Configuration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_{&dispatcher_, &broadphase_, &configuration_};
    btBoxShape box_{btVector3(1, 1, 1)};
    btCollisionObject a_, b_;
};

btQuaternion random_turn(std::mt19937& rng) {
    std::normal_distribution<float> n(0.0f, 1.0f);
    btQuaternion q(n(rng), n(rng), n(rng), n(rng));
    return q.normalized();
}

TEST(TriggerCores, WhereTheQuickTestDecidesBulletAgrees) {
    btBoxShape box(btVector3(0.5f, 0.3f, 0.8f));
    btBoxShape slab(btVector3(1.0f, 0.08f, 0.6f));
    btCapsuleShape capsule(0.4f, 1.0f);
    btSphereShape ball(0.3f);
    struct Kind {
        const char* name;
        btCollisionShape* a;
        btCollisionShape* b;
    };
    const Kind kinds[] = {{"box and box", &box, &box},         {"box and slab", &box, &slab},
                          {"box and capsule", &box, &capsule}, {"slab and capsule", &slab, &capsule},
                          {"capsule and capsule", &capsule, &capsule}, {"ball and box", &ball, &box},
                          {"ball and capsule", &ball, &capsule}};
    Judge judge;
    std::mt19937 rng(7);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> offset(-0.03f, 0.03f);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int decided = 0, apart = 0, overlapping = 0, samples = 0;
        for (int i = 0; i < 400; ++i) {
            const btTransform ta(random_turn(rng), btVector3(0, 0, 0));
            const btQuaternion turn_b = random_turn(rng);
            btVector3 direction(normal(rng), normal(rng), normal(rng));
            direction.normalize();
            // The distance along `direction` at which Bullet says the two first touch.
            float in = 0.0f, out = 4.0f;
            for (int k = 0; k < 30; ++k) {
                const float mid = 0.5f * (in + out);
                (judge.bullet_touches(*kind.a, ta, *kind.b, btTransform(turn_b, direction * mid)) ? in : out) = mid;
            }
            const btTransform tb(turn_b, direction * (out + offset(rng)));
            const Overlap quick = quick_touch(*kind.a, ta, *kind.b, tb, false);
            const bool bullet = judge.bullet_touches(*kind.a, ta, *kind.b, tb);
            ++samples;
            if (quick == Overlap::unsure) continue;
            ++decided;
            (quick == Overlap::apart ? apart : overlapping) += 1;
            ASSERT_EQ(quick == Overlap::overlapping, bullet) << "sample " << i;
        }
        // Most poses within three centimetres of a touch are decided, each way.
        EXPECT_GT(decided, samples * 3 / 4);
        EXPECT_GT(apart, samples / 4);
        EXPECT_GT(overlapping, samples / 4);
    }
}

}  // namespace
