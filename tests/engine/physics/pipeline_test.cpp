// The physics world's own broadphase and dynamics world (the broadphase's walks for moved
// proxies, its bounds updates, its island passes over the movers alone, its triggers that
// remember their bounds) against Bullet's stock ones: the same scene, stepped and changed in the
// same way, must give the same pairs in the same order and the same bits in every step.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/detail/bullet_pipeline.h"

namespace {

using engine::detail::Broadphase;
using engine::detail::DynamicsWorld;
using engine::detail::Ghost;

// One world and everything in it. `Stock` picks Bullet's world and ghost; otherwise the
// engine's.
template <bool Stock>
struct Rig {
    using World = std::conditional_t<Stock, btDiscreteDynamicsWorld, DynamicsWorld>;
    using GhostObject = std::conditional_t<Stock, btPairCachingGhostObject, Ghost>;

    // Members are built top to bottom and destroyed in reverse. The world takes the addresses of
    // the dispatcher, broadphase, solver and configuration, so those four have to stand above it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    std::conditional_t<Stock, btDbvtBroadphase, Broadphase> broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &configuration};
    btGhostPairCallback ghost_callback;
    btBoxShape floor_shape{btVector3(30, 0.5f, 30)};
    btBoxShape box_shape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape zone_shape{btVector3(2, 1, 2)};
    btSphereShape ball_shape{0.4f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btMotionState>> motions;
    std::vector<std::unique_ptr<GhostObject>> ghosts;
    btRigidBody* cart = nullptr;
    // Ids go out in order of creation, so an object has the same id in both rigs, where its
    // address differs. The floor gets 0, the boxes 1 to 30, the bodies 31 to 70, the cart 71.
    int next_id = 0;

    Rig() {
        // Bullet tells ghost objects about their pairs through this callback; without it their
        // overlap lists would stay empty.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_callback);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    // The object vectors are declared below the world and so die before it, while the world holds
    // plain pointers to what they own. Taking the objects out first keeps the world's destructor
    // from reaching freed ones.
    ~Rig() {
        for (auto& g : ghosts) world.removeCollisionObject(g.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }

    void add_static(btCollisionShape* shape, const btVector3& at, float turn) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), turn), at));
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        o->setUserIndex(next_id++);
        // Two objects pair when each one's group is in the other's mask. Leaving the static bit
        // out of the mask keeps statics from pairing with each other, while bodies and zones still
        // pair with them.
        world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        o->forceActivationState(ISLAND_SLEEPING);
        statics.push_back(std::move(o));
    }
    btRigidBody* add_body(btCollisionShape* shape, const btTransform& pose, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(pose));
        auto b = std::make_unique<btRigidBody>(mass, motions.back().get(), shape, inertia);
        b->setUserIndex(next_id++);
        // A body of mass 0 is moved by its motion state, not by forces. `setActivationState`
        // cannot take it out of DISABLE_DEACTIVATION again, so the cart stays awake while it
        // stands and its motion state is still read when it sets off.
        if (mass == 0) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
        return bodies.back().get();
    }
    void add_ghost(const btVector3& at) {
        auto g = std::make_unique<GhostObject>();
        g->setCollisionShape(&zone_shape);
        g->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        g->setCollisionFlags(g->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        g->setUserIndex(next_id++);
        world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger);
        ghosts.push_back(std::move(g));
    }
    // Setting the transform leaves the broadphase's bounds as they were, so they are brought up to
    // date right after. `if constexpr` drops the branch not chosen, as Bullet's world has no
    // `update_bounds`.
    void move_ghost(std::size_t i, const btTransform& pose) {
        ghosts[i]->setWorldTransform(pose);
        if constexpr (Stock)
            world.updateSingleAabb(ghosts[i].get());
        else
            world.update_bounds(*ghosts[i]);
    }
    void remove_body(std::size_t i) {
        // The world must let go of the body before the erase destroys it. Later bodies move down
        // one index, while the motion state stays in `motions`, so the two vectors no longer match
        // by index.
        world.removeRigidBody(bodies[i].get());
        bodies.erase(bodies.begin() + static_cast<long>(i));
    }
    void remove_static(std::size_t i) {
        world.removeCollisionObject(statics[i].get());
        statics.erase(statics.begin() + static_cast<long>(i));
    }
    void remove_ghost(std::size_t i) {
        world.removeCollisionObject(ghosts[i].get());
        ghosts.erase(ghosts.begin() + static_cast<long>(i));
    }

    // The scene, built and changed the same way in both worlds.
    void build() {
        add_static(&floor_shape, btVector3(0, -0.5f, 0), 0);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-1, 1);
        for (int i = 0; i < 30; ++i) add_static(&box_shape, btVector3(8 * u(rng), 0.5f, 8 * u(rng)), 3 * u(rng));
        for (int i = 0; i < 40; ++i) {
            const btQuaternion turn(btVector3(u(rng), u(rng), u(rng)).normalized(), 3 * u(rng));
            // Where i is a multiple of 5 the body is a ball, which makes 8 balls and 32 boxes, in
            // eight layers from 2 m to 10.4 m up.
            add_body(i % 5 ? static_cast<btCollisionShape*>(&box_shape) : &ball_shape,
                     btTransform(turn, btVector3(6 * u(rng), 2 + 1.2f * static_cast<float>(i % 8), 6 * u(rng))), 1);
        }
        cart = add_body(&box_shape, btTransform(btQuaternion::getIdentity(), btVector3(-12, 0.6f, 0)), 0);
        add_ghost(btVector3(3, 1, 3));
        add_ghost(btVector3(-4, 1, 2));
        add_ghost(btVector3(0, 1, -5));
        add_ghost(btVector3(20, 1, 20));
    }
    void before_step(int step) {
        const float t = static_cast<float>(step) / 50;
        // The cart crosses the floor late in the run, when the heap has gone to sleep.
        if (step >= 340) {
            // Time 6.8 is step 340, so the cart starts from where it stands without a jump. It
            // goes 4 m/s, 0.08 m a step, and is at x 0.72 in step 499. Bullet takes a kinematic
            // body's velocity from the change of pose.
            btTransform pose(btQuaternion::getIdentity(), btVector3(-12 + 4 * (t - 6.8f), 0.6f, 0));
            cart->getMotionState()->setWorldTransform(pose);
        }
        // One zone walks a circle every step, one moves every other step, the others stand.
        move_ghost(0, btTransform(btQuaternion(btVector3(0, 1, 0), t), btVector3(3 * std::cos(t), 1, 3 * std::sin(t))));
        // On odd steps the zone is given the pose it already has, so a bounds update without
        // movement is compared too. On even ones x follows the step: -2 at step 100.
        if (step % 2 == 0) move_ghost(1, btTransform(btQuaternion::getIdentity(), btVector3(-4 + 0.02f * step, 1, 2)));
        else move_ghost(1, ghosts[1]->getWorldTransform());
        if (step == 120) {
            // The second index counts after the first erase, so this takes out the bodies built as
            // numbers 3 and 11, ids 34 and 42.
            remove_body(3);
            remove_body(10);
        }
        if (step == 130) remove_static(7);
        if (step == 160) {
            for (int i = 0; i < 5; ++i)
                add_body(&box_shape, btTransform(btQuaternion::getIdentity(), btVector3(static_cast<float>(i) - 2, 4, 1)), 1);
            add_ghost(btVector3(-2, 1, 1));
        }
        if (step == 200) remove_ghost(2);
        if (step == 220) add_static(&box_shape, btVector3(1, 0.5f, 1.5f), 0.3f);
    }
};

