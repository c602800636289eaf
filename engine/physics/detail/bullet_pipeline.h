// Bullet's pipeline as the physics world runs it: its pair cache, broadphase, dispatcher,
// collision configuration, solver and dynamics world, each Bullet's own class with a few of its
// virtual steps replaced (the broadphase's walks for moved proxies, trigger pairs skipped in the
// step, an overlap-only depth for the trigger test, reading ahead in large worlds, passes over
// bodies that cannot change anything left out). Used by physics_world.cpp alone.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>

namespace engine::detail {

// Below this many pairs or manifolds a step's working set stays in the cache and asking the
// memory ahead only costs time; above it (a heap of a thousand boxes) the walks wait on misses.
inline constexpr int prefetch_from = 512;

// Asks the memory for the `size` bytes at `p`, a line at a time; nothing more happens to them.
inline void prefetch_lines(const void* p, std::size_t size) {
    const char* bytes = static_cast<const char*>(p);
    for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(bytes + at);
}

// Bullet's hashed pair cache, which can also tell whether it holds a pair by comparing the
// proxies themselves: Bullet's own search compares their ids, reading both proxies of every
// pair on its chain, and a broadphase that pairs a moved proxy with all it touches asks about
// pairs it already holds far more often than it makes new ones.
class PairCache : public btHashedOverlappingPairCache {
public:
    // The pair of the two proxies, or null when it is not held.
    const btBroadphasePair* held(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const {
        if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);   // pairs are kept with the lower id first
        const btBroadphasePairArray& pairs = getOverlappingPairArray();
        // The chain Bullet files the pair on: Thomas Wang's hash of the two ids, as Bullet's.
        // Were it another, the pair would only be missed here and found by Bullet's own search.
        unsigned key = static_cast<unsigned>(a->m_uniqueId) | (static_cast<unsigned>(b->m_uniqueId) << 16);
        key += ~(key << 15);
        key ^= key >> 10;
        key += key << 3;
        key ^= key >> 6;
        key += ~(key << 11);
        key ^= key >> 16;
        const int slot = static_cast<int>(key & static_cast<unsigned>(pairs.capacity() - 1));
        if (slot >= m_hashTable.size()) return nullptr;
        for (int i = m_hashTable[slot]; i != BT_NULL_PAIR; i = m_next[i])
            if (pairs[i].m_pProxy0 == a && pairs[i].m_pProxy1 == b) return &pairs[i];
        return nullptr;
    }
};

// Bullet's dbvt broadphase, whose moved proxies are paired with what their new bounds touch by
// walks of its own. Bullet walks the fixed tree and then the moving one against the proxy's
// leaf whenever the leaf changed (it grew out of its old bounds, or left the fixed tree), and
// hands every leaf it meets that touches to the pair cache, in the order of its walk, which is
// the order of the new pairs and so of the whole step. These walks hand over the same leaves in
// the same order, and skip the cache's adding for pairs it already holds.
// The fixed tree (the static scenery and whatever came to rest) seldom changes, so while it is
// small its leaves are kept in a list in the order Bullet's walk meets them, and a moved leaf
// is tested against the list, which lies together in memory, in place of chasing the tree's
// nodes: the leaves that touch come out in the walk's order, as nothing that touches a leaf can
// miss the nodes above it, whose bounds hold the leaf's.
class Broadphase : public btDbvtBroadphase {
public:
    Broadphase() : btDbvtBroadphase(new (btAlignedAlloc(sizeof(PairCache), 16)) PairCache) {
        m_releasepaircache = true;   // freed as Bullet frees its own cache
        stack_.reserve(64);
    }

    void setAabb(btBroadphaseProxy* p, const btVector3& min, const btVector3& max, btDispatcher* dispatcher) override {
        auto* proxy = static_cast<btDbvtProxy*>(p);
        // Bullet counts every leaf it moves in the moving tree; a leaf leaving the fixed tree
        // is moved too, uncounted.
        const bool leaves_fixed_tree = proxy->stage == STAGECOUNT;
        const unsigned moved_before = m_updates_done;
        const bool deferred = m_deferedcollide;
        m_deferedcollide = true;   // Bullet's own walks are left for the step, where none come
        btDbvtBroadphase::setAabb(p, min, max, dispatcher);
        m_deferedcollide = deferred;
        if (leaves_fixed_tree) ++fixed_changes_;
        if (deferred || !(leaves_fixed_tree || m_updates_done != moved_before)) return;
        if (fixed_listed()) pair_with_fixed_list(proxy->leaf);
        else pair_with(m_sets[FIXED_SET], proxy->leaf);
        pair_with(m_sets[DYNAMIC_SET], proxy->leaf);
    }

