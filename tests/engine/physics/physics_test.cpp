// The physics module's contract: trigger events (who hears them, when, and what switching and
// removing colliders does to them), body poses against object poses, resting contact, the
// compound of an object's colliders, the scene fields and their checks.
//
// Most tests run frames of exactly one physics step (Time::fixed_delta), so that a frame
// number is a step number.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine_components.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "game/registry.h"

namespace {

using engine::Collider;
using engine::Object;
using engine::Rigidbody;
using engine::Vec3;

// Writes down every trigger event its object hears: "<frame> <kind> <other object>", frames
// counted from the last scene load.
class TriggerLog : public engine::Behaviour {
public:
    bool destroy_other_on_enter = false;
    int destroy_self_at_frame = 0;                       // in fixed_update, before that frame's step
    std::vector<std::string> heard;

    static inline std::int64_t frame_origin = 0;
    static inline int heard_while_destroyed = 0;         // by any log: events to or about dead objects

    static void fields(engine::Fields<TriggerLog>& f) {
        f.field("destroy_other_on_enter", &TriggerLog::destroy_other_on_enter)
            .field("destroy_self_at_frame", &TriggerLog::destroy_self_at_frame);
    }
    void fixed_update() override {
        if (engine::time().frame() - frame_origin == destroy_self_at_frame) object().scene().destroy(object());
    }
    void on_trigger_enter(Collider& other) override {
        note("enter", other);
        if (destroy_other_on_enter) object().scene().destroy(other.object());
    }
    void on_trigger_stay(Collider& other) override { note("stay", other); }
    void on_trigger_exit(Collider& other) override { note("exit", other); }

private:
    void note(const char* kind, Collider& other) {
        if (object().is_destroyed() || other.object().is_destroyed()) ++heard_while_destroyed;
        heard.push_back(std::to_string(engine::time().frame() - frame_origin) + " " + kind + " " + other.object().name());
    }
};

// Every registered type, and the test's own trigger recorder, once per process.
void register_types() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry& r = engine::registry();
    game::register_all(r);
    r.add<TriggerLog>("TriggerLog");
}

engine::EngineConfig quiet() {
    engine::EngineConfig c;
    c.echo_log = false;
    return c;
}

// The trigger zone of the overlap tests: 2 wide at its object's origin.
constexpr const char* zone_box = R"({"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true})";

class Physics : public ::testing::Test {
protected:
    Physics() : engine(quiet()) {
        register_types();
    }

    engine::Scene& load(const std::string& text) {
        std::string error;
        EXPECT_TRUE(engine.open_scene_text(text, "fixture", &error)) << error;
        TriggerLog::frame_origin = engine.time.frame();
        TriggerLog::heard_while_destroyed = 0;
        return *engine.scene();
    }
    // Frames of one physics step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.run_frame(engine.time.fixed_delta);
    }
    Object& object(const std::string& name) {
        Object* o = engine.scene()->find(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return *o;
    }
    TriggerLog& log(const std::string& name) { return *object(name).get_component<TriggerLog>(); }
    // The number the next frame's events are written down with.
    std::string next_frame() const { return std::to_string(engine.time.frame() - TriggerLog::frame_origin + 1); }
    // What a logging object heard since the last call.
    std::vector<std::string> take(const std::string& name) {
        std::vector<std::string> out;
        out.swap(log(name).heard);
        return out;
    }
    // A trigger zone with `zone_collider` and a kinematic mover with `mover_collider` where
    // the strings place them (JSON positions and rotations in degrees), two steps later: whether
    // the zone heard the mover enter and stay, or heard nothing. Anything else fails the test.
    bool zone_meets_mover(const std::string& zone_collider, const std::string& zone_rotation, Vec3 mover_at,
                          const std::string& mover_rotation, const std::string& mover_collider) {
        load(R"({"objects": [
          {"name": "Zone", "rotation": )" + zone_rotation + R"(, "components": [)" + zone_collider + R"(, {"type": "TriggerLog"}]},
          {"name": "Mover", "position": [)" + std::to_string(mover_at.x) + ", " + std::to_string(mover_at.y) + ", " +
             std::to_string(mover_at.z) + R"(], "rotation": )" + mover_rotation + R"(, "components": [
            {"type": "Rigidbody", "is_kinematic": true}, )" + mover_collider + "]}]}");
        steps(2);
        const std::vector<std::string> heard = take("Zone");
        if (heard.empty()) return false;
        EXPECT_EQ(heard, (std::vector<std::string>{"1 enter Mover", "2 stay Mover"}));
        return true;
    }
    engine::PhysicsWorld& world() { return *engine.scene()->find_module<engine::PhysicsWorld>(); }
    bool ray_down(Vec3 from, engine::RaycastHit& hit) {
        return engine::raycast(*engine.scene(), from, Vec3(0, -1, 0), 20.0f, hit);
    }

    engine::Engine engine;
};

// ---- trigger events -------------------------------------------------------------------------

// A mover starting at x = -3.1 goes +0.2 a step through something 1 wide at the origin, with a
// 0.5 wide collider of its own: it overlaps from x = -0.7 (frame 12) to 0.7 (frame 19).
std::vector<std::string> crossing(const std::string& other) {
    std::vector<std::string> out{"12 enter " + other};
    for (int frame = 13; frame <= 19; ++frame) out.push_back(std::to_string(frame) + " stay " + other);
    out.push_back("20 exit " + other);
    return out;
}

