// The Bullet adapter behind PhysicsWorld.
//
// Sections:
//   groups          collision groups and masks
//   states          what the world keeps per collider and per body
//   BulletWorld     the Bullet objects and the step (Bullet's classes as it runs them are in
//                   detail/bullet_pipeline)
//     structure     catching up with the scene's components (place / unplace / build)
//     poses         object -> body before the step, body -> object after it
//     triggers      overlaps, the diff against the last step, delivery (the quick test of two
//                   shapes' cores, tried before Bullet's own, is in detail/trigger_cores)
//     queries       raycast, ray_hits (the rule for a ray that surely runs into a box is in
//                   detail/ray_box)
//   PhysicsWorld    the scene module, a thin shell over BulletWorld
//   Rigidbody       the component methods that talk to Bullet
//
// Ownership: every Bullet shape belongs to the ColliderState of the collider it stands for (its
// user pointer points back there); a body's compound shape and btRigidBody belong to its
// BodyState. Anything that a compound or the broadphase refers to is taken out of the Bullet
// world before it is destroyed or rebuilt, so Bullet never sees a dangling shape.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "engine/core/behaviour.h"
#include "engine/core/component_kinds.h"
#include "engine/core/grow.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/physics/detail/bullet_pipeline.h"
#include "engine/physics/detail/ray_box.h"
#include "engine/physics/detail/trigger_cores.h"

namespace engine {

namespace detail {

namespace {

// ---- groups ---------------------------------------------------------------------------------
// Explicit groups for everything: a kinematic body added without them would land in Bullet's
// static filter. Static and kinematic geometry never need contacts with each other; triggers
// on static objects only care about things with a body.
constexpr int group_static = 1 << 0;
constexpr int group_kinematic = 1 << 1;
constexpr int group_dynamic = 1 << 2;
constexpr int group_static_trigger = 1 << 3;
constexpr int group_body_trigger = 1 << 4;
constexpr int group_solid = group_static | group_kinematic | group_dynamic;

constexpr int mask_static = group_dynamic | group_body_trigger;
constexpr int mask_kinematic = group_dynamic | group_static_trigger | group_body_trigger;
constexpr int mask_dynamic = group_solid | group_static_trigger | group_body_trigger;
constexpr int mask_static_trigger = group_kinematic | group_dynamic | group_body_trigger;
constexpr int mask_body_trigger = group_solid | group_static_trigger | group_body_trigger;

// User index of a btCollisionObject: what its user pointer points at.
constexpr int owner_body = 1;       // BodyState
constexpr int owner_collider = 2;   // ColliderState (a static collider or a trigger)

constexpr float angular_damping = 0.05f;
// Solver iterations per step: 6, the usual default of game engines, instead of Bullet's 10.
// Stacks and piles still settle; a heap of a thousand boxes costs about a sixth less a step.
constexpr int solver_iterations = 6;
constexpr float min_mass = 0.001f;

btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 to_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion to_bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform to_bt(Vec3 p, Quat q) { return btTransform(to_bt(q), to_bt(p)); }

bool same(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

}  // namespace

// ---- states ---------------------------------------------------------------------------------

enum class ShapeKind { box, sphere, capsule };

// Everything a collider's Bullet shape is made from; a change rebuilds the shape. Compared bit
// for bit (every collider is compared each step): a value written again unchanged is no change.
struct ShapeKey {
    ShapeKind kind = ShapeKind::box;
    Vec3 dims{0.0f};        // box: size; sphere: (radius, 0, 0); capsule: (radius, height, direction)
    Vec3 scale{1.0f};       // the object's lossy scale
    Vec3 center{0.0f};
    bool operator==(const ShapeKey& other) const { return std::memcmp(this, &other, sizeof(ShapeKey)) == 0; }
};
static_assert(sizeof(ShapeKey) == sizeof(ShapeKind) + 9 * sizeof(float), "ShapeKey compares as bytes: no padding");

struct BodyState;

// What catching a collider up reads comes first, so that it touches as few cache lines of it
// as it can.
struct ColliderState {
    Collider* collider = nullptr;
    Object* object = nullptr;
    BodyState* body = nullptr;          // its body (members, and triggers on a body)
    std::unique_ptr<btCollisionShape> shape;    // before solo: solo goes first, on destruction
    std::unique_ptr<btCollisionObject> solo;    // static object or ghost
    BodyState* found_body = nullptr;    // find_body's answer while the hierarchy epoch holds
    std::uint64_t found_epoch = 0;
    std::uint64_t pose_stamp = 0;       // the object's world stamp solo_pose was made from
    std::uint64_t seen_stamp = 0;       // its stamp when the structure was last caught up
    std::uint32_t id = 0;               // orders pairs; never reused within a world
    std::uint32_t index = 0;            // its place in the world's list of colliders
    bool dirty = false;                 // on the list of those to catch up at the next step
    ColliderState* next_on_object = nullptr;    // the object's other colliders, in the world's list
    ShapeKind kind = ShapeKind::box;    // fixed by the component's class
    bool removed = false;

    // As placed in Bullet (with body and solo above).
    enum class Place : std::uint8_t { none, member, solo } place = Place::none;
    bool trigger = false;
    ShapeKey key;
    Vec3 rel_position{0.0f};            // the object's pose in its body's frame (members)
    Quat rel_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    btTransform solo_pose;
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;
    Object* object = nullptr;
    bool removed = false;
    bool present = false;
    bool in_world = false;              // out of it: (re)built before the next step
    std::vector<ColliderState*> members;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    Vec3 com{0.0f};                     // centre of mass in the body's frame

    // As built.
    bool kinematic = false;
    float mass = 0.0f;
    bool use_gravity = true;
    bool freeze_rotation = false;
    float drag = 0.0f;

    // The object pose last read from or written to the object, to tell a script's teleport.
    Vec3 known_position{0.0f};
    Quat known_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    btTransform known_transform;        // the body transform that pose came from
};

class BulletWorld {
public:
    explicit BulletWorld(Vec3 gravity);
    ~BulletWorld();

    void add(Component& component);
    void remove(Component& component);
    // What may have changed a collider: a write to its object's pose (or to one above it), or
    // one of its own setters. It is caught up at the next step.
    void pose_written(const Object& object);
    void component_changed(const Component& component);
    void step(float dt);
    bool raycast(Vec3 from, Vec3 direction, float max_distance, RaycastHit& hit, const Object* ignore) const;
    bool ray_hits(Vec3 from, Vec3 direction, float max_distance, RayProbe& probe, const Object* ignore) const;
    PhysicsWorld::Counts counts() const;