    // The step moves the proxies that stood still since the stage before last into the fixed
    // tree.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        if (m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]) ++fixed_changes_;
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    }
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) override {
        if (static_cast<btDbvtProxy*>(p)->stage == STAGECOUNT) ++fixed_changes_;
        btDbvtBroadphase::destroyProxy(p, dispatcher);
    }
    void resetPool(btDispatcher* dispatcher) override {
        ++fixed_changes_;
        btDbvtBroadphase::resetPool(dispatcher);
    }

private:
    // Up to this many leaves the fixed tree is tested as a list.
    static constexpr int fixed_list_most = 256;
    static constexpr std::size_t answers_per_word = sizeof(std::uint64_t);

    static constexpr std::int32_t bit(bool b) { return b ? 1 : 0; }
    static btBroadphaseProxy* proxy_of(const btDbvtNode* leaf) { return static_cast<btBroadphaseProxy*>(leaf->data); }

    // Bullet's handing of a leaf that touches to the pair cache.
    void pair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
        if (!static_cast<const PairCache*>(m_paircache)->held(a, b)) m_paircache->addOverlappingPair(a, b);
        ++m_newpairs;
    }

    // A tree in the order of Bullet's walks: depth first, the second child before the first.
    // Only the nodes `enter` takes are looked into (or, for a leaf, met); `meet` gets each leaf
    // met.
    template <typename Enter, typename Meet>
    void walk(const btDbvt& tree, Enter enter, Meet meet) {
        if (!tree.m_root) return;
        stack_.clear();
        stack_.push_back(tree.m_root);
        while (!stack_.empty()) {
            const btDbvtNode* node = stack_.back();
            stack_.pop_back();
            if (!enter(node)) continue;
            if (node->isinternal()) {
                stack_.push_back(node->childs[0]);
                stack_.push_back(node->childs[1]);
                continue;
            }
            meet(node);
        }
    }

    // Bullet's walk of a tree against one leaf, which meets the leaves that touch it.
    void pair_with(const btDbvt& tree, const btDbvtNode* leaf) {
        walk(tree, [leaf](const btDbvtNode* node) { return node != leaf && Intersect(node->volume, leaf->volume); },
             [this, leaf](const btDbvtNode* node) { pair(proxy_of(node), proxy_of(leaf)); });
    }

    // Bullet's test of two bounds (Intersect), a bound at a time over the whole list, its
    // comparisons taken together as bits, which the compiler turns into vector compares. Few
    // leaves touch: the answers are then read eight at a time, and only the words with a touch
    // in them are looked into, in list order.
    void pair_with_fixed_list(const btDbvtNode* leaf) {
        const btVector3 &lo = leaf->volume.Mins(), &hi = leaf->volume.Maxs();
        const btScalar lo_x = lo.x(), lo_y = lo.y(), lo_z = lo.z(), hi_x = hi.x(), hi_y = hi.y(), hi_z = hi.z();
        const std::size_t n = fixed_.proxies.size();
        const btScalar* __restrict min_x = fixed_.by_bound[0].data();
        const btScalar* __restrict min_y = fixed_.by_bound[1].data();
        const btScalar* __restrict min_z = fixed_.by_bound[2].data();
        const btScalar* __restrict max_x = fixed_.by_bound[3].data();
        const btScalar* __restrict max_y = fixed_.by_bound[4].data();
        const btScalar* __restrict max_z = fixed_.by_bound[5].data();
        std::uint8_t* __restrict touching = fixed_.touching.data();
        for (std::size_t i = 0; i < n; ++i)
            touching[i] = static_cast<std::uint8_t>(bit(min_x[i] <= hi_x) & bit(min_y[i] <= hi_y) & bit(min_z[i] <= hi_z) &
                                                    bit(max_x[i] >= lo_x) & bit(max_y[i] >= lo_y) & bit(max_z[i] >= lo_z));
        btBroadphaseProxy* moved = proxy_of(leaf);
        for (std::size_t first = 0; first < n; first += answers_per_word) {
            std::uint64_t word;
            std::memcpy(&word, touching + first, sizeof word);
            if (word == 0) continue;
            for (std::size_t i = first; i < first + answers_per_word && i < n; ++i)
                if (touching[i]) pair(fixed_.proxies[i], moved);
        }
    }

    // Whether the fixed tree is small enough for its list, which is brought up to date first.
    // The tree changes when a leaf joins it (the step's move of the proxies that stood still) or
    // leaves it (a proxy moved or destroyed), which the overrides above count, and when the step
    // reshapes it a little, which Bullet counts in m_opath; the list is made again after any of
    // these.
    bool fixed_listed() {
        const btDbvt& tree = m_sets[FIXED_SET];
        if (tree.m_leaves > fixed_list_most) return false;
        if (listed_changes_ == fixed_changes_ && listed_opath_ == tree.m_opath && listed_root_ == tree.m_root &&
            static_cast<int>(fixed_.proxies.size()) == tree.m_leaves)
            return true;
        fixed_.proxies.clear();
        for (auto& b : fixed_.by_bound) b.clear();
        walk(tree, [](const btDbvtNode*) { return true; },
             [this](const btDbvtNode* node) {
                 fixed_.proxies.push_back(proxy_of(node));
                 const btVector3 &lo = node->volume.Mins(), &hi = node->volume.Maxs();
                 const btScalar bounds[6] = {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
                 for (int k = 0; k < 6; ++k) fixed_.by_bound[k].push_back(bounds[k]);
             });
        // Whole words, the answers past the last leaf always zero.
        const std::size_t words = (fixed_.proxies.size() + answers_per_word - 1) / answers_per_word;
        fixed_.touching.assign(words * answers_per_word, 0);
        listed_changes_ = fixed_changes_;
        listed_opath_ = tree.m_opath;
        listed_root_ = tree.m_root;
        return true;
    }

    std::vector<const btDbvtNode*> stack_;   // reused from walk to walk
    // The fixed tree's leaves, in the order of Bullet's walk: their proxies, and their bounds
    // one list for each (the lower x, y, z, then the upper).
    struct FixedList {
        std::vector<btBroadphaseProxy*> proxies;
        std::vector<btScalar> by_bound[6];
        std::vector<std::uint8_t> touching;   // the scan's answers, reused
    } fixed_;
    unsigned fixed_changes_ = 0;             // joins and departures of the fixed tree so far
    unsigned listed_changes_ = ~0u;          // ... when the list was made
    unsigned listed_opath_ = 0;
    const btDbvtNode* listed_root_ = nullptr;
};