TEST_F(Physics, CrossingATriggerIsHeardByBothSidesOncePerObject) {
    struct Heard {
        const char* who;
        const char* other;        // null: hears nothing
    };
    struct Case {
        const char* name;
        const char* mover;        // the moving object's JSON, at x = -3.1
        const char* fixed;        // the fixed object's JSON, at the origin
        bool by_velocity;         // a dynamic mover set going at 10 units a second
        std::vector<Heard> heard;
    };
    const std::vector<Case> cases = {
        {"kinematic body through a static trigger",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true},
             {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "TriggerLog"}]})",
         R"({"name": "Gate", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "TriggerLog"}]})",
         false, {{"Mover", "Gate"}, {"Gate", "Mover"}}},
        // The sensor also overlaps its own body's box, which is no pair.
        {"trigger on a child of a kinematic body past a static collider",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true},
             {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}, {"type": "TriggerLog"}],
             "children": [{"name": "Sensor", "components": [
               {"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "is_trigger": true}, {"type": "TriggerLog"}]}]})",
         R"({"name": "Post", "components": [{"type": "BoxCollider"}, {"type": "TriggerLog"}]})",
         false, {{"Sensor", "Post"}, {"Mover", "Post"}, {"Post", "Sensor"}}},
        {"trigger on the body's own object past a static collider",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true},
             {"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "is_trigger": true}, {"type": "TriggerLog"}]})",
         R"({"name": "Post", "components": [{"type": "BoxCollider"}, {"type": "TriggerLog"}]})",
         false, {{"Mover", "Post"}, {"Post", "Mover"}}},
        {"two triggers, one with a body",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true},
             {"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "is_trigger": true}, {"type": "TriggerLog"}]})",
         R"({"name": "Gate", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "TriggerLog"}]})",
         false, {{"Mover", "Gate"}, {"Gate", "Mover"}}},
        {"dynamic body through a static trigger",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "use_gravity": false},
             {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "TriggerLog"}]})",
         R"({"name": "Gate", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "TriggerLog"}]})",
         true, {{"Mover", "Gate"}, {"Gate", "Mover"}}},
        // A static trigger names the very collider of a body of several that crossed it.
        {"one of a body's child colliders through a static trigger",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "TriggerLog"}],
             "children": [
               {"name": "Head", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
               {"name": "Feet", "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]})",
         R"({"name": "Gate", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "TriggerLog"}]})",
         false, {{"Mover", "Gate"}, {"Gate", "Feet"}}},
        {"trigger carried by a dynamic body past a static collider",
         R"({"name": "Mover", "components": [{"type": "Rigidbody", "use_gravity": false}, {"type": "TriggerLog"}],
             "children": [{"name": "Sensor", "components": [
               {"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "is_trigger": true}]}]})",
         R"({"name": "Post", "components": [{"type": "BoxCollider"}, {"type": "TriggerLog"}]})",
         true, {{"Mover", "Post"}, {"Post", "Sensor"}}},
        {"no body on either side",
         R"({"name": "Mover", "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "TriggerLog"}]})",
         R"({"name": "Gate", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "TriggerLog"}]})",
         false, {{"Mover", nullptr}, {"Gate", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string mover = c.mover;
        mover.insert(mover.find('{') + 1, R"("position": [-3.1, 0, 0], )");
        load(std::string(R"({"objects": [)") + mover + ", " + c.fixed + "]}");
        if (c.by_velocity) object("Mover").get_component<Rigidbody>()->set_velocity(Vec3(10, 0, 0));
        for (int i = 0; i < 31; ++i) {
            if (!c.by_velocity) object("Mover").translate(Vec3(0.2f, 0, 0));
            steps(1);
        }
        EXPECT_NEAR(object("Mover").position().x, 3.1f, 1e-3f);
        for (const Heard& h : c.heard) {
            SCOPED_TRACE(h.who);
            EXPECT_EQ(take(h.who), h.other ? crossing(h.other) : std::vector<std::string>{});
        }
    }
}

TEST_F(Physics, ANearMissIsNoOverlapAndATouchIsOne) {
    // A zone 2 wide at the origin; a mover whose near side is `gap` from the zone's face.
    struct Case {
        const char* collider;    // its near side is 0.25 from its centre
        float gap;
        bool overlaps;
    };
    for (const Case& c : {Case{R"({"type": "BoxCollider", "size": [0.5, 0.5, 0.5]})", 0.01f, false},
                          Case{R"({"type": "BoxCollider", "size": [0.5, 0.5, 0.5]})", -0.01f, true},
                          Case{R"({"type": "SphereCollider", "radius": 0.25})", 0.01f, false},
                          Case{R"({"type": "SphereCollider", "radius": 0.25})", -0.01f, true},
                          Case{R"({"type": "CapsuleCollider", "radius": 0.25, "height": 1})", 0.01f, false},
                          Case{R"({"type": "CapsuleCollider", "radius": 0.25, "height": 1})", -0.01f, true}}) {
        SCOPED_TRACE(std::string(c.collider) + " gap " + std::to_string(c.gap));
        EXPECT_EQ(zone_meets_mover(zone_box, "[0, 0, 0]", Vec3(1.25f + c.gap, 0, 0), "[0, 0, 0]", c.collider), c.overlaps);
    }
}

TEST_F(Physics, AZoneThinnerThanTwoMarginsIsTouchedWhereItStands) {
    // A plate 2 cm thick at the origin, a trigger; a mover whose near side is `gap` from its face,
    // on either side of it.
    struct Case {
        const char* collider;    // its near side is 0.25 from its centre
        float side;
        float gap;
        bool overlaps;
    };
    const char* plate = R"({"type": "BoxCollider", "size": [0.02, 2, 2], "is_trigger": true})";
    const char* sphere = R"({"type": "SphereCollider", "radius": 0.25})";
    const char* box = R"({"type": "BoxCollider", "size": [0.5, 0.5, 0.5]})";
    for (const Case& c : {Case{sphere, 1, 0.01f, false}, Case{sphere, 1, -0.01f, true}, Case{sphere, -1, 0.01f, false},
                          Case{sphere, -1, -0.01f, true}, Case{box, 1, 0.01f, false}, Case{box, -1, -0.01f, true}}) {
        SCOPED_TRACE(std::string(c.collider) + " side " + std::to_string(c.side) + " gap " + std::to_string(c.gap));
        EXPECT_EQ(zone_meets_mover(plate, "[0, 0, 0]", Vec3(c.side * (0.01f + 0.25f + c.gap), 0, 0), "[0, 0, 0]", c.collider),
                  c.overlaps);
    }
}

TEST_F(Physics, TurnedShapesOverlapWhereTheirGeometryDoesAtEdgesCornersAndInside) {
    // A zone 2 wide at the origin (turned or not) and a mover placed 5 cm short of touching it
    // or 8 cm into it, corner, edge or end first, and movers wholly inside it or around it.
    // The edge-to-edge cases are parted only along the cross product of the two edges.
    constexpr float r2 = 1.41421356f;
    struct Case {
        const char* what;
        const char* zone_rotation;
        const char* collider;
        float x, y, z;           // the mover's position
        const char* rotation;    // the mover's, degrees
        bool overlaps;
    };
    const std::string box = R"({"type": "BoxCollider", "size": [0.5, 0.5, 0.5]})";
    const std::string sphere = R"({"type": "SphereCollider", "radius": 0.25})";
    const std::string lying_capsule = R"({"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 0})";
    const std::string big_box = R"({"type": "BoxCollider", "size": [10, 10, 10]})";
    // Two boxes on one body: a compound, whose boxes are judged with their sharp corners; the
    // second stands well clear of the zone.
    const std::string two_boxes = box + R"(, {"type": "BoxCollider", "size": [0.5, 0.5, 0.5], "center": [0, 3, 0]})";
    const float turned_reach = 0.21f * (0.8660254f + 0.5f) + 0.04f;   // a 0.5 box turned 30 degrees, its
                                                                      // rounded edge from its centre
    const float corner = 0.25f * r2;                    // a turned 0.5 box's corner from its centre
    const float diagonal = 1.0f / 1.7320508f;           // along (1, 1, 1), per unit
    const float cos30 = 0.8660254f;                     // a zone turned 30 degrees about y has its
                                                        // x axis along (cos30, 0, -0.5)
    const Case cases[] = {
        {"box corner first, short", "[0, 0, 0]", box.c_str(), 1 + corner + 0.05f, 0, 0, "[0, 45, 0]", false},
        {"box corner first, in", "[0, 0, 0]", box.c_str(), 1 + corner - 0.08f, 0, 0, "[0, 45, 0]", true},
        {"turned zone's edge, short", "[0, 45, 0]", box.c_str(), r2 + 0.25f + 0.05f, 0, 0, "[0, 0, 0]", false},
        {"turned zone's edge, in", "[0, 45, 0]", box.c_str(), r2 + 0.25f - 0.08f, 0, 0, "[0, 0, 0]", true},
        {"edge across edge, short", "[0, 45, 0]", box.c_str(), r2 + corner + 0.05f, 0, 0, "[0, 0, 45]", false},
        {"edge across edge, in", "[0, 45, 0]", box.c_str(), r2 + corner - 0.08f, 0, 0, "[0, 0, 45]", true},
        {"sphere at a corner, short", "[0, 0, 0]", sphere.c_str(), 1 + (0.25f + 0.05f) * diagonal,
         1 + (0.25f + 0.05f) * diagonal, 1 + (0.25f + 0.05f) * diagonal, "[0, 0, 0]", false},
        {"sphere at a corner, in", "[0, 0, 0]", sphere.c_str(), 1 + (0.25f - 0.08f) * diagonal,
         1 + (0.25f - 0.08f) * diagonal, 1 + (0.25f - 0.08f) * diagonal, "[0, 0, 0]", true},
        {"capsule end first, short", "[0, 0, 0]", lying_capsule.c_str(), 1 + 0.5f + 0.05f, 0, 0, "[0, 0, 0]", false},
        {"capsule end first, in", "[0, 0, 0]", lying_capsule.c_str(), 1 + 0.5f - 0.08f, 0, 0, "[0, 0, 0]", true},
        {"sphere deep inside", "[0, 30, 0]", sphere.c_str(), 0.2f, -0.3f, 0.1f, "[0, 0, 0]", true},
        {"capsule deep inside, turned", "[0, 0, 0]", lying_capsule.c_str(), 0, 0.3f, 0, "[0, 60, 20]", true},
        {"box around the zone", "[10, 20, 30]", big_box.c_str(), 0.5f, 0, 0, "[0, 0, 0]", true},
        // Within a margin of the face, where the shapes' cores alone do not settle it.
        {"compound's box 1 cm short", "[0, 0, 0]", two_boxes.c_str(), 1 + 0.25f + 0.01f, 0, 0, "[0, 0, 0]", false},
        {"compound's box 1 cm in", "[0, 0, 0]", two_boxes.c_str(), 1 + 0.25f - 0.01f, 0, 0, "[0, 0, 0]", true},
        {"turned box's edge 2 cm in", "[0, 0, 0]", box.c_str(), 1 + turned_reach - 0.02f, 0, 0, "[0, 0, 30]", true},
        // Turned alike, so that edges lie parallel, a face 12 cm into a face or 5 cm short of it.
        {"turned alike, 12 cm in", "[0, 30, 0]", box.c_str(), 1.13f * cos30, 0, -1.13f * 0.5f, "[0, 30, 0]", true},
        {"turned alike, 5 cm short", "[0, 30, 0]", box.c_str(), 1.3f * cos30, 0, -1.3f * 0.5f, "[0, 30, 0]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zone_meets_mover(zone_box, c.zone_rotation, Vec3(c.x, c.y, c.z), c.rotation, c.collider), c.overlaps);
    }
}

TEST_F(Physics, StayIsHeardEveryPhysicsStepWhateverTheFrameRate) {
    load(R"({"objects": [
      {"name": "Gate", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "TriggerLog"}]},
      {"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"}]}]})");
    for (int i = 0; i < 60; ++i) engine.run_frame(1.0 / 60.0);      // one second: 50 steps
    engine.run_frame(0.1);                                           // a slow frame: 5 steps
    std::vector<std::string> heard = take("Gate");
    ASSERT_EQ(heard.size(), 55u);
    EXPECT_EQ(heard.front(), "2 enter Mover") << "the first frame is too short for a step";
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& s) { return s.find(" stay ") != std::string::npos; }),
              54);
}

