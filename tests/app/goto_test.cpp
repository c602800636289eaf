// The scenario command goto: it walks the player with the joystick and the look area only,
// along the navigation mesh, and ends on arrival, when the game takes the movement away, or
// at its timeout.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/nav/nav.h"
#include "engine/scene/registry.h"
#include "engine/ui/joystick.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vec3;
namespace shared = game::shared;

// Takes the player's movement away in the way `which` names (0 canmove false, 1 a capture,
// 2 an escape; -1 never) in the first update that finds the player past z = `past_z`.
class goto_gate : public engine::Behaviour {
public:
    int which = -1;
    float past_z = 1.0f;
    std::int64_t closed_in_frame = -1;

    static void fields(engine::Fields<goto_gate>&) {}

    void update() override {
        engine::Object* player = object().scene().find("Player");
        if (which < 0 || closed_in_frame >= 0 || !player || player->position().z <= past_z) return;
        if (which == 0) shared::ontrigger.canmove = false;
        if (which == 1) shared::ontrigger.kassureb = 1;
        if (which == 2) shared::ontrigger.nuudlopeta = 1;
        closed_in_frame = engine::time().frame();
    }
};

// A 20 by 20 floor with a wall across it from x = -4 to 4 at z = 3, the player at the origin
// facing `yaw` with the rig of the game screen, a chest above the floor behind the wall, a
// platform at 3 m that no way leads up to, and a closed pen of low walls round (-6, -6), whose
// floor is an island of the mesh.
std::string floor_scene(float x_sensitivity, float yaw) {
    return R"({"objects": [
      {"name": "NavMesh", "components": [
        {"type": "NavMeshSettings", "agent_radius": 0.4, "agent_height": 1.6, "agent_max_climb": 0.3}]},
      {"name": "Floor", "position": [0, -0.05, 0], "components": [
        {"type": "BoxCollider", "size": [20, 0.1, 20], "walkable": true}]},
      {"name": "Wall", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [8, 2, 0.3]}]},
      {"name": "Platform", "position": [7, 2.95, -7], "components": [
        {"type": "BoxCollider", "size": [3, 0.1, 3], "walkable": true}]},
      {"name": "chest", "position": [1, 1, 6]},
      {"name": "Pen", "children": [
        {"name": "PenSouth", "position": [-6, 0.5, -7.5], "components": [{"type": "BoxCollider", "size": [3.3, 1, 0.3]}]},
        {"name": "PenNorth", "position": [-6, 0.5, -4.5], "components": [{"type": "BoxCollider", "size": [3.3, 1, 0.3]}]},
        {"name": "PenWest", "position": [-7.5, 0.5, -6], "components": [{"type": "BoxCollider", "size": [0.3, 1, 3.3]}]},
        {"name": "PenEast", "position": [-4.5, 0.5, -6], "components": [{"type": "BoxCollider", "size": [0.3, 1, 3.3]}]}]},
      {"name": "gate", "components": [{"type": "goto_gate"}]},
      {"name": "Player", "tag": "Player", "position": [0, 0.8, 0], "rotation": [0, )" +
           std::to_string(yaw) + R"(, 0],
       "components": [
        {"type": "Rigidbody", "mass": 70, "freeze_rotation": true},
        {"type": "CapsuleCollider", "radius": 0.35, "height": 1.6},
        {"type": "PlayerMoveController", "leftController": "leftController"},
        {"type": "myscript", "touchfield": "touchfield"},
        {"type": "FirstPersonBody", "camera": "Player/MainCamera", "XSensitivity": )" +
           std::to_string(x_sensitivity) + R"(}],
       "children": [{"name": "MainCamera", "position": [0, 0.7, 0], "components": [{"type": "Camera"}]}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "touchfield", "components": [
          {"type": "RectTransform", "anchor_min": [0.5, 0], "anchor_max": [1, 1], "size": [0, 0]},
          {"type": "PointerArea"}, {"type": "uus"}]},
        {"name": "leftController", "components": [
          {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0.5, 0.5],
           "position": [260, -260], "size": [300, 300]},
          {"type": "Joystick", "handle_range": 120}]}]}
    ]})";
}