    // In order of construction; the world goes first on destruction.
    btGhostPairCallback ghost_callback;
    Configuration configuration;
    Dispatcher dispatcher{&configuration};
    Broadphase broadphase;
    Solver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

private:
    // A pair of colliders that touch, at least one a trigger; a has the smaller id.
    struct Pair {
        std::uint64_t key;
        ColliderState* a;
        ColliderState* b;
        Ref<Object> a_body;             // the body objects when the pair was seen
        Ref<Object> b_body;
    };
    enum class EventKind { enter, stay, exit };
    struct Event {
        EventKind kind;
        Pair pair;
    };

    // structure
    void sync_structure();
    void mark_dirty(ColliderState& c);
    void forget_marks();
    // One collider caught up with its component and object; false when it takes no part.
    bool catch_up(ColliderState& c);
    BodyState* find_body(const Object& object) const;
    void unplace(ColliderState& c);
    void place(ColliderState& c, BodyState* body, bool trigger, const ShapeKey& key, Vec3 rel_position,
               Quat rel_rotation);
    void take_out(BodyState& b);
    void build(BodyState& b);
    // poses
    void sync_poses_before();
    void write_back();
    btTransform solo_pose_of(const ColliderState& c) const;
    void follow_object(ColliderState& c, std::uint64_t stamp);
    // triggers
    void find_pairs();
    void deliver(const Event& e);
    void tell(const Pair& pair, bool a_side, EventKind kind);

    // What the world keeps of a scene's components: the colliders of a shape class, and bodies.
    using Kinds = ComponentKinds<BoxCollider, SphereCollider, CapsuleCollider, Collider, Rigidbody>;
    Kinds kinds_;
    std::vector<std::unique_ptr<ColliderState>> colliders_;
    // The triggers placed as ghosts, in the order of colliders_ (the order Bullet hears of their
    // moves in), for the passes that only look at triggers. Made again after any collider is
    // placed or taken out; until then it may hold a trigger that was just taken out, never
    // miss one.
    std::vector<ColliderState*> ghosts_;
    bool ghosts_stale_ = true;
    // The placed statics and ghosts that may have moved since they were placed or last moved
    // (every one on a body, which the body's move may carry, and the others whose stamp
    // changed), in the order of colliders_: found while catching up with the structure, so
    // that following the objects does not go through every collider again.
    std::vector<ColliderState*> followers_;
    // The colliders to catch up at the next step. Nothing else about the others can have
    // changed, unless the hierarchy did (parents, activation, components, destruction: then
    // every collider is caught up, as after a removal).
    std::vector<ColliderState*> dirty_;
    std::uint64_t synced_epoch_ = 0;
    // The placed ghosts on a body (in the order of colliders_): their body's move may carry
    // them, so they are followed every step. Made again with ghosts_.
    std::vector<ColliderState*> body_ghosts_;
    std::vector<ColliderState*> caught_up_;   // this step's, in order
    std::vector<std::unique_ptr<BodyState>> bodies_;
    std::unordered_map<const Component*, ColliderState*> collider_of_;
    std::unordered_map<const Object*, ColliderState*> first_on_object_;   // linked by next_on_object
    std::uint32_t next_id_ = 1;
    bool has_removed_ = false;
    bool writing_back_ = false;             // the step's poses going back to the objects
    // Which world this is, and how often a static collider was placed, moved or taken out in
    // it (placing or taking out a trigger counts too): what a ray that missed may rely on.
    const std::uint64_t serial_ = next_world_serial();
    std::uint64_t statics_version_ = 0;
    static std::uint64_t next_world_serial() {
        static std::atomic<std::uint64_t> next{0};
        return ++next;
    }
    bool miss_still_holds(const RayProbe& probe, const btVector3& a, const btVector3& b, const Object* ignore,
                          const btCollisionWorld::RayResultCallback& filter) const;