TEST_F(Physics, LeavingOneTriggerForTheNextInOneStepIsHeardExitFirst) {
    load(R"({"objects": [
      {"name": "Kitchen", "position": [1, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}]},
      {"name": "Hall", "position": [-1, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}]},
      {"name": "Mover", "position": [-1, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
        {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "TriggerLog"}]}]})");
    steps(1);
    object("Mover").set_position(Vec3(1, 0, 0));
    steps(1);
    EXPECT_EQ(take("Mover"), (std::vector<std::string>{"1 enter Hall", "2 exit Hall", "2 enter Kitchen"}));
}

constexpr const char* mover_in_zone = R"({"objects": [
  {"name": "Room", "children": [
    {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}, {"type": "TriggerLog"}]}]},
  {"name": "Mover", "position": [0.5, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
    {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "TriggerLog"}]}]})";

TEST_F(Physics, SwitchingTriggersKeepsAnOngoingOverlapWithoutExitAndEnter) {
    load(mover_in_zone);
    steps(2);
    EXPECT_EQ(take("Zone"), (std::vector<std::string>{"1 enter Mover", "2 stay Mover"}));
    take("Mover");
    auto zone = [&] { return object("Zone").get_component<Collider>(); };
    auto mover = [&] { return object("Mover").get_component<Collider>(); };
    struct Case {
        const char* change;
        std::function<void()> apply;
        const char* heard;         // by both sides, at the next step
    };
    const std::vector<Case> cases = {
        {"the mover becomes a trigger too", [&] { mover()->set_trigger(true); }, "stay"},
        {"the zone stops being a trigger, the mover still is one", [&] { zone()->set_trigger(false); }, "stay"},
        {"both swap within one frame", [&] { zone()->set_trigger(true); mover()->set_trigger(false); }, "stay"},
        {"the mover switches there and back before the step",
         [&] { mover()->set_trigger(true); mover()->set_trigger(false); }, "stay"},
        {"no trigger is left", [&] { zone()->set_trigger(false); }, "exit"},
        {"the zone is a trigger again", [&] { zone()->set_trigger(true); }, "enter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        std::string frame = next_frame();
        steps(1);
        EXPECT_EQ(take("Zone"), (std::vector<std::string>{frame + " " + c.heard + " Mover"}));
        EXPECT_EQ(take("Mover"), (std::vector<std::string>{frame + " " + c.heard + " Zone"}));
    }
}

TEST_F(Physics, SwitchingOffOrDeactivatingEndsTheOverlapWithExitAtTheNextStep) {
    struct Case {
        const char* change;
        std::function<void(bool on)> set;
        std::vector<const char*> hear_exit;     // and then enter when switched back on
        std::vector<const char*> hear_enter;
    };
    const std::vector<Case> cases = {
        {"the mover's collider is switched off",
         [&](bool on) { object("Mover").get_component<Collider>()->set_enabled(on); }, {"Zone", "Mover"}, {"Zone", "Mover"}},
        {"the zone's collider is switched off",
         [&](bool on) { object("Zone").get_component<Collider>()->set_enabled(on); }, {"Zone", "Mover"}, {"Zone", "Mover"}},
        // An inactive object's behaviours hear nothing.
        {"the mover is deactivated", [&](bool on) { object("Mover").set_active(on); }, {"Zone"}, {"Zone", "Mover"}},
        {"the zone's parent is deactivated", [&](bool on) { object("Room").set_active(on); }, {"Mover"}, {"Zone", "Mover"}},
        {"the zone shrinks away from the mover",
         [&](bool on) { object("Zone").get_component<engine::BoxCollider>()->set_size(Vec3(on ? 2.0f : 0.2f)); },
         {"Zone", "Mover"}, {"Zone", "Mover"}},
        // A behaviour that is switched off still hears, so that it can switch itself on.
        {"the mover's collider is switched off while its log is off too",
         [&](bool on) {
             log("Mover").set_enabled(false);
             object("Mover").get_component<Collider>()->set_enabled(on);
         },
         {"Zone", "Mover"}, {"Zone", "Mover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        load(mover_in_zone);
        steps(3);
        take("Zone");
        take("Mover");
        c.set(false);
        EXPECT_TRUE(log("Zone").heard.empty() && log("Mover").heard.empty()) << "nothing before the step";
        steps(1);
        for (const char* name : {"Zone", "Mover"}) {
            bool hears = std::find_if(c.hear_exit.begin(), c.hear_exit.end(), [&](const char* n) { return std::string(n) == name; }) !=
                         c.hear_exit.end();
            std::string other = std::string(name) == "Zone" ? "Mover" : "Zone";
            EXPECT_EQ(take(name), hears ? std::vector<std::string>{"4 exit " + other} : std::vector<std::string>{}) << name;
        }
        steps(2);
        EXPECT_TRUE(log("Zone").heard.empty() && log("Mover").heard.empty()) << "nothing while apart";
        c.set(true);
        steps(1);
        for (const char* name : c.hear_enter) {
            std::string other = std::string(name) == "Zone" ? "Mover" : "Zone";
            EXPECT_EQ(take(name), std::vector<std::string>{"7 enter " + other}) << name;
        }
    }
}

TEST_F(Physics, DestroyedObjectsLeaveSilently) {
    // Destroyed between frames while inside: neither an exit nor another stay.
    load(mover_in_zone);
    steps(2);
    take("Zone");
    int bodies = world().counts().bodies;
    engine.scene()->destroy(object("Mover"));
    engine.scene()->end_step();
    steps(3);
    EXPECT_TRUE(take("Zone").empty());
    EXPECT_EQ(world().counts().bodies, bodies - 1);

    // Destroyed by its own fixed_update, just before a step: still in memory during the step.
    load(R"({"objects": [
      {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}, {"type": "TriggerLog"}]},
      {"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"},
        {"type": "TriggerLog", "destroy_self_at_frame": 3}]}]})");
    steps(5);
    EXPECT_EQ(take("Zone"), (std::vector<std::string>{"1 enter Mover", "2 stay Mover"}));
    EXPECT_EQ(engine.scene()->find("Mover"), nullptr);
    EXPECT_EQ(TriggerLog::heard_while_destroyed, 0);

    // Destroyed by the zone's handler during delivery: the dead mover hears nothing more, and
    // the zone hears nothing about it.
    load(R"({"objects": [
      {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true},
        {"type": "TriggerLog", "destroy_other_on_enter": true}]},
      {"name": "Mover", "position": [-3, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
        {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "TriggerLog"}]},
      {"name": "Watcher", "position": [-3, 0, 0.5], "components": [{"type": "Rigidbody", "is_kinematic": true},
        {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "TriggerLog"}]}]})");
    engine::Ref<Object> mover(&object("Mover"));
    // Both walk in together; the zone destroys each on entering.
    for (int i = 0; i < 10 && mover; ++i) {
        mover->translate(Vec3(0.5f, 0, 0));
        object("Watcher").translate(Vec3(0.5f, 0, 0));
        steps(1);
    }
    EXPECT_FALSE(mover) << "the zone's handler destroyed the mover";
    EXPECT_EQ(engine.scene()->find("Watcher"), nullptr);
    steps(3);
    EXPECT_EQ(TriggerLog::heard_while_destroyed, 0);
    EXPECT_EQ(take("Zone"), (std::vector<std::string>{"4 enter Mover", "4 enter Watcher"}));
    EXPECT_EQ(world().counts().bodies, 0);

    // The part of a body that entered, destroyed by the zone's handler: the body's own script,
    // on the object above the part, hears nothing of the touch either.
    load(R"({"objects": [
      {"name": "Zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true},
        {"type": "TriggerLog", "destroy_other_on_enter": true}]},
      {"name": "Mover", "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "TriggerLog"}],
        "children": [{"name": "Hand", "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]}]})");
    steps(3);
    EXPECT_EQ(take("Zone"), (std::vector<std::string>{"1 enter Hand"}));
    EXPECT_EQ(engine.scene()->find("Hand"), nullptr);
    EXPECT_TRUE(take("Mover").empty());
}

// ---- bodies ---------------------------------------------------------------------------------

constexpr const char* floor_object =
    R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";

TEST_F(Physics, DynamicBodiesComeToRestOnAStaticFloor) {
    struct Case {
        const char* shape;       // the dropped object's components and children after its Rigidbody
        float rest;              // its object's height at rest
        bool upright;            // keeps its rotation
    };
    const std::vector<Case> cases = {
        {R"({"type": "BoxCollider"}])", 0.5f, true},
        {R"({"type": "BoxCollider", "size": [1, 2, 1]}])", 1.0f, true},
        {R"({"type": "BoxCollider"}], "scale": [2, 2, 2])", 1.0f, true},
        {R"({"type": "BoxCollider", "center": [0, 0.5, 0]}])", 0.0f, true},
        {R"({"type": "SphereCollider", "radius": 0.3}])", 0.3f, false},
        {R"({"type": "CapsuleCollider", "radius": 0.25, "height": 1.5}])", 0.75f, true},
        {R"({"type": "CapsuleCollider", "radius": 0.25, "height": 1.5, "direction": 0}])", 0.25f, true},
        // Two colliders, one on a child, make one body standing on the child's box.
        {R"({"type": "BoxCollider"}], "children": [{"name": "Foot", "position": [0, -1, 0],
            "components": [{"type": "BoxCollider"}]}])", 1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        std::string dropped = R"({"name": "Dropped", "position": [1, )" + std::to_string(c.rest + 2.0f) +
                              R"(, 2], "components": [{"type": "Rigidbody", "freeze_rotation": )" +
                              (c.upright ? "true" : "false") + "}, " + c.shape + "}";
        load(std::string(R"({"objects": [)") + floor_object + ", " + dropped + "]}");
        for (int i = 0; i < 240; ++i) engine.run_frame(1.0 / 60.0);
        Object& o = object("Dropped");
        EXPECT_NEAR(o.position().y, c.rest, 0.02f);
        EXPECT_NEAR(o.position().x, 1.0f, 0.02f);
        EXPECT_NEAR(o.position().z, 2.0f, 0.02f);
        EXPECT_LT(glm::length(o.get_component<Rigidbody>()->velocity()), 0.05f);
        EXPECT_EQ(world().counts().bodies, 1);
        if (Object* foot = o.find_child("Foot")) {
            EXPECT_NEAR(foot->position().y, c.rest - 1.0f, 0.02f);
        }
    }
}

TEST_F(Physics, BoxDroppedTurnedSettlesOnAFace) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Crate", "position": [0, 3, 0], "rotation": [30, 20, 40], "components": [
        {"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
    for (int i = 0; i < 300; ++i) engine.run_frame(1.0 / 60.0);
    Object& crate = object("Crate");
    EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);
    // On a face: one of its axes points straight up or down.
    float best = 0.0f;
    for (Vec3 axis : {crate.right(), crate.up(), crate.forward()}) best = std::max(best, std::fabs(axis.y));
    EXPECT_GT(best, 0.999f);
}