class Goto : public test::EngineFixture {
protected:
    Goto() {
        static bool registered = false;
        if (!registered) engine::registry().add<goto_gate>("goto_gate");
        registered = true;
        shared::reset_shared_state();
        engine.on_frame_end = [this] {
            if (engine::Object* p = engine.scene() ? engine.scene()->find("Player") : nullptr)
                walked.push_back(p->position());
        };
    }
    ~Goto() override { shared::reset_shared_state(); }

    void open(float x_sensitivity = 2.0f, float yaw = 0.0f) {
        load(floor_scene(x_sensitivity, yaw));
        walked.clear();
    }

    app::RunResult play(const std::string& text) {
        app::ParsedScenario p = app::parse_scenario(text, "goto.scn");
        EXPECT_TRUE(p.ok()) << p.error;
        return app::run_scenario(engine, p.scenario, {.fps = 60, .first_screen = ""});
    }

    Vec3 player() { return object("Player").position(); }
    engine::Vec2 stick() { return object("leftController").get_component<engine::Joystick>()->direction(); }
    goto_gate& gate() { return *object("gate").get_component<goto_gate>(); }

    std::vector<Vec3> walked;  // the player's position after every frame
};

float flat_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Horizontal distance from the wall's footprint (x -4..4, z 2.85..3.15).
float from_wall(Vec3 p) {
    float dx = std::max(std::abs(p.x) - 4.0f, 0.0f);
    float dz = std::max(std::abs(p.z - 3.0f) - 0.15f, 0.0f);
    return std::hypot(dx, dz);
}

TEST_F(Goto, WalksRoundTheWallToThePointBehindIt) {
    // The look turns by XSensitivity times the stored sensitivity over its default (0.175): the
    // second case turns twice as far a pixel as its XSensitivity alone says, and starts facing
    // away, so it has to turn standing first. The way round the wall is about 10.6 m, 4.3 s at the
    // walking speed of 2.5 m/s; a timeout of 8 s leaves room for turning, not for dithering.
    struct Case {
        const char* scenario;
        float x_sensitivity;
        float yaw;
        Vec3 goal;  // on the floor's mesh
    };
    for (const Case& c : {Case{"frames 2\ngoto 0 0 6 8\n", 2.0f, 0.0f, {0, 0, 6}},
                          Case{"prefs set sensitivity 0.35\nframes 2\ngoto chest 8\n", 0.75f, 180.0f, {1, 0, 6}}}) {
        SCOPED_TRACE(c.scenario);
        open(c.x_sensitivity, c.yaw);
        app::RunResult r = play(c.scenario);
        ASSERT_EQ(r.status, 0) << r.message;
        // It stops as soon as it is within 0.5: a frame's walk is about 0.04.
        EXPECT_LE(flat_distance(player(), c.goal), 0.5f);
        EXPECT_GT(flat_distance(player(), c.goal), 0.4f);
        EXPECT_EQ(stick(), engine::Vec2(0.0f)) << "the stick is let go at the end";
        ASSERT_FALSE(walked.empty());
        float closest = 100.0f;
        for (std::size_t i = 1; i < walked.size(); ++i) {
            closest = std::min(closest, from_wall(walked[i]));
            Vec3 a = walked[i - 1], b = walked[i];
            if ((a.z < 3.0f) != (b.z < 3.0f)) {
                float x = a.x + (b.x - a.x) * (3.0f - a.z) / (b.z - a.z);
                EXPECT_GT(std::abs(x), 4.0f) << "crossed z = 3 at x = " << x << " after frame " << i;
            }
        }
        // The capsule's radius is 0.35; the mesh keeps 0.4 from the wall.
        EXPECT_GT(closest, 0.3f);
    }
}