// Skips pairs with a trigger during the step: their overlaps are judged by contactPairTest, so
// the broadphase pair only has to exist, with no narrowphase manifold kept behind it. While
// the triggers are being judged the answer is the usual one, because the per-child algorithms
// of a compound body only produce contacts when they may have a manifold.
// In a large world it also reads ahead in the step's walk of the pairs (see near_callback).
class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
        setNearCallback(&Dispatcher::near_callback);
    }
    bool judging_triggers = false;
    const btBroadphasePairArray* pairs = nullptr;   // the pair cache's array, which the step walks in order

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!judging_triggers && (!a->hasContactResponse() || !b->hasContactResponse())) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }

    // Bullet's own near callback, after asking the memory for what the pairs a few places on in
    // the walk will read: the walk is bound by the misses on each pair's algorithm, manifold and
    // objects, which lie scattered in their pools.
    static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(base);
        if (self.pairs && self.pairs->size() >= prefetch_from) {
            const auto first = reinterpret_cast<std::uintptr_t>(&(*self.pairs)[0]);
            const auto here = reinterpret_cast<std::uintptr_t>(&pair);
            const std::size_t n = static_cast<std::size_t>(self.pairs->size());
            if (here >= first && here < first + n * sizeof(btBroadphasePair))
                self.prefetch_ahead(&(*self.pairs)[0], (here - first) / sizeof(btBroadphasePair), n);
        }
        defaultNearCallback(pair, base, info);
    }

private:
    static constexpr std::size_t far_ahead = 8;     // the pair, its algorithm and its proxies
    static constexpr std::size_t near_ahead = 4;    // the objects and the manifolds (their pointers are in by now)

    void prefetch_ahead(const btBroadphasePair* pairs_at, std::size_t at, std::size_t n) {
        if (at + far_ahead < n) {
            const btBroadphasePair& far = pairs_at[at + far_ahead];
            __builtin_prefetch(far.m_algorithm);
            __builtin_prefetch(far.m_pProxy0);
            __builtin_prefetch(far.m_pProxy1);
        }
        if (at + near_ahead >= n) return;
        const btBroadphasePair& near = pairs_at[at + near_ahead];
        for (const btBroadphaseProxy* proxy : {near.m_pProxy0, near.m_pProxy1})
            prefetch_lines(proxy->m_clientObject, 4 * 64);
        if (btCollisionAlgorithm* algorithm = near.m_algorithm) {
            ahead_manifolds_.resizeNoInitialize(0);
            algorithm->getAllContactManifolds(ahead_manifolds_);
            for (int i = 0; i < ahead_manifolds_.size(); ++i)
                prefetch_lines(ahead_manifolds_[i], sizeof(btPersistentManifold));
        }
    }

    btManifoldArray ahead_manifolds_;   // reused
};