// Boxes at rest fall asleep; one woken by a move lands on another, which wakes in that step
// and carries it, and a sleeper given a velocity moves off from where it lay.
TEST_F(Physics, SleepingBodiesWakeWhenHitMovedOrPushed) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Under", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
      {"name": "Over", "position": [5, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
    steps(240);
    ASSERT_EQ(world().counts().sleeping, 2);

    object("Over").set_position(Vec3(0.1f, 2.0f, 0.0f));
    steps(240);
    EXPECT_NEAR(object("Under").position().y, 0.5f, 0.02f);
    EXPECT_NEAR(object("Over").position().y, 1.5f, 0.02f);
    EXPECT_NEAR(object("Over").position().x, 0.1f, 0.05f);
    EXPECT_EQ(world().counts().sleeping, 2) << "the stack settles and sleeps again";

    object("Over").get_component<Rigidbody>()->set_velocity(Vec3(0, 4, 0));
    steps(10);
    EXPECT_GT(object("Over").position().y, 1.5f + 0.2f);
}

TEST_F(Physics, CollidersOfAnObjectAndItsChildrenMakeOneBodyButAChildBodyIsItsOwn) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Cart", "position": [0, 1.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}],
       "children": [
         {"name": "Foot", "position": [0, -1, 0], "components": [{"type": "BoxCollider"}]},
         {"name": "Lamp", "position": [3, 0, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
           {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]}]})");
    steps(60);
    EXPECT_EQ(world().counts().bodies, 2);
    EXPECT_EQ(world().counts().statics, 1);
    // A sideways ray names the collider it hits, child or not.
    struct Ray {
        float height;
        const char* hits;
    };
    for (const Ray& r : {Ray{0.5f, "Foot"}, Ray{1.5f, "Cart"}}) {
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::raycast(*engine.scene(), Vec3(-5, r.height, 0), Vec3(1, 0, 0), 20.0f, hit)) << r.hits;
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->object().name(), r.hits);
        EXPECT_NEAR(hit.point.x, -0.5f, 0.02f);
        EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
    }
    // The lamp is not part of the cart's body: the cart rests on its foot, level.
    EXPECT_NEAR(object("Cart").position().y, 1.5f, 0.02f);
    EXPECT_GT(object("Cart").up().y, 0.999f);
}

