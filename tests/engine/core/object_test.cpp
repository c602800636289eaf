// Objects: world poses kept up with every write to an object or its ancestors, and component
// lookups kept up with components added later.

#include <cmath>
#include <limits>

#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

namespace {

using engine::Object;
using engine::Quat;
using engine::Vec3;

class Objects : public test::EngineFixture {};

// The pose composed from the locals through every parent, from scratch.
struct Composed {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
// Reads only local values and walks up to the root, so it cannot repeat a mistake in the world
// pose that the object keeps. The order matters: the local position is scaled by the parent, then
// rotated, then moved. Under an unrotated parent at (-5, 0, 0) with scale 3, a local (1, 0, 0)
// lands at (-2, 0, 0). Scales multiply axis by axis.
Composed compose(const Object& o) {
    if (!o.parent()) return {o.local_position(), o.local_rotation(), o.local_scale()};
    Composed p = compose(*o.parent());
    return {p.position + p.rotation * (p.scale * o.local_position()), p.rotation * o.local_rotation(), p.scale * o.local_scale()};
}

TEST_F(Objects, WorldPoseFollowsEveryWriteToTheObjectOrAnAncestor) {
    load(R"({"objects": [
      {"name": "grand", "position": [1, 2, 3], "children": [
        {"name": "parent", "rotation": [0, 30, 0], "children": [{"name": "child", "position": [1, 0, 0]}]}]},
      {"name": "other", "position": [-5, 0, 0], "scale": [3, 3, 3]}
    ]})");
    Object& grand = object("grand");
    Object& parent = object("parent");
    Object& child = object("child");
    struct Write {
        const char* what;
        void (*apply)(Object& grand, Object& parent, Object& child, Object& other);
    };
    // The writes build on each other and their order counts. "new parent moved" tests an
    // ancestor's write only because the entry before it put the child under "other", and the
    // checks after the loop rely on the child being detached at the end.
    const Write writes[] = {
        {"grand moved", [](Object& g, Object&, Object&, Object&) { g.set_local_position(g.local_position() + Vec3(0.5f, 0, 0)); }},
        {"parent turned", [](Object&, Object& p, Object&, Object&) { p.set_local_rotation(engine::from_yaw_degrees(75)); }},
        {"grand scaled", [](Object& g, Object&, Object&, Object&) { g.set_local_scale(Vec3(2, 1, 0.5f)); }},
        {"child moved", [](Object&, Object&, Object& c, Object&) { c.set_local_position(c.local_position() * Vec3(1, 1, 0) + Vec3(0, 0, -2)); }},
        {"child put under another parent", [](Object&, Object&, Object& c, Object& o) { c.attach_to(&o); }},
        {"new parent moved", [](Object&, Object&, Object&, Object& o) { o.set_local_position(o.local_position() * Vec3(1, 0, 1) + Vec3(0, 4, 0)); }},
        {"child detached", [](Object&, Object&, Object& c, Object&) { c.detach(); }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        (void)child.position();                          // the pose as it was, read (and kept)
        // Taken before the write, so that the comparison below can tell a recomputed pose from the
        // kept one.
        const auto stamp = child.world_pose().stamp;
        w.apply(grand, parent, child, object("other"));
        const Composed expected = compose(child);
        EXPECT_EQ(child.position(), expected.position);  // to the bit: the same composition
        EXPECT_EQ(child.rotation(), expected.rotation);
        EXPECT_EQ(child.lossy_scale(), expected.scale);
        // This holds for attach_to and detach as well as for the setters, so code that compares
        // stamps also notices a change of parent.
        EXPECT_NE(child.world_pose().stamp, stamp) << "a new pose has a new stamp";
        EXPECT_EQ(child.world_pose().stamp, child.world_pose().stamp) << "reading again changes nothing";
    }
    // A value written again unchanged is no change; a NaN written is one, and reads as NaN.
    const auto stamp = child.world_pose().stamp;
    child.set_local_position(child.local_position());
    EXPECT_EQ(child.world_pose().stamp, stamp);
    Vec3 nan_x = child.local_position();
    nan_x.x = std::numeric_limits<float>::quiet_NaN();
    child.set_local_position(nan_x);
    // NaN compares unequal even to itself, so a test for an unchanged value lets it through as a
    // change. The child has no parent by now, so its world x is simply the local x.
    EXPECT_TRUE(std::isnan(child.position().x));
}

TEST_F(Objects, ComponentLookupsSeeComponentsAddedAfterTheyMissed) {
    load(R"({"objects": [{"name": "thing", "components": [{"type": "BoxCollider"}]}]})");
    Object& thing = object("thing");
    // These two lookups miss on purpose before the components exist. If a miss is remembered,
    // adding the component later has to drop it, or the loop below would still get null.
    EXPECT_EQ(thing.get_component<engine::Rigidbody>(), nullptr);
    EXPECT_EQ(thing.get_component<engine::SphereCollider>(), nullptr);
    auto* box = thing.get_component<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(thing.get_component<engine::Collider>(), box) << "a base type finds the first of its kind";
    auto& body = thing.add_component<engine::Rigidbody>();
    auto& sphere = thing.add_component<engine::SphereCollider>();
    // More kinds asked for than are remembered at once, in turns: every answer stays right.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(thing.get_component<engine::Rigidbody>(), &body);
        EXPECT_EQ(thing.get_component<engine::SphereCollider>(), &sphere);
        EXPECT_EQ(thing.get_component<engine::BoxCollider>(), box);
        // The sphere is a Collider too, but the box was there first, so lookups by a base type
        // keep giving the box after the additions.
        EXPECT_EQ(thing.get_component<engine::Collider>(), box);
        // A kind that was never added has to go on missing in every round, even between lookups
        // that succeed.
        EXPECT_EQ(thing.get_component<engine::CapsuleCollider>(), nullptr);
        EXPECT_EQ(thing.get_component<engine::Component>(), box);
    }
}

}  // namespace