// Trigger overlaps only need to know whether two shapes touch, never how deep they are. When
// the closest-points test of two convex shapes finds their cores (the shapes less their
// margins) overlapping, it asks for the penetration depth; the answer here is a contact just
// below zero distance, which is all the overlap test reads, in place of the depth search.
class OverlapOnlyDepth : public btConvexPenetrationDepthSolver {
public:
    bool calcPenDepth(btSimplexSolverInterface& simplex, const btConvexShape* a, const btConvexShape* b,
                      const btTransform& ta, const btTransform& tb, btVector3& v, btVector3& pa, btVector3& pb,
                      btIDebugDraw* draw) override {
        (void)simplex, (void)a, (void)b, (void)tb, (void)draw;
        v = btVector3(0, 1, 0);
        pa = ta.getOrigin();
        pb = pa + v * 1e-3f;
        return true;
    }
};

// Bullet's default configuration, but with the overlap-only depth for the closest-points tests
// of convex pairs, which only the trigger test runs (the step's contacts use the other table).
class Configuration : public btDefaultCollisionConfiguration {
public:
    Configuration() : overlap_(&depth_) {
        auto* usual = static_cast<btConvexConvexAlgorithm::CreateFunc*>(m_convexConvexCreateFunc);
        overlap_.m_numPerturbationIterations = usual->m_numPerturbationIterations;
        overlap_.m_minimumPointsPerturbationThreshold = usual->m_minimumPointsPerturbationThreshold;
    }
    btCollisionAlgorithmCreateFunc* getClosestPointsAlgorithmCreateFunc(int type0, int type1) override {
        btCollisionAlgorithmCreateFunc* f = btDefaultCollisionConfiguration::getClosestPointsAlgorithmCreateFunc(type0, type1);
        return f == m_convexConvexCreateFunc ? &overlap_ : f;
    }
    OverlapOnlyDepth depth_;

private:
    btConvexConvexAlgorithm::CreateFunc overlap_;
};

// Bullet's sequential-impulse solver, which turns each manifold into rows in the same order,
// after asking the memory for the manifolds and bodies a few places on: the conversion is
// bound by the misses on them.
class Solver : public btSequentialImpulseConstraintSolver {
protected:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override {
        if (count < prefetch_from) {
            btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (i + 4 < count) prefetch_lines(manifolds[i + 4], sizeof(btPersistentManifold));
            if (i + 2 < count) {
                prefetch_lines(manifolds[i + 2]->getBody0(), sizeof(btRigidBody));
                prefetch_lines(manifolds[i + 2]->getBody1(), sizeof(btRigidBody));
            }
            convertContact(manifolds[i], info);
        }
    }
};

// A trigger's collision object. It remembers what the bounds its proxy holds were worked out
// from: while its proxy, shape and pose stay the same, so do the bounds.
// DynamicsWorld::update_bounds takes every ghost object of its world for one of these, which
// holds as the physics world makes its triggers no other way.
class Ghost : public btPairCachingGhostObject {
public:
    struct Bounds {
        const btBroadphaseProxy* proxy = nullptr;    // null: nothing remembered
        const btCollisionShape* shape = nullptr;
        btTransform pose;
    };
    Bounds bounds;
};

// The objects of a world that can be awake: all but the static colliders, which go in asleep
// and which nothing wakes (Bullet wakes a static object only when told to by force). In the
// order of the world's list, which is the order Bullet walks them in.
class Movers {
public:
    explicit Movers(const btCollisionObjectArray& all) : all_(all) {}
    void stale() { stale_ = true; }
    const btAlignedObjectArray<btCollisionObject*>& list() {
        if (stale_) {
            stale_ = false;
            list_.resizeNoInitialize(0);
            for (int i = 0; i < all_.size(); ++i)
                if (!all_[i]->isStaticObject() || all_[i]->isActive()) list_.push_back(all_[i]);
        }
        return list_;
    }

private:
    const btCollisionObjectArray& all_;
    btAlignedObjectArray<btCollisionObject*> list_;
    bool stale_ = true;
};