TEST_F(Physics, AttachedKinematicItemFollowsItsMovingParentAndStaysPutOnceDetached) {
    load(R"({"objects": [
      {"name": "Player", "position": [0, 0, 0]},
      {"name": "Item", "position": [5, 1, 0], "components": [{"type": "Rigidbody", "is_kinematic": true},
        {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]}]})");
    steps(1);
    Object& player = object("Player");
    Object& item = object("Item");
    item.attach_to(&player);
    EXPECT_NEAR(glm::length(item.position() - Vec3(5, 1, 0)), 0.0f, 1e-5f);
    // The body is where a ray from above finds the item's top.
    auto body_is_at = [&](Vec3 p) {
        engine::RaycastHit hit;
        return ray_down(p + Vec3(0, 5, 0), hit) && hit.collider == item.get_component<Collider>() &&
               std::fabs(hit.point.y - (p.y + 0.25f)) < 0.01f;
    };
    for (int i = 0; i < 20; ++i) {
        player.translate(Vec3(0.1f, 0, 0));
        player.rotate_around(player.position(), engine::up_axis, 4.5f);
        steps(1);
        ASSERT_TRUE(body_is_at(item.position())) << "step " << i;
    }
    // 90 degrees about the player, which has gone 2 along x.
    EXPECT_NEAR(glm::length(item.position() - Vec3(2, 1, -5)), 0.0f, 1e-3f);
    Vec3 carried_to = item.position();
    item.detach();
    EXPECT_NEAR(glm::length(item.position() - carried_to), 0.0f, 1e-5f);
    for (int i = 0; i < 10; ++i) {
        player.translate(Vec3(0.1f, 0, 0));
        steps(1);
    }
    EXPECT_NEAR(glm::length(item.position() - carried_to), 0.0f, 1e-5f);
    EXPECT_TRUE(body_is_at(carried_to));
}

TEST_F(Physics, KinematicSwitchGravityVelocityAndTeleport) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Held", "position": [-3, 4, 0], "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"}]},
      {"name": "Floating", "position": [3, 4, 0], "components": [{"type": "Rigidbody", "use_gravity": false}, {"type": "BoxCollider"}]}]})");
    Rigidbody& held = *object("Held").get_component<Rigidbody>();
    Rigidbody& floating = *object("Floating").get_component<Rigidbody>();
    floating.set_velocity(Vec3(0, 0, 1));
    steps(50);
    EXPECT_NEAR(object("Held").position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(object("Floating").position().y, 4.0f, 1e-3f);
    EXPECT_NEAR(object("Floating").position().z, 1.0f, 1e-2f);
    EXPECT_NEAR(floating.velocity().z, 1.0f, 1e-3f);

    held.set_kinematic(false);
    floating.use_gravity = true;
    floating.set_velocity(Vec3(0));
    floating.mass = 5.0f;
    steps(150);
    EXPECT_EQ(world().counts().bodies, 2) << "each body in the world once";
    EXPECT_NEAR(object("Held").position().y, 0.5f, 0.02f);
    EXPECT_NEAR(object("Floating").position().y, 0.5f, 0.02f);

    // A script that moves a dynamic body's object moves the body.
    object("Held").set_position(Vec3(-3, 3, 0));
    steps(1);
    EXPECT_GT(object("Held").position().y, 2.9f);
    steps(150);
    EXPECT_NEAR(object("Held").position().y, 0.5f, 0.02f);
}