template <typename T>
bool same_bits(const T& a, const T& b) {
    // Comparing bytes is stricter than ==: 0.0 and -0.0 differ here, though two NaNs with the same
    // bits are equal.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The broadphase's pairs in the order it holds them, by the ids of the two objects.
template <bool Stock>
std::vector<std::pair<int, int>> pairs_of(Rig<Stock>& rig) {
    std::vector<std::pair<int, int>> ids;
    // The list is not sorted, because the order of the pairs is part of what is compared: it bears
    // on the order in which contacts are made and solved, and so on the last bits of the result.
    const btBroadphasePairArray& pairs = rig.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        ids.emplace_back(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)->getUserIndex(),
                         static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)->getUserIndex());
    return ids;
}

// `Stock` cannot be deduced from a type nested in `Rig<Stock>`, so callers have to name it.
// Sorting leaves the order of a ghost's list out of the comparison.
template <bool Stock>
std::vector<int> overlaps_of(const typename Rig<Stock>::GhostObject& g) {
    std::vector<int> ids;
    for (int i = 0; i < g.getNumOverlappingObjects(); ++i) ids.push_back(g.getOverlappingObject(i)->getUserIndex());
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(PhysicsPipeline, StepsAsBulletsOwnWorldToTheBit) {
    auto stock = std::make_unique<Rig<true>>();
    auto ours = std::make_unique<Rig<false>>();
    stock->build();
    ours->build();
    int slept = 0, woke = 0;
    for (int step = 0; step < 500; ++step) {
        stock->before_step(step);
        ours->before_step(step);
        // The frame time equals the fixed step and one substep is allowed, so each call makes
        // exactly one step and carries no remainder over.
        stock->world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
        ours->world.stepSimulation(1.0f / 50, 1, 1.0f / 50);
        ASSERT_EQ(stock->bodies.size(), ours->bodies.size());
        int sleeping = 0;
        for (std::size_t i = 0; i < stock->bodies.size(); ++i) {
            const btRigidBody& a = *stock->bodies[i];
            const btRigidBody& b = *ours->bodies[i];
            ASSERT_TRUE(same_bits(a.getWorldTransform(), b.getWorldTransform())) << "body " << i << ", step " << step;
            ASSERT_TRUE(same_bits(a.getLinearVelocity(), b.getLinearVelocity())) << "body " << i << ", step " << step;
            ASSERT_TRUE(same_bits(a.getAngularVelocity(), b.getAngularVelocity())) << "body " << i << ", step " << step;
            ASSERT_EQ(a.getActivationState(), b.getActivationState()) << "body " << i << ", step " << step;
            ASSERT_EQ(a.getIslandTag(), b.getIslandTag()) << "body " << i << ", step " << step;
            sleeping += a.getActivationState() == ISLAND_SLEEPING;
        }
        for (std::size_t i = 0; i < stock->ghosts.size(); ++i)
            ASSERT_EQ(overlaps_of<true>(*stock->ghosts[i]), overlaps_of<false>(*ours->ghosts[i])) << "zone " << i << ", step " << step;
        ASSERT_EQ(stock->dispatcher.getNumManifolds(), ours->dispatcher.getNumManifolds()) << "step " << step;
        ASSERT_EQ(pairs_of(*stock), pairs_of(*ours)) << "step " << step;
        // By step 380 the cart is at x -8.8, still short of the heap, so the peak of sleepers is
        // taken before it arrives. Later steps count as woken when over ten fewer sleep: with a
        // peak of 40, at 29 or less.
        if (step < 380) slept = std::max(slept, sleeping);
        if (step >= 380 && sleeping < slept - 10) ++woke;
    }
    // The run went through what the passes are about: the heap fell asleep, and the cart
    // woke some of it.
    EXPECT_GT(slept, 20);
    EXPECT_GT(woke, 0);

    // The cache's own look-up finds each pair it holds, either way round, and no other.
    const auto& cache = static_cast<const engine::detail::PairCache&>(*ours->broadphase.getOverlappingPairCache());
    const btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
    ASSERT_GT(pairs.size(), 100);
    for (int i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(cache.held(pairs[i].m_pProxy0, pairs[i].m_pProxy1), &pairs[i]) << "pair " << i;
        EXPECT_EQ(cache.held(pairs[i].m_pProxy1, pairs[i].m_pProxy0), &pairs[i]) << "pair " << i;
    }
    // The filters let statics and zones pair, so a missing pair here comes from distance. The zone
    // at (20, 1, 20) starts near x 18 and the static boxes end before x 9, so it alone gives 30
    // such couples.
    int apart = 0;
    for (auto& s : ours->statics)
        for (auto& g : ours->ghosts) {
            const btBroadphaseProxy* a = s->getBroadphaseHandle();
            const btBroadphaseProxy* b = g->getBroadphaseHandle();
            if (TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax)) continue;
            EXPECT_EQ(cache.held(a, b), nullptr);
            ++apart;
        }
    EXPECT_GT(apart, 10);
}

}  // namespace