// Bullet's island manager, whose passes over the objects at the start and end of each step's
// island search walk only the movers. Bullet gives a static object the same values in every
// step (no island, no solver body, a whole step's hit fraction), which it already has from its
// construction; only its solver id would read -2 in place of -1 between the search and the
// next step, and any id below 0 says "no solver body of its own" alike.
class IslandManager : public btSimulationIslandManager {
public:
    explicit IslandManager(Movers& movers) : movers_(movers) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        const btAlignedObjectArray<btCollisionObject*>& movers = movers_.list();
        int index = 0;
        for (int i = 0; i < movers.size(); ++i) {
            btCollisionObject* o = movers[i];
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        const btAlignedObjectArray<btCollisionObject*>& movers = movers_.list();
        int index = 0;
        for (int i = 0; i < movers.size(); ++i) {
            btCollisionObject* o = movers[i];
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();   // its place in the world's list
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    Movers& movers_;
};

// Bullet's dynamics world, less work on bodies that it cannot change.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
        // The base made an island manager of its own; this one takes its place.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = &islands_;
        m_ownsIslandManager = false;
    }

    // Bullet's update of one object's bounds in the broadphase, the same call with the same
    // bounds, which a trigger that has not moved takes from what it remembers.
    void update_bounds(btCollisionObject& o) {
        if (o.getInternalType() != btCollisionObject::CO_GHOST_OBJECT) {
            updateSingleAabb(&o);
            return;
        }
        Ghost::Bounds& b = static_cast<Ghost&>(o).bounds;
        btBroadphaseProxy* proxy = o.getBroadphaseHandle();
        const btTransform& pose = o.getWorldTransform();
        if (b.proxy == proxy && b.shape == o.getCollisionShape() && same_bits(b.pose, pose)) {
            // Copies: the broadphase writes the bounds it is given into the proxy.
            const btVector3 min = proxy->m_aabbMin, max = proxy->m_aabbMax;
            getBroadphase()->setAabb(proxy, min, max, m_dispatcher1);
            return;
        }
        updateSingleAabb(&o);
        // Bullet leaves the bounds as they were, and the object out of the simulation, when
        // they come out far too large; only bounds it has set are remembered.
        if (!o.isActive()) {
            b.proxy = nullptr;
            return;
        }
        b = {proxy, o.getCollisionShape(), pose};
    }

    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        movers_.stale();
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    }
    void addRigidBody(btRigidBody* body) override {
        movers_.stale();
        btDiscreteDynamicsWorld::addRigidBody(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        movers_.stale();
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    }
    void removeRigidBody(btRigidBody* body) override {
        movers_.stale();
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }
    void removeCollisionObject(btCollisionObject* o) override {
        movers_.stale();
        btDiscreteDynamicsWorld::removeCollisionObject(o);
    }

protected:
    // Bullet refreshes the bounds of every awake object (with the update of all of them
    // switched off, as the physics world runs it), walking the whole list of objects; only the
    // movers are walked here, in the same order, which is the order the broadphase hears of
    // them in.
    void updateAabbs() override {
        if (m_forceUpdateAllAabbs) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        const btAlignedObjectArray<btCollisionObject*>& movers = movers_.list();
        for (int i = 0; i < movers.size(); ++i)
            if (movers[i]->isActive()) update_bounds(*movers[i]);
    }

    // Kinematic bodies note their pose, to work out their velocity in the next step: Bullet
    // looks for them through the whole list of objects, and only movers can be one.
    void saveKinematicState(btScalar dt) override {
        const btAlignedObjectArray<btCollisionObject*>& movers = movers_.list();
        for (int i = 0; i < movers.size(); ++i) {
            btRigidBody* body = btRigidBody::upcast(movers[i]);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(dt);
        }
    }

    // Each body's damping and predicted pose, before the collision test. A body asleep and at
    // rest has nothing to damp, and its prediction (the pose it lies in) has no reader: Bullet
    // reads the prediction to widen the bounds of a body awake, and a body woken later in the
    // step moves on from its pose. Bodies wake with their prediction made at the next step.
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject()) continue;
            if (body->getActivationState() == ISLAND_SLEEPING && body->getLinearVelocity().isZero() &&
                body->getAngularVelocity().isZero())
                continue;
            body->applyDamping(dt);
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
        }
    }

    // Swept contacts for bodies that would move further than their motion threshold in a step.
    // The engine gives no body one, and without it the base predicts every awake body's pose a
    // second time only to compare its motion against none.
    void createPredictiveContacts(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getCcdMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(dt);
                return;
            }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
    }

private:
    static bool same_bits(const btTransform& a, const btTransform& b) {
        return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
    }

    Movers movers_{m_collisionObjects};
    IslandManager islands_{movers_};
};

}  // namespace engine::detail