TEST_F(Physics, MovePositionIsStoppedByWallsForDynamicBodiesAndPushesThemForKinematicOnes) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Wall", "position": [2, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 4]}]},
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
      {"name": "Pusher", "position": [-6, 0.6, 5], "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"}]},
      {"name": "Pushed", "position": [-3, 0.5, 5], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
      {"name": "Nudged", "position": [0, 0.5, -5], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
    steps(30);
    // One move of 0.1 in the open: the body gets there and does not slide on.
    object("Nudged").get_component<Rigidbody>()->move_position(object("Nudged").position() + Vec3(0.1f, 0, 0));
    steps(1);
    EXPECT_NEAR(object("Nudged").position().x, 0.1f, 0.02f);
    EXPECT_LT(glm::length(object("Nudged").get_component<Rigidbody>()->velocity()), 0.2f);
    Rigidbody& crate = *object("Crate").get_component<Rigidbody>();
    Rigidbody& pusher = *object("Pusher").get_component<Rigidbody>();
    for (int i = 0; i < 40; ++i) {
        crate.move_position(object("Crate").position() + Vec3(0.1f, 0, 0));
        Vec3 target = object("Pusher").position() + Vec3(0.1f, 0, 0);
        pusher.move_position(target);
        steps(1);
        ASSERT_NEAR(glm::length(object("Pusher").position() - target), 0.0f, 1e-5f) << "step " << i;
    }
    steps(60);
    // The crate would have gone to x = 4: the wall's face at 1.5 holds it at 1.
    EXPECT_NEAR(object("Crate").position().x, 1.0f, 0.05f);
    EXPECT_LT(glm::length(crate.velocity()), 0.1f);
    // The pusher went from -6 to -2 and shoved the box that stood at -3 ahead of it.
    EXPECT_NEAR(object("Pusher").position().x, -2.0f, 1e-3f);
    EXPECT_GT(object("Pushed").position().x, -1.05f);
    EXPECT_NEAR(object("Nudged").position().x, 0.1f, 0.02f);
}

TEST_F(Physics, RaycastSeesSolidCollidersOnlyAndSkipsTheIgnoredBody) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Mist", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "is_trigger": true}]},
      {"name": "Player", "position": [0, 4, 0], "components": [{"type": "Rigidbody", "is_kinematic": true}],
       "children": [{"name": "Body", "components": [{"type": "CapsuleCollider", "height": 1.8, "radius": 0.4}]}]}]})");
    steps(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::raycast(*engine.scene(), Vec3(0, 10, 0), Vec3(0, -2, 0), 20.0f, hit));
    EXPECT_EQ(hit.collider->object().name(), "Body");
    EXPECT_NEAR(hit.point.y, 4.9f, 1e-3f);
    ASSERT_TRUE(engine::raycast(*engine.scene(), Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f, hit, &object("Player")));
    EXPECT_EQ(hit.collider->object().name(), "Floor");
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(engine::raycast(*engine.scene(), Vec3(0, 10, 0), Vec3(0, -1, 0), 9.5f, hit, &object("Player")));
    EXPECT_FALSE(engine::raycast(*engine.scene(), Vec3(0, 10, 0), Vec3(0, 1, 0), 20.0f, hit));
}

// ray_hits says what raycast says, whichever box its probe remembers: rays that run into a box,
// graze its edges and corners, stop just short of it or just inside it, or start inside it,
// among boxes turned and thin, a trigger, a moving body and an ignored one.
TEST_F(Physics, RayHitsAnswersAsRaycastWhateverItsProbeRemembers) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Crate", "position": [2, 0.6, 1], "rotation": [0, 30, 0],
       "components": [{"type": "BoxCollider", "size": [1.2, 1.2, 0.8]}]},
      {"name": "Tilted", "position": [-3, 1.5, -2], "rotation": [35, 20, 50],
       "components": [{"type": "BoxCollider", "size": [1, 2, 1.5]}]},
      {"name": "Rug", "position": [0, 0.02, -4], "components": [{"type": "BoxCollider", "size": [3, 0.04, 2]}]},
      {"name": "Mist", "position": [0, 1, 3],
       "components": [{"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}]},
      {"name": "Cart", "position": [-2, 0.5, 3],
       "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"}]},
      {"name": "Player", "position": [4, 1, -3], "components": [{"type": "Rigidbody", "is_kinematic": true},
                                                                 {"type": "CapsuleCollider", "height": 1.8, "radius": 0.4}]}]})");
    steps(2);
    engine::Scene& scene = *engine.scene();
    // Probes that remember each box: a ray straight down that ends inside it, short of the
    // floor below, meets nothing else.
    struct Remembered {
        const char* box;
        Vec3 above;
        float down;
        engine::RayProbe probe;
    };
    std::vector<Remembered> probes = {{"Floor", Vec3(10, 3, 10), 10.0f, {}},
                                      {"Crate", Vec3(2, 3, 1), 2.0f, {}},
                                      {"Tilted", Vec3(-3, 5, -2), 3.6f, {}},
                                      {"Rug", Vec3(0, 3, -4), 2.98f, {}}};
    for (Remembered& r : probes) ASSERT_TRUE(engine::ray_hits(scene, r.above, Vec3(0, -1, 0), r.down, r.probe)) << r.box;
    probes.push_back({"nothing", Vec3(0), 0.0f, {}});

    // Rays aimed at points on and near the boxes' faces, edges and corners, from outside and
    // from inside, reaching just short of the point, to it, or past it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), reach(0.9f, 1.1f);
    const std::vector<std::pair<Vec3, Vec3>> boxes = {{Vec3(0, -0.5f, 0), Vec3(20, 0.5f, 20)},
                                                      {Vec3(2, 0.6f, 1), Vec3(0.6f, 0.6f, 0.4f)},
                                                      {Vec3(-3, 1.5f, -2), Vec3(0.5f, 1, 0.75f)},
                                                      {Vec3(0, 0.02f, -4), Vec3(1.5f, 0.02f, 1)}};
    int hits = 0, misses = 0;
    for (int i = 0; i < 20000; ++i) {
        const auto& [centre, half] = boxes[i % boxes.size()];
        // A point near the box's surface (the turned boxes roughly: their unturned shell); every
        // third one pushed onto a face's plane, give or take 5 cm.
        Vec3 target = centre + Vec3(unit(rng), unit(rng), unit(rng)) * (half + Vec3(0.1f));
        if (const int axis = i % 7 % 3; i % 3 == 0)
            target[axis] = centre[axis] + (unit(rng) > 0 ? 1.0f : -1.0f) * (half[axis] + 0.05f * unit(rng));
        // From inside the box, or from 0.3 to 6.3 m away, mostly from above.
        const Vec3 towards = glm::normalize(Vec3(unit(rng), unit(rng) + 1.2f, unit(rng)));
        const Vec3 from = i % 11 == 0 ? centre + 0.5f * half * Vec3(unit(rng), unit(rng), unit(rng))
                                      : target + towards * (0.3f + 3.0f * (unit(rng) + 1));
        const Vec3 along = target - from;
        const float distance = glm::length(along) * reach(rng);
        const Object* ignore = i % 5 == 0 ? &object("Player") : nullptr;
        engine::RaycastHit hit;
        const bool expected = engine::raycast(scene, from, along, distance, hit, ignore);
        (expected ? hits : misses)++;
        for (Remembered& r : probes) {
            engine::RayProbe probe = r.probe;
            ASSERT_EQ(engine::ray_hits(scene, from, along, distance, probe, ignore), expected)
                << "ray " << i << " probe " << r.box << " from " << from.x << " " << from.y << " " << from.z
                << " to " << target.x << " " << target.y << " " << target.z << " reach " << distance;
        }
    }
    EXPECT_GT(hits, 4000);
    EXPECT_GT(misses, 4000);

    // A probe whose box is gone searches again: the rug's ray then meets the floor below it.
    engine::RayProbe rug = probes[3].probe;
    scene.destroy(object("Rug"));
    steps(1);
    EXPECT_FALSE(engine::ray_hits(scene, Vec3(0, 3, -4), Vec3(0, -1, 0), 2.99f, rug));
    EXPECT_TRUE(engine::ray_hits(scene, Vec3(0, 3, -4), Vec3(0, -1, 0), 3.5f, rug));
}