TEST_F(Goto, TimeoutFailsNamingTheLineWhereThePlayerIsAndHowFar) {
    open();
    std::int64_t before = engine.time.frame();
    app::RunResult r = play("goto 0 0 6 0.5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message.rfind("goto.scn:1: goto 0 0 6 0.5: not there after 0.5 s; Player is at (", 0), 0u) << r.message;
    Vec3 at, goal;
    float left = 0.0f;
    std::size_t from = r.message.find("Player is at (");
    ASSERT_NE(from, std::string::npos) << r.message;
    ASSERT_EQ(std::sscanf(r.message.c_str() + from, "Player is at (%f, %f, %f), %f from (%f, %f, %f)", &at.x, &at.y,
                          &at.z, &left, &goal.x, &goal.y, &goal.z),
              7)
        << r.message;
    Vec3 p = player();
    EXPECT_LT(glm::distance(at, p), 1e-3f);
    EXPECT_NEAR(goal.x, 0.0f, 0.05f);
    EXPECT_NEAR(goal.z, 6.0f, 0.05f);
    EXPECT_NEAR(left, flat_distance(p, goal), 1e-3f);
    EXPECT_EQ(engine.time.frame() - before, 30) << "half a second of frames at 60 a second";
    EXPECT_GT(flat_distance(p, {0, 0.8f, 0}), 0.3f) << "it was walking";
    EXPECT_EQ(stick(), engine::Vec2(0.0f));
}

TEST_F(Goto, EndsInTheFrameTheGameTakesTheMovementAway) {
    for (int which : {0, 1, 2}) {
        SCOPED_TRACE(which == 0 ? "canmove false" : which == 1 ? "capture" : "escape");
        shared::reset_shared_state();
        open();
        gate().which = which;
        app::RunResult r = play("frames 2\ngoto 0 0 6 20\n");
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_GE(gate().closed_in_frame, 0);
        EXPECT_EQ(engine.time.frame(), gate().closed_in_frame);
        EXPECT_GT(flat_distance(player(), {0, 0, 6}), 3.0f);
        EXPECT_EQ(stick(), engine::Vec2(0.0f));
    }

    // Taken away already: no frame passes.
    shared::reset_shared_state();
    open();
    std::int64_t before = engine.time.frame();
    app::RunResult r = play("set ontrigger.canmove false\ngoto 0 0 6 20\n");
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(engine.time.frame(), before);
}

TEST_F(Goto, TargetsThatCannotBeWalkedToFailAtOnce) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (const Case& c : {
             Case{"goto 0 0 40", "goto.scn:1: goto 0 0 40: no navigation mesh near (0, 0, 40)"},
             Case{"goto nosuch", "goto.scn:1: goto nosuch: no object named \"nosuch\" on screen fixture"},
             Case{"goto 7 3 -7", "goto.scn:1: goto 7 3 -7: the mesh point nearest (7, 3, -7), (7, 3"},
         }) {
        SCOPED_TRACE(c.line);
        open();
        std::int64_t before = engine.time.frame();
        app::RunResult r = play(c.line);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
        EXPECT_EQ(engine.time.frame(), before);
    }
    // The platform's message goes on to the nearest point that can be reached: the floor under
    // it, a level below.
    open();
    app::RunResult r = play("goto 7 3 -7");
    EXPECT_NE(r.message.find("cannot be reached from (0, 0.8"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("and the nearest point that can, (7, 0"), std::string::npos) << r.message;
}

TEST_F(Goto, AGoalOnAnIslandGivesWayToTheNearestPointThePlayerCanReach) {
    // Inside the pen the mesh is cut off from the floor round it: the walk ends outside its
    // wall, on the side nearest the target (the pen's inner half-width 1.35, the wall 0.3, the
    // mesh 0.4 off it: about 2.05 from the centre).
    open();
    app::RunResult r = play("frames 2\ngoto -6 0 -6.5 20\n");
    ASSERT_EQ(r.status, 0) << r.message;
    Vec3 p = player();
    EXPECT_GT(flat_distance(p, {-6, 0, -6.5}), 1.4f);
    EXPECT_LT(flat_distance(p, {-6, 0, -6.5}), 2.9f);
    EXPECT_TRUE(p.x > -4.4f || p.z < -7.6f) << "outside the pen on its east or south side: " << p.x << ", " << p.z;
}

}  // namespace