    std::vector<Pair> pairs_;           // touching after the last step, sorted by key
    std::vector<Pair> scratch_pairs_;
    std::vector<Event> events_;
    std::vector<Event> entering_;       // this step's enters and stays until they join events_
    std::vector<Event> staying_;
    std::vector<ColliderState*> touched_;
};

namespace {

Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

ShapeKey key_of(const Collider& c, ShapeKind kind, Vec3 scale) {
    ShapeKey k;
    k.kind = kind;
    k.scale = scale;
    k.center = c.center();
    switch (kind) {
        case ShapeKind::box: k.dims = static_cast<const BoxCollider&>(c).size(); break;
        case ShapeKind::sphere: k.dims = Vec3(static_cast<const SphereCollider&>(c).radius(), 0.0f, 0.0f); break;
        case ShapeKind::capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            k.dims = Vec3(capsule.radius(), capsule.height(), static_cast<float>(capsule.direction()));
            break;
        }
    }
    return k;
}

// Sizes are baked into the shape (scale included), so no shape carries a local scaling.
std::unique_ptr<btCollisionShape> make_shape(const ShapeKey& k) {
    Vec3 s = abs3(k.scale);
    switch (k.kind) {
        case ShapeKind::box: {
            Vec3 half = abs3(k.dims) * s * 0.5f;
            return std::make_unique<btBoxShape>(to_bt(half));
        }
        case ShapeKind::sphere: {
            float r = std::fabs(k.dims.x) * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(r);
        }
        case ShapeKind::capsule: {
            int axis = std::clamp(static_cast<int>(k.dims.z), 0, 2);
            float side = 0.0f;
            for (int i = 0; i < 3; ++i)
                if (i != axis) side = std::max(side, s[i]);
            float r = std::fabs(k.dims.x) * side;
            float cylinder = std::max(0.0f, std::fabs(k.dims.y) * s[axis] - 2.0f * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

float volume_of(const ShapeKey& k) {
    Vec3 s = abs3(k.scale);
    constexpr float pi = 3.14159265f;
    switch (k.kind) {
        case ShapeKind::box: {
            Vec3 d = abs3(k.dims) * s;
            return d.x * d.y * d.z;
        }
        case ShapeKind::sphere: {
            float r = std::fabs(k.dims.x) * std::max({s.x, s.y, s.z});
            return 4.0f / 3.0f * pi * r * r * r;
        }
        case ShapeKind::capsule: {
            float r = std::fabs(k.dims.x) * std::max({s.x, s.y, s.z});
            float h = std::max(0.0f, std::fabs(k.dims.y) * std::max({s.x, s.y, s.z}) - 2.0f * r);
            return pi * r * r * h + 4.0f / 3.0f * pi * r * r * r;
        }
    }
    return 0.0f;
}

// The pose of `o` in the frame (position and rotation) of its ancestor `top`, worked out from
// the local transforms alone, the way Object::position() composes them. Being independent of
// where `top` is, it is bit-for-bit the same while only `top` moves.
void relative_pose(const Object& o, const Object& top, Vec3& position, Quat& rotation) {
    const Object* chain[32];
    int n = 0;
    for (const Object* p = &o; p != &top && n < 32; p = p->parent()) chain[n++] = p;
    position = Vec3(0.0f);
    rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
    Vec3 parent_scale = top.local_scale();
    for (int i = n - 1; i >= 0; --i) {
        position += rotation * (parent_scale * chain[i]->local_position());
        rotation = rotation * chain[i]->local_rotation();
        parent_scale = parent_scale * chain[i]->local_scale();   // world scale composes through every parent
    }
}

// A collider's shape centre in its object's frame.
Vec3 scaled_center(const ShapeKey& k) { return k.scale * k.center; }

std::uint64_t pair_key(const ColliderState* a, const ColliderState* b) {
    return (std::uint64_t(a->id) << 32) | b->id;
}

// Collects the colliders on the far side of a ghost that touch it (distance 0 or less).
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* ghost;
    std::vector<ColliderState*>* out;

    static ColliderState* collider_of(const btCollisionObjectWrapper* w, int index) {
        const btCollisionShape* shape = w->getCollisionShape();
        if (auto* c = static_cast<ColliderState*>(shape->getUserPointer())) return c;
        // A compound that reports itself rather than its child: find the child by index.
        const btCollisionShape* top = w->getCollisionObject()->getCollisionShape();
        if (top->isCompound() && index >= 0) {
            auto* compound = static_cast<const btCompoundShape*>(top);
            if (index < compound->getNumChildShapes())
                return static_cast<ColliderState*>(compound->getChildShape(index)->getUserPointer());
        }
        return nullptr;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        bool first_is_ghost = w0->getCollisionObject() == ghost;
        ColliderState* c = first_is_ghost ? collider_of(w1, index1) : collider_of(w0, index0);
        if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

Overlap quick_touch_objects(const btCollisionObject& x, const btCollisionObject& y) {
    return quick_touch(*x.getCollisionShape(), x.getWorldTransform(), *y.getCollisionShape(), y.getWorldTransform(), false);
}

// The same for each child of a compound `y`: the colliders of the children that touch go to
// `touched`. False, with `touched` as it was, when any child is left unsure (or is no plain
// shape), for Bullet's test of the whole compound to decide.
bool quick_touch_children(const btCollisionObject& x, const btCollisionObject& y, std::vector<ColliderState*>& touched) {
    const auto& compound = static_cast<const btCompoundShape&>(*y.getCollisionShape());
    const std::size_t before = touched.size();
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const btCollisionShape& child = *compound.getChildShape(i);
        Overlap o = quick_touch(*x.getCollisionShape(), x.getWorldTransform(), child,
                                y.getWorldTransform() * compound.getChildTransform(i), true);
        if (o == Overlap::unsure) {
            touched.resize(before);
            return false;
        }
        if (o == Overlap::overlapping)
            if (auto* c = static_cast<ColliderState*>(child.getUserPointer())) touched.push_back(c);
    }
    return true;
}

}  // namespace

BulletWorld::BulletWorld(Vec3 gravity) {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_callback);
    dispatcher.pairs = &broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    world.setGravity(to_bt(gravity));
    // Static geometry keeps its bounds until it is moved (then updated by hand); the bounds of
    // sleeping bodies do not change.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = solver_iterations;
}

BulletWorld::~BulletWorld() {
    for (auto& c : colliders_)
        if (c->solo) world.removeCollisionObject(c->solo.get());
    for (auto& b : bodies_)
        if (b->in_world) world.removeRigidBody(b->body.get());
    for (auto& b : bodies_)
        if (b->rigidbody) b->rigidbody->state_ = nullptr;
}

// ---- structure ------------------------------------------------------------------------------

void BulletWorld::add(Component& component) {
    const Kinds::Set kinds = kinds_.of(component);
    if (kinds & Kinds::bit<Collider>()) {
        auto* c = &static_cast<Collider&>(component);
        // A Collider of no shape class (one added by code as a bare Collider) takes no part.
        ShapeKind kind;
        if (kinds & Kinds::bit<BoxCollider>())
            kind = ShapeKind::box;
        else if (kinds & Kinds::bit<SphereCollider>())
            kind = ShapeKind::sphere;
        else if (kinds & Kinds::bit<CapsuleCollider>())
            kind = ShapeKind::capsule;
        else
            return;
        auto state = std::make_unique<ColliderState>();
        state->collider = c;
        state->object = &c->object();
        state->id = next_id_++;
        state->kind = kind;
        state->index = static_cast<std::uint32_t>(colliders_.size());
        state->object->watch_pose();
        collider_of_[c] = state.get();
        ColliderState*& first = first_on_object_[state->object];
        state->next_on_object = first;
        first = state.get();
        mark_dirty(*state);
        colliders_.push_back(std::move(state));
    } else if (kinds & Kinds::bit<Rigidbody>()) {
        auto* r = &static_cast<Rigidbody&>(component);
        auto state = std::make_unique<BodyState>();
        state->rigidbody = r;
        state->object = &r->object();
        r->state_ = state.get();
        bodies_.push_back(std::move(state));
    }
}

void BulletWorld::remove(Component& component) {
    const Kinds::Set kinds = kinds_.of(component);
    if (kinds & Kinds::bit<Collider>()) {
        auto it = collider_of_.find(&component);
        if (it == collider_of_.end()) return;
        ColliderState& s = *it->second;
        collider_of_.erase(it);
        s.object->unwatch_pose();
        auto on_object = first_on_object_.find(s.object);
        for (ColliderState** link = &on_object->second; *link; link = &(*link)->next_on_object)
            if (*link == &s) {
                *link = s.next_on_object;
                break;
            }
        if (!on_object->second) first_on_object_.erase(on_object);
        unplace(s);
        // Nobody hears about a collider that is gone.
        std::erase_if(pairs_, [&](const Pair& p) { return p.a == &s || p.b == &s; });
        s.removed = true;
        s.collider = nullptr;
        has_removed_ = true;
    } else if (kinds & Kinds::bit<Rigidbody>()) {
        auto* r = &static_cast<Rigidbody&>(component);
        BodyState* b = r->state_;
        if (!b) return;
        for (auto& member : colliders_)
            if (member->body == b) unplace(*member);
        take_out(*b);
        r->state_ = nullptr;
        b->rigidbody = nullptr;
        b->removed = true;
        has_removed_ = true;
    }
}

BodyState* BulletWorld::find_body(const Object& object) const {
    for (const Object* o = &object; o; o = o->parent())
        if (Rigidbody* r = o->get_component<Rigidbody>()) return r->state_ && r->state_->present ? r->state_ : nullptr;
    return nullptr;
}

void BulletWorld::take_out(BodyState& b) {
    if (b.in_world) world.removeRigidBody(b.body.get());
    b.in_world = false;
}

void BulletWorld::unplace(ColliderState& c) {
    if (c.place == ColliderState::Place::none) return;
    ghosts_stale_ = true;
    ++statics_version_;
    if (c.solo) {
        world.removeCollisionObject(c.solo.get());
        c.solo.reset();
    }
    if (c.place == ColliderState::Place::member && c.body) {
        std::erase(c.body->members, &c);
        take_out(*c.body);
    }
    c.place = ColliderState::Place::none;
    c.body = nullptr;
}

void BulletWorld::place(ColliderState& c, BodyState* body, bool trigger, const ShapeKey& key, Vec3 rel_position,
                        Quat rel_rotation) {
    ghosts_stale_ = true;
    ++statics_version_;
    if (!c.shape || !(c.key == key)) {
        c.shape = make_shape(key);
        c.shape->setUserPointer(&c);
        c.key = key;
    }
    c.trigger = trigger;
    c.body = body;
    c.rel_position = rel_position;
    c.rel_rotation = rel_rotation;
    if (body && !trigger) {
        c.place = ColliderState::Place::member;
        take_out(*body);
        body->members.push_back(&c);
        return;
    }
    c.place = ColliderState::Place::solo;
    c.solo_pose = solo_pose_of(c);
    c.pose_stamp = c.object->world_pose().stamp;
    int group, mask;
    if (trigger) {
        auto ghost = std::make_unique<Ghost>();
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c.solo = std::move(ghost);
        group = body ? group_body_trigger : group_static_trigger;
        mask = body ? mask_body_trigger : mask_static_trigger;
    } else {
        c.solo = std::make_unique<btCollisionObject>();
        c.solo->setCollisionFlags(c.solo->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        group = group_static;
        mask = mask_static;
    }
    c.solo->setCollisionShape(c.shape.get());
    c.solo->setWorldTransform(c.solo_pose);
    c.solo->setUserPointer(&c);
    c.solo->setUserIndex(owner_collider);
    world.addCollisionObject(c.solo.get(), group, mask);
    // Static bounds are kept by hand (see the constructor); nothing needs to wake them.
    if (!trigger) c.solo->forceActivationState(ISLAND_SLEEPING);
}

void BulletWorld::sync_structure() {
    Object::StillPass still;                  // nothing here writes a transform
    if (has_removed_) {
        has_removed_ = false;
        ghosts_stale_ = true;
        forget_marks();                       // before the states they point at go
        std::erase_if(colliders_, [](const std::unique_ptr<ColliderState>& c) { return c->removed; });
        for (std::size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->index = static_cast<std::uint32_t>(i);
        std::erase_if(bodies_, [](const std::unique_ptr<BodyState>& b) { return b->removed; });
        synced_epoch_ = 0;                    // every collider is looked at below
    }
    for (auto& bp : bodies_) {
        BodyState& b = *bp;
        const Rigidbody& r = *b.rigidbody;
        // A second Rigidbody on one object takes no part: the first one owns the colliders.
        b.present = !b.object->is_destroyed() && b.object->is_active() && b.object->get_component<Rigidbody>() == &r;
        if (!b.present) {
            if (b.in_world) take_out(b);
            continue;
        }
        float mass = r.is_kinematic() ? 0.0f : std::max(r.mass, min_mass);
        if (r.is_kinematic() != b.kinematic || mass != b.mass) take_out(b);   // rebuilt below
        if (b.in_world) {
            if (r.use_gravity != b.use_gravity) {
                b.use_gravity = r.use_gravity;
                int flags = b.body->getFlags();
                b.body->setFlags(r.use_gravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
                b.body->setGravity(r.use_gravity ? world.getGravity() : btVector3(0, 0, 0));
                b.body->activate(true);
            }
            if (r.freeze_rotation != b.freeze_rotation) {
                b.freeze_rotation = r.freeze_rotation;
                b.body->setAngularFactor(r.freeze_rotation ? 0.0f : 1.0f);
                if (r.freeze_rotation) b.body->setAngularVelocity(btVector3(0, 0, 0));
            }
            if (r.drag != b.drag) {
                b.drag = r.drag;
                b.body->setDamping(std::max(0.0f, r.drag), angular_damping);
            }
        }
    }
    // Which colliders to look at: every one after a removal or a change of the hierarchy (which
    // may change any collider's body, presence or pose), else those marked since the last step,
    // in the order of colliders_ either way (the order Bullet hears of them in).
    caught_up_.clear();
    if (synced_epoch_ != Object::hierarchy_epoch()) {
        synced_epoch_ = Object::hierarchy_epoch();
        forget_marks();
        for (auto& cp : colliders_)
            if (catch_up(*cp)) caught_up_.push_back(cp.get());
    } else {
        std::sort(dirty_.begin(), dirty_.end(), [](const ColliderState* a, const ColliderState* b) { return a->index < b->index; });
        for (ColliderState* c : dirty_) {
            c->dirty = false;
            if (catch_up(*c)) caught_up_.push_back(c);
        }
        dirty_.clear();
    }
    for (auto& bp : bodies_)
        if (bp->present && !bp->in_world) build(*bp);
    if (ghosts_stale_) {
        ghosts_stale_ = false;
        ghosts_.clear();
        body_ghosts_.clear();
        for (auto& cp : colliders_)
            if (cp->solo && cp->trigger) {
                ghosts_.push_back(cp.get());
                if (cp->body) body_ghosts_.push_back(cp.get());
            }
    }
    // To follow their objects: the ghosts on bodies, and the others just caught up whose pose
    // changed, merged in the order of colliders_.
    followers_.clear();
    auto moved = [](const ColliderState* c) { return c->solo && !c->body && c->seen_stamp != c->pose_stamp; };
    auto next_moved = caught_up_.begin();
    for (ColliderState* g : body_ghosts_) {
        for (; next_moved != caught_up_.end() && (*next_moved)->index < g->index; ++next_moved)
            if (moved(*next_moved)) followers_.push_back(*next_moved);
        followers_.push_back(g);
    }
    for (; next_moved != caught_up_.end(); ++next_moved)
        if (moved(*next_moved)) followers_.push_back(*next_moved);
}

void BulletWorld::forget_marks() {
    for (ColliderState* c : dirty_) c->dirty = false;
    dirty_.clear();
}

void BulletWorld::mark_dirty(ColliderState& c) {
    if (c.dirty || c.removed) return;
    c.dirty = true;
    dirty_.push_back(&c);
}

void BulletWorld::pose_written(const Object& object) {
    // The poses written back from the step move dynamic bodies and what they carry: nothing
    // about their colliders changes with that (their shapes, and their places in the body, go
    // with the body), so catching them up would find them as they are.
    if (writing_back_) return;
    if (auto it = first_on_object_.find(&object); it != first_on_object_.end())
        for (ColliderState* c = it->second; c; c = c->next_on_object) mark_dirty(*c);
}

void BulletWorld::component_changed(const Component& component) {
    if (auto it = collider_of_.find(&component); it != collider_of_.end()) mark_dirty(*it->second);
}

bool BulletWorld::catch_up(ColliderState& c) {
    const Collider& collider = *c.collider;
    bool present = !c.object->is_destroyed() && collider.enabled() && c.object->is_active();
    if (!present) {
        unplace(c);
        return false;
    }
    // Which body a collider belongs to changes only with the hierarchy (parents, components,
    // activation, destruction), and so does whether that body takes part.
    if (c.found_epoch != Object::hierarchy_epoch()) {
        c.found_body = find_body(*c.object);
        c.found_epoch = Object::hierarchy_epoch();
    }
    BodyState* body = c.found_body;
    bool trigger = collider.is_trigger();
    const Object::WorldPose& pose = c.object->world_pose();
    c.seen_stamp = pose.stamp;
    bool carried = body && body->object != c.object;      // below its body's object
    const ShapeKey key = key_of(collider, c.kind, pose.scale);
    bool unchanged = c.place != ColliderState::Place::none && body == c.body && trigger == c.trigger && key == c.key;
    // Only a member of a body has a pose in the body's frame to keep up with.
    if (unchanged && (c.place != ColliderState::Place::member || !carried)) return true;
    Vec3 rel_position(0.0f);
    Quat rel_rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (carried) relative_pose(*c.object, *body->object, rel_position, rel_rotation);
    if (unchanged && rel_position == c.rel_position && rel_rotation == c.rel_rotation) return true;
    unplace(c);
    place(c, body, trigger, key, rel_position, rel_rotation);
    return true;
}

void BulletWorld::build(BodyState& b) {
    const Rigidbody& r = *b.rigidbody;
    b.kinematic = r.is_kinematic();
    b.mass = b.kinematic ? 0.0f : std::max(r.mass, min_mass);
    b.use_gravity = r.use_gravity;
    b.freeze_rotation = r.freeze_rotation;
    b.drag = r.drag;

    // The shape: one collider without a turn relative to the body goes in as it is; anything
    // else becomes a compound about the centre of mass.
    btCollisionShape* shape = nullptr;
    auto child_position = [](const ColliderState& c) { return c.rel_position + c.rel_rotation * scaled_center(c.key); };
    b.compound.reset();
    if (b.members.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
        b.com = Vec3(0.0f);
    } else if (b.members.size() == 1 && b.members[0]->rel_rotation == Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        shape = b.members[0]->shape.get();
        b.com = child_position(*b.members[0]);
    } else {
        Vec3 sum(0.0f);
        float total = 0.0f;
        for (const ColliderState* c : b.members) {
            float w = std::max(volume_of(c->key), 1e-9f);
            sum += w * child_position(*c);
            total += w;
        }
        b.com = sum / total;
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
        for (const ColliderState* c : b.members)
            b.compound->addChildShape(to_bt(child_position(*c) - b.com, c->rel_rotation), c->shape.get());
        shape = b.compound.get();
    }

    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (b.members.empty())
            inertia = btVector3(b.mass, b.mass, b.mass);
        else
            shape->calculateLocalInertia(b.mass, inertia);
    }
    bool fresh = !b.body;
    if (fresh) {
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(owner_body);
        b.body->setLinearVelocity(to_bt(r.velocity_));
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(b.mass, inertia);
        b.body->updateInertiaTensor();
    }
    int flags = b.body->getCollisionFlags();
    b.body->setCollisionFlags(b.kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                                          : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    int body_flags = b.body->getFlags();
    b.body->setFlags(b.use_gravity ? body_flags & ~BT_DISABLE_WORLD_GRAVITY : body_flags | BT_DISABLE_WORLD_GRAVITY);
    if (!b.use_gravity) b.body->setGravity(btVector3(0, 0, 0));
    b.body->setAngularFactor(b.freeze_rotation ? 0.0f : 1.0f);
    b.body->setDamping(std::max(0.0f, b.drag), angular_damping);

    b.known_position = b.object->position();
    b.known_rotation = b.object->rotation();
    btTransform t = to_bt(b.known_position + b.known_rotation * b.com, b.known_rotation);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.known_transform = t;
    world.addRigidBody(b.body.get(), b.kinematic ? group_kinematic : group_dynamic,
                       b.kinematic ? mask_kinematic : mask_dynamic);
    b.in_world = true;
}

// ---- poses ----------------------------------------------------------------------------------

btTransform BulletWorld::solo_pose_of(const ColliderState& c) const {
    const Object::WorldPose& pose = c.object->world_pose();
    return to_bt(pose.position + pose.rotation * scaled_center(c.key), pose.rotation);
}

// Moves a static object or ghost to where its object stands, when the object's pose has a new
// stamp; the broadphase hears of it only when the pose really changed.
void BulletWorld::follow_object(ColliderState& c, std::uint64_t stamp) {
    if (stamp == c.pose_stamp) return;
    c.pose_stamp = stamp;
    btTransform t = solo_pose_of(c);
    if (same(t, c.solo_pose)) return;
    c.solo_pose = t;
    c.solo->setWorldTransform(t);
    world.update_bounds(*c.solo);
    if (!c.trigger) ++statics_version_;           // rays go through triggers
}

void BulletWorld::sync_poses_before() {
    for (auto& bp : bodies_) {
        BodyState& b = *bp;
        if (!b.in_world) continue;
        Rigidbody& r = *b.rigidbody;
        Object& o = *b.object;
        if (r.has_move_rotation_) {
            r.has_move_rotation_ = false;
            o.set_rotation(r.move_rotation_);
        }
        // A pending move puts the object there first. A kinematic body then simply follows;
        // Bullet works out its velocity from the move, which is what pushes dynamic bodies out
        // of its way. A dynamic body jumps there keeping its velocity (so gravity and momentum
        // go on and friction does not eat into the move), and the solver pushes it out of
        // anything it was moved into.
        if (r.has_move_position_) {
            r.has_move_position_ = false;
            o.set_position(r.move_position_);
        }
        Vec3 position = o.position();
        Quat rotation = o.rotation();
        if (position == b.known_position && rotation == b.known_rotation) continue;
        b.known_position = position;
        b.known_rotation = rotation;
        b.known_transform = to_bt(position + rotation * b.com, rotation);
        b.body->setWorldTransform(b.known_transform);
        if (!b.kinematic) {
            // A script moved the object, or asked for a move: the body jumps there.
            b.body->setInterpolationWorldTransform(b.known_transform);
            b.body->activate(true);
        }
    }
    // A collider without a body has nothing above it that the moves just made could carry, so
    // the stamp read while catching up with the structure still holds; a trigger on a body
    // is read again.
    Object::StillPass still;
    for (ColliderState* cp : followers_) {
        ColliderState& c = *cp;
        if (!c.solo) continue;
        std::uint64_t stamp = c.body ? c.object->world_pose().stamp : c.seen_stamp;
        if (stamp != c.pose_stamp) follow_object(c, stamp);
    }
}

void BulletWorld::write_back() {
    writing_back_ = true;
    for (auto& bp : bodies_) {
        BodyState& b = *bp;
        if (!b.in_world || b.kinematic) continue;
        const btTransform& t = b.body->getWorldTransform();
        if (same(t, b.known_transform)) continue;      // asleep, or did not move
        b.known_transform = t;
        Quat rotation = to_quat(t.getRotation());
        Object& o = *b.object;
        o.set_pose(to_vec(t.getOrigin()) - rotation * b.com, rotation);
        // Read back what the object reports, so that the next step's comparison sees no move.
        b.known_position = o.position();
        b.known_rotation = o.rotation();
    }
    writing_back_ = false;
    // Triggers carried by dynamic bodies move with them: place them again, so that this step's
    // overlaps are judged where the body ended up. The dbvt broadphase pairs a moved proxy at
    // once (its pairs that ended are left to contactPairTest to reject).
    Object::StillPass still;
    for (ColliderState* cp : body_ghosts_) {
        ColliderState& c = *cp;
        if (!c.solo || c.body->kinematic) continue;
        follow_object(c, c.object->world_pose().stamp);
    }
}

// ---- triggers -------------------------------------------------------------------------------

void BulletWorld::find_pairs() {
    scratch_pairs_.clear();
    dispatcher.judging_triggers = true;
    for (ColliderState* gp : ghosts_) {
        ColliderState& g = *gp;
        if (!g.solo || !g.trigger) continue;
        auto* ghost = static_cast<btPairCachingGhostObject*>(g.solo.get());
        for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
            btCollisionObject* other = ghost->getOverlappingObject(i);
            const BodyState* other_body = nullptr;
            if (other->getUserIndex() == owner_body)
                other_body = static_cast<const BodyState*>(other->getUserPointer());
            else if (other->getUserIndex() == owner_collider)
                other_body = static_cast<const ColliderState*>(other->getUserPointer())->body;
            else
                continue;
            if (g.body && other_body == g.body) continue;      // a body's own colliders
            if (!g.body && !other_body) continue;             // nothing with a body
            touched_.clear();
            bool decided;
            if (other->getCollisionShape()->isCompound()) {
                decided = quick_touch_children(*ghost, *other, touched_);
            } else {
                Overlap quick = quick_touch_objects(*ghost, *other);
                decided = quick != Overlap::unsure;
                if (quick == Overlap::overlapping)
                    if (auto* c = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer()))
                        touched_.push_back(c);
            }
            if (!decided) {
                TouchCallback callback;
                callback.ghost = ghost;
                callback.out = &touched_;
                world.contactPairTest(ghost, other, callback);
            }
            for (ColliderState* c : touched_) {
                if (c == &g) continue;
                ColliderState* a = g.id < c->id ? &g : c;
                ColliderState* b = g.id < c->id ? c : &g;
                scratch_pairs_.push_back({pair_key(a, b), a, b, Ref<Object>(a->body ? a->body->object : nullptr),
                                          Ref<Object>(b->body ? b->body->object : nullptr)});
            }
        }
    }
    dispatcher.judging_triggers = false;
    // Two triggers see each other: keep the pair once.
    std::sort(scratch_pairs_.begin(), scratch_pairs_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    scratch_pairs_.erase(std::unique(scratch_pairs_.begin(), scratch_pairs_.end(),
                                     [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                         scratch_pairs_.end());

    // The diff against the last step. Pairs are keyed by the two colliders alone, so a
    // collider that turns into a trigger, or a trigger whose partner becomes one, keeps its
    // pair: no exit and enter for an overlap that went on.
    // Exits, then enters, then stays; each in pair order, as the merge meets them.
    events_.clear();
    entering_.clear();
    staying_.clear();
    auto alive = [](const Pair& p) { return !p.a->object->is_destroyed() && !p.b->object->is_destroyed(); };
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < scratch_pairs_.size()) {
        if (j == scratch_pairs_.size() || (i < pairs_.size() && pairs_[i].key < scratch_pairs_[j].key)) {
            if (alive(pairs_[i])) events_.push_back({EventKind::exit, pairs_[i]});
            ++i;
        } else if (i == pairs_.size() || scratch_pairs_[j].key < pairs_[i].key) {
            entering_.push_back({EventKind::enter, scratch_pairs_[j]});
            ++j;
        } else {
            staying_.push_back({EventKind::stay, scratch_pairs_[j]});
            ++i;
            ++j;
        }
    }
    reserve_doubling(events_, events_.size() + entering_.size() + staying_.size());
    events_.insert(events_.end(), entering_.begin(), entering_.end());
    events_.insert(events_.end(), staying_.begin(), staying_.end());
    pairs_.swap(scratch_pairs_);
}

void BulletWorld::tell(const Pair& pair, bool a_side, EventKind kind) {
    const ColliderState& self = a_side ? *pair.a : *pair.b;
    const ColliderState& other = a_side ? *pair.b : *pair.a;
    if (other.removed || other.object->is_destroyed()) return;
    Object* recipients[2] = {self.object, (a_side ? pair.a_body : pair.b_body).get()};
    if (recipients[1] == recipients[0]) recipients[1] = nullptr;
    // Only a handler can destroy or switch off either side: that is checked as each recipient's
    // turn comes (a handler of an earlier event, or of the other side, may have run) and again
    // after each handler. A recipient without scripts is checked too: a collider's object
    // destroyed or switched off ends the event for its body's scripts as well.
    auto over = [&](const Object* o) { return o->is_destroyed() || !o->is_active() || other.object->is_destroyed(); };
    for (Object* o : recipients) {
        if (!o) continue;
        if (over(o)) return;
        // Scripts added by a handler first hear the next event.
        std::size_t count = o->behaviours().size();
        for (std::size_t k = 0; k < count; ++k) {
            Behaviour* behaviour = o->behaviours()[k];
            Collider& with = *other.collider;
            switch (kind) {
                case EventKind::enter:
                    if (!behaviour->listens_to_trigger_enter()) continue;
                    behaviour->on_trigger_enter(with);
                    break;
                case EventKind::stay:
                    if (!behaviour->listens_to_trigger_stay()) continue;
                    behaviour->on_trigger_stay(with);
                    break;
                case EventKind::exit:
                    if (!behaviour->listens_to_trigger_exit()) continue;
                    behaviour->on_trigger_exit(with);
                    break;
            }
            if (k + 1 < count && over(o)) return;
        }
    }
}

void BulletWorld::deliver(const Event& e) {
    tell(e.pair, true, e.kind);
    tell(e.pair, false, e.kind);
}

void BulletWorld::step(float dt) {
    sync_structure();
    sync_poses_before();
    // A world with nothing in it has nothing to simulate (a screen of menus, a swarm without
    // bodies); Bullet's step would still sort, solve and clean up its empty sets.
    if (world.getNumCollisionObjects() > 0) world.stepSimulation(dt, 1, dt);
    write_back();
    find_pairs();
    // Handlers may switch colliders, move or destroy objects: all of that is read at the next
    // step, and destroyed objects stay in memory until the frame loop's end of step.
    for (std::size_t k = 0; k < events_.size(); ++k) deliver(events_[k]);
}

// ---- queries --------------------------------------------------------------------------------

namespace {

// A static box in the Bullet world: what a ray probe may remember and try first.
bool is_static_box(const ColliderState& c) {
    return c.place == ColliderState::Place::solo && !c.trigger && !c.body && c.kind == ShapeKind::box && c.solo &&
           c.solo->getBroadphaseHandle();
}

// The ray's two ends as Bullet gets them; false for a ray of no length or direction.
bool ray_ends(Vec3 from, Vec3 direction, float max_distance, btVector3& a, btVector3& b) {
    float length = glm::length(direction);
    if (length < 1e-12f || !(max_distance > 0.0f)) return false;
    Vec3 dir = direction / length;
    a = to_bt(from);
    b = to_bt(from + dir * max_distance);
    return true;
}

// Bullet's nearest-hit ray callback over the solids, less the colliders of an object and of its
// body; it notes the collider hit (the child of a compound). One that stops at its first hit
// asks Bullet for no further casts: its answer is whether anything is hit, which the nearest
// hit gives too, as both meet the same colliders in the same order until then.
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& a, const btVector3& b, bool first_hit, const Object* ignore, const BodyState* its_body)
        : ClosestRayResultCallback(a, b), stop_at_first(first_hit), ignore_body(its_body), ignore_object(ignore) {
        m_collisionFilterGroup = group_dynamic;
        m_collisionFilterMask = group_solid;
    }
    const bool stop_at_first;
    const BodyState* const ignore_body;
    const Object* const ignore_object;
    ColliderState* collider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o->hasContactResponse()) return false;
        if (ignore_object) {
            if (o->getUserIndex() == owner_body && static_cast<const BodyState*>(o->getUserPointer()) == ignore_body &&
                ignore_body)
                return false;
            if (o->getUserIndex() == owner_collider &&
                static_cast<const ColliderState*>(o->getUserPointer())->object == ignore_object)
                return false;
        }
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
        ColliderState* c = static_cast<ColliderState*>(shape->getUserPointer());
        if (shape->isCompound() && r.m_localShapeInfo) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            int child = r.m_localShapeInfo->m_triangleIndex;
            if (child >= 0 && child < compound->getNumChildShapes())
                c = static_cast<ColliderState*>(compound->getChildShape(child)->getUserPointer());
        }
        collider = c;
        const btScalar fraction = ClosestRayResultCallback::addSingleResult(r, normal_in_world);
        if (stop_at_first) m_closestHitFraction = 0;    // Bullet casts no further
        return fraction;
    }
};

}  // namespace

bool BulletWorld::raycast(Vec3 from, Vec3 direction, float max_distance, RaycastHit& hit, const Object* ignore) const {
    btVector3 a, b;
    if (!ray_ends(from, direction, max_distance, a, b)) return false;
    SolidRayCallback callback(a, b, false, ignore, ignore ? find_body(*ignore) : nullptr);
    world.rayTest(a, b, callback);
    if (!callback.hasHit()) return false;
    hit.point = to_vec(callback.m_hitPointWorld);
    hit.normal = to_vec(callback.m_hitNormalWorld.normalized());
    hit.distance = callback.m_closestHitFraction * max_distance;
    hit.collider = callback.collider ? callback.collider->collider : nullptr;
    return true;
}

bool BulletWorld::ray_hits(Vec3 from, Vec3 direction, float max_distance, RayProbe& probe, const Object* ignore) const {
    btVector3 a, b;
    if (!ray_ends(from, direction, max_distance, a, b)) return false;
    SolidRayCallback callback(a, b, true, ignore, ignore ? find_body(*ignore) : nullptr);
    // The probe's box first: a static box in the world that the search would meet (the same
    // filter) and whose cast would surely hit. A static object's bounds in the broadphase
    // always hold its shape where it stands, so the search would reach it.
    if (probe.collider_id != 0 && probe.collider_index < colliders_.size()) {
        const ColliderState& c = *colliders_[probe.collider_index];
        if (c.id == probe.collider_id && !c.removed && is_static_box(c) &&
            callback.needsCollision(c.solo->getBroadphaseHandle()) &&
            ray_surely_enters_box(c.solo->getWorldTransform(), static_cast<const btBoxShape&>(*c.shape), a, b))
            return true;
    }
    if (miss_still_holds(probe, a, b, ignore, callback)) return false;
    world.rayTest(a, b, callback);
    probe.missed = !callback.hasHit();
    if (probe.missed) {
        probe.missed_from = to_vec(a);
        probe.missed_to = to_vec(b);
        probe.missed_ignoring = ignore;
        probe.missed_world = serial_;
        probe.missed_statics = statics_version_;
        return false;
    }
    if (const ColliderState* c = callback.collider; c && is_static_box(*c)) {
        probe.collider_id = c->id;
        probe.collider_index = c->index;
    }
    return true;
}

// The probe's last miss holds for this ray: the very same ray, ignoring the same object, in the
// same world with its statics as they were (each static the search met then missed, and one it
// did not meet has not moved into the ray), and no body that the search would look at reaches
// the ray's bounds where it stands now (the cast meets a body where it stands, which its bounds
// in the broadphase may lag).
bool BulletWorld::miss_still_holds(const RayProbe& probe, const btVector3& a, const btVector3& b, const Object* ignore,
                                   const btCollisionWorld::RayResultCallback& filter) const {
    if (!probe.missed || probe.missed_world != serial_ || probe.missed_statics != statics_version_ ||
        probe.missed_ignoring != ignore)
        return false;
    if (probe.missed_from != to_vec(a) || probe.missed_to != to_vec(b)) return false;
    btVector3 low = a, high = a;
    low.setMin(b);
    high.setMax(b);
    const btVector3 room(ray_tolerance, ray_tolerance, ray_tolerance);
    low -= room;
    high += room;
    for (const auto& bp : bodies_) {
        const BodyState& body = *bp;
        btBroadphaseProxy* proxy = body.in_world ? body.body->getBroadphaseHandle() : nullptr;
        if (!proxy || !filter.needsCollision(proxy)) continue;
        btVector3 body_low, body_high;
        body.body->getCollisionShape()->getAabb(body.body->getWorldTransform(), body_low, body_high);
        if (TestAabbAgainstAabb2(body_low, body_high, low, high)) return false;
    }
    return true;
}

// Counted from Bullet's own list, so that an object added twice or left behind shows.
PhysicsWorld::Counts BulletWorld::counts() const {
    PhysicsWorld::Counts n;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        if (o->getUserIndex() == owner_body) {
            ++n.bodies;
            n.sleeping += o->getActivationState() == ISLAND_SLEEPING;
        } else if (o->hasContactResponse())
            ++n.statics;
        else
            ++n.triggers;
    }
    return n;
}

}  // namespace detail

// ---- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() { install_physics_pools(); }
PhysicsWorld::~PhysicsWorld() = default;

// The Bullet world is made when the first collider or body arrives: the menus and the day
// screen have none, and a world's pools take megabytes to lay out.
void PhysicsWorld::on_component_added(Component& component) {
    if (!world_) {
        if (!dynamic_cast<Collider*>(&component) && !dynamic_cast<Rigidbody*>(&component)) return;
        world_ = std::make_unique<detail::BulletWorld>(gravity_);
    }
    world_->add(component);
}
void PhysicsWorld::on_component_removed(Component& component) {
    if (world_) world_->remove(component);
}
void PhysicsWorld::on_pose_written(Object& watched) {
    if (world_) world_->pose_written(watched);
}
void PhysicsWorld::on_component_changed(Component& component) {
    if (world_) world_->component_changed(component);
}
void PhysicsWorld::fixed_step(float dt) {
    if (world_) world_->step(dt);
}

bool PhysicsWorld::raycast(Vec3 from, Vec3 direction, float max_distance, RaycastHit& hit, const Object* ignore) const {
    return world_ && world_->raycast(from, direction, max_distance, hit, ignore);
}

bool PhysicsWorld::ray_hits(Vec3 from, Vec3 direction, float max_distance, RayProbe& probe, const Object* ignore) const {
    return world_ && world_->ray_hits(from, direction, max_distance, probe, ignore);
}

Vec3 PhysicsWorld::gravity() const { return gravity_; }
void PhysicsWorld::set_gravity(Vec3 gravity) {
    gravity_ = gravity;
    if (world_) world_->world.setGravity(detail::to_bt(gravity));
}

PhysicsWorld::Counts PhysicsWorld::counts() const { return world_ ? world_->counts() : Counts{}; }

std::unique_ptr<SceneModule> make_physics_world() { return std::make_unique<PhysicsWorld>(); }

bool raycast(Scene& scene, Vec3 from, Vec3 direction, float max_distance, RaycastHit& hit, const Object* ignore) {
    const PhysicsWorld* world = scene.find_module<PhysicsWorld>();
    return world && world->raycast(from, direction, max_distance, hit, ignore);
}

bool ray_hits(Scene& scene, Vec3 from, Vec3 direction, float max_distance, RayProbe& probe, const Object* ignore) {
    const PhysicsWorld* world = scene.find_module<PhysicsWorld>();
    return world && world->ray_hits(from, direction, max_distance, probe, ignore);
}

// ---- Rigidbody ------------------------------------------------------------------------------

Vec3 Rigidbody::velocity() const {
    if (state_ && state_->body) return detail::to_vec(state_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::set_velocity(Vec3 velocity) {
    velocity_ = velocity;
    if (!state_ || !state_->body || state_->kinematic) return;
    state_->body->setLinearVelocity(detail::to_bt(velocity));
    if (state_->in_world) state_->body->activate(true);
}

void Rigidbody::move_position(Vec3 position) {
    has_move_position_ = true;
    move_position_ = position;
}

void Rigidbody::move_rotation(Quat rotation) {
    has_move_rotation_ = true;
    move_rotation_ = rotation;
}

}  // namespace engine