// A probe that remembers a miss says what raycast says while the world changes around the same
// ray: a kinematic body driven through it, a static moved into it and out again, a collider
// added in it, a ball falling through it step by step, and another object ignored.
TEST_F(Physics, RayHitsForgetsAMissWhenSomethingMayHaveReachedTheRay) {
    load(std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Cart", "position": [6, 0.5, 0],
       "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"}]},
      {"name": "Shelf", "position": [-6, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 0.2, 1]}]},
      {"name": "Post", "position": [0, 1.5, 0]},
      {"name": "Ball", "position": [0, 9, 0],
       "components": [{"type": "Rigidbody", "use_gravity": false}, {"type": "SphereCollider", "radius": 0.2}]}]})");
    steps(1);
    engine::Scene& scene = *engine.scene();
    engine::RayProbe probe;
    // From 3 m up, 1.5 m down: nothing but what comes into it.
    auto same_as_raycast = [&](const char* when, const Object* ignore = nullptr) {
        engine::RaycastHit hit;
        const bool expected = engine::raycast(scene, Vec3(0, 3, 0), Vec3(0, -1, 0), 1.5f, hit, ignore);
        EXPECT_EQ(engine::ray_hits(scene, Vec3(0, 3, 0), Vec3(0, -1, 0), 1.5f, probe, ignore), expected) << when;
        EXPECT_EQ(engine::ray_hits(scene, Vec3(0, 3, 0), Vec3(0, -1, 0), 1.5f, probe, ignore), expected)
            << when << ", again";
        return expected;
    };
    EXPECT_FALSE(same_as_raycast("at first"));
    object("Cart").set_position(Vec3(0, 2, 0));
    steps(1);
    EXPECT_TRUE(same_as_raycast("the cart driven in"));
    EXPECT_FALSE(same_as_raycast("the cart ignored", &object("Cart")));
    object("Cart").set_position(Vec3(6, 0.5, 0));
    steps(1);
    EXPECT_FALSE(same_as_raycast("the cart gone"));
    object("Shelf").set_position(Vec3(0, 2, 0));
    steps(1);
    EXPECT_TRUE(same_as_raycast("the shelf moved in"));
    object("Shelf").set_position(Vec3(-6, 1, 0));
    steps(1);
    EXPECT_FALSE(same_as_raycast("the shelf moved out"));
    object("Post").add_component<engine::BoxCollider>().set_size(Vec3(0.2f, 1, 0.2f));
    steps(1);
    EXPECT_TRUE(same_as_raycast("a collider added"));
    scene.destroy(object("Post"));
    steps(1);
    EXPECT_FALSE(same_as_raycast("the post destroyed"));
    // The ball falls through the ray at 12 m/s: a step at a time, before and after it is there.
    object("Ball").get_component<Rigidbody>()->set_velocity(Vec3(0, -12, 0));
    int hits = 0;
    for (int i = 0; i < 60; ++i) {
        steps(1);
        hits += same_as_raycast(("falling ball, step " + std::to_string(i)).c_str());
    }
    EXPECT_GE(hits, 3);
    EXPECT_FALSE(same_as_raycast("the ball gone through"));
}

// A static collider is looked at again only when something may have moved or changed it: a
// write to its own pose or to any object above it, one of its setters, or a change of the
// hierarchy. Each case changes the scene, runs a step, may change it again, runs another, and
// looks for the wall's top with a ray.
TEST_F(Physics, AStaticColliderFollowsWhateverMovesOrResizesIt) {
    struct Case {
        const char* what;
        std::function<void(engine::Scene&)> first, second;
        float top;
    };
    auto none = [](engine::Scene&) {};
    auto at = [](engine::Scene& scene, const char* name) -> Object& { return *scene.find(name); };
    auto raise = [](const char* name, float by) {
        return [name, by](engine::Scene& s) { s.find(name)->set_local_position(s.find(name)->local_position() + Vec3(0, by, 0)); };
    };
    const Case cases[] = {
        {"nothing", none, none, 0.5f},
        {"the wall rises", raise("Wall", 1), none, 1.5f},
        {"its parent rises", raise("Parent", 1), none, 1.5f},
        {"its grandparent rises, later", none, raise("Grand", 2), 2.5f},
        {"its grandparent is stretched", [at](engine::Scene& t) { at(t, "Grand").set_local_scale(Vec3(1, 2, 1)); }, none, 1.0f},
        {"it grows", [at](engine::Scene& t) { at(t, "Wall").get_component<engine::BoxCollider>()->set_size(Vec3(1, 3, 1)); }, none, 1.5f},
        {"it moves away and back within the frame",
         [at](engine::Scene& t) {
             at(t, "Wall").set_local_position(Vec3(5, 0, 0));
             at(t, "Wall").set_local_position(Vec3(0, 0, 0));
         },
         none, 0.5f},
        {"it changes parents; the new one rises, the old one sinks",
         [at](engine::Scene& t) { at(t, "Wall").attach_to(&at(t, "Other")); },
         [at](engine::Scene& t) {
             at(t, "Other").set_local_position(Vec3(0, 1, 0));
             at(t, "Parent").set_local_position(Vec3(0, -3, 0));
         },
         1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(R"({"objects": [
          {"name": "Other"},
          {"name": "Grand", "children": [{"name": "Parent", "children": [
            {"name": "Wall", "components": [{"type": "BoxCollider"}]}]}]}]})");
        steps(1);
        c.first(*engine.scene());
        steps(1);
        c.second(*engine.scene());
        steps(1);
        engine::RaycastHit hit;
        ASSERT_TRUE(ray_down(Vec3(0, 10, 0), hit));
        EXPECT_NEAR(hit.point.y, c.top, 1e-3f);
    }
}

TEST_F(Physics, ComponentsAddedByCodeTakePartFromTheNextStep) {
    // The world is empty for its first steps; then a floor and a ball come.
    engine::Scene& scene = load(R"({"objects": []})");
    steps(10);
    Object& floor = scene.create_object("Floor");
    floor.set_local_position(Vec3(0, -0.5f, 0));
    floor.add_component<engine::BoxCollider>().set_size(Vec3(40, 1, 40));
    scene.activate_new(floor);
    Object& ball = scene.create_object("Ball");
    ball.set_local_position(Vec3(0, 2, 0));
    ball.add_component<Rigidbody>();
    ball.add_component<engine::SphereCollider>().set_radius(0.25f);
    scene.activate_new(ball);
    steps(100);
    EXPECT_NEAR(ball.position().y, 0.25f, 0.02f);
    EXPECT_EQ(world().counts().bodies, 1);
}

// A scene without colliders has no Bullet world yet; what it is told meanwhile holds for the
// world its first body brings.
TEST_F(Physics, GravitySetBeforeTheFirstBodyPullsIt) {
    engine::Scene& scene = load(R"({"objects": []})");
    engine::RaycastHit hit;
    EXPECT_FALSE(ray_down(Vec3(0, 5, 0), hit));
    world().set_gravity(Vec3(0, -1, 0));
    steps(3);
    Object& ball = scene.create_object("Ball");
    ball.set_local_position(Vec3(0, 2, 0));
    ball.add_component<Rigidbody>();
    ball.add_component<engine::SphereCollider>().set_radius(0.25f);
    scene.activate_new(ball);
    EXPECT_EQ(world().gravity(), Vec3(0, -1, 0));
    // Bullet's integration, speed first: the step that adds the body gives it g dt, and the 10
    // after it fall g dt^2 (2 + 3 + ... + 11), 0.026 at 1 m/s^2 where the default would be 0.255.
    steps(1);
    const float start = ball.position().y;
    steps(10);
    EXPECT_NEAR(start - ball.position().y, 0.026f, 0.002f);
    EXPECT_TRUE(ray_down(Vec3(0, 5, 0), hit));
}

// The frame loop adds the world before a file is loaded, so components reach it before their
// fields are wired; the world reads them at its first step.
TEST_F(Physics, AWorldAddedBeforeTheFileIsLoadedSeesTheWiredFields) {
    engine::Scene scene(engine, "by hand");
    scene.add_module(engine::make_physics_world());
    engine::LoadResult r = engine::load_scene(scene, std::string(R"({"objects": [)") + floor_object + R"(,
      {"name": "Post", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [1, 2, 1]}]}]})",
                                              "by hand");
    ASSERT_TRUE(r.ok) << r.error;
    auto* world = scene.find_module<engine::PhysicsWorld>();
    for (int i = 0; i < 150; ++i) world->fixed_step(0.02f);
    EXPECT_NEAR(scene.find("Post")->position().y, 1.0f, 0.02f);
}

// ---- scene fields ---------------------------------------------------------------------------

TEST_F(Physics, SceneFieldsReachTheComponents) {
    load(R"({"objects": [{"name": "Thing", "components": [
      {"type": "Rigidbody", "mass": 3, "is_kinematic": true, "use_gravity": false, "freeze_rotation": true, "drag": 0.5},
      {"type": "BoxCollider", "center": [0, 1, 0], "is_trigger": true, "walkable": true, "size": [1, 2, 3]},
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.7, "direction": 2}]}]})");
    Object& o = object("Thing");
    const Rigidbody& body = *o.get_component<Rigidbody>();
    EXPECT_EQ(body.mass, 3.0f);
    EXPECT_TRUE(body.is_kinematic());
    EXPECT_FALSE(body.use_gravity);
    EXPECT_TRUE(body.freeze_rotation);
    EXPECT_EQ(body.drag, 0.5f);
    const auto& box = *o.get_component<engine::BoxCollider>();
    EXPECT_EQ(box.center(), Vec3(0, 1, 0));
    EXPECT_TRUE(box.is_trigger());
    EXPECT_TRUE(box.walkable);
    EXPECT_EQ(box.size(), Vec3(1, 2, 3));
    EXPECT_EQ(box.attached_body(), &body);
    EXPECT_EQ(o.get_component<engine::SphereCollider>()->radius(), 0.25f);
    const auto& capsule = *o.get_component<engine::CapsuleCollider>();
    EXPECT_EQ(capsule.radius(), 0.3f);
    EXPECT_EQ(capsule.height(), 1.7f);
    EXPECT_EQ(capsule.direction(), 2);
}

TEST(PhysicsFields, BadSizesAreRefusedAtLoadWithTheObjectAndField) {
    register_types();
    struct Case {
        const char* component;
        const char* field;
        const char* expected;    // null: loads
    };
    const std::vector<Case> cases = {
        {R"({"type": "BoxCollider", "size": [1, -1, 1]})", "size", "expected a size of 0 or more, found -1"},
        {R"({"type": "BoxCollider", "size": [0, 1, 1]})", "size", nullptr},
        {R"({"type": "SphereCollider", "radius": -0.5})", "radius", "expected a size of 0 or more, found -0.5"},
        {R"({"type": "CapsuleCollider", "radius": -1})", "radius", "expected a size of 0 or more, found -1"},
        {R"({"type": "CapsuleCollider", "height": -2})", "height", "expected a size of 0 or more, found -2"},
        {R"({"type": "CapsuleCollider", "direction": 3})", "direction", "expected 0 (x), 1 (y) or 2 (z), found 3"},
        {R"({"type": "Rigidbody", "mass": 0})", "mass", "expected a mass above 0, found 0"},
        {R"({"type": "Rigidbody", "drag": -1})", "drag", "expected a drag of 0 or more, found -1"},
        {R"({"type": "SphereCollider", "radius": "big"})", "radius", "expected a number, found the text \"big\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        engine::Engine e(quiet());
        std::string error;
        bool ok = e.open_scene_text(std::string(R"({"objects": [{"name": "Shelf", "children": [{"name": "Crate", "components": [)") +
                                        c.component + "]}]}]}",
                                    "fixture", &error);
        if (!c.expected) {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("object \"Shelf/Crate\""), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("field \"") + c.field + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(PhysicsFields, ToolsCannotWriteABadSizeEither) {
    register_types();
    const engine::ComponentType* type = engine::registry().find("SphereCollider");
    ASSERT_NE(type, nullptr);
    const engine::FieldInfo* radius = type->find_field("radius");
    ASSERT_NE(radius, nullptr);
    engine::SphereCollider sphere;
    EXPECT_FALSE(radius->write(sphere, engine::ToolValue(-1.0)));
    EXPECT_EQ(sphere.radius(), 0.5f);
    EXPECT_TRUE(radius->write(sphere, engine::ToolValue(2.0)));
    EXPECT_EQ(sphere.radius(), 2.0f);
    const engine::FieldInfo* trigger = type->find_field("is_trigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->write(sphere, engine::ToolValue(1.0)));
    EXPECT_TRUE(sphere.is_trigger());
    EXPECT_EQ(std::get<double>(*trigger->read(sphere)), 1.0);
}

}  // namespace
