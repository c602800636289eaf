// Navigation by our contract: the mesh comes from the static colliders (walkable ones give
// floors, the rest block), agents walk it at frame step 7 with their speed, braking and turn
// rate, stand still with zero velocity whenever they have nowhere to go, and say so once.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_components.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registry.h"
#include "support/engine_fixture.h"

namespace {

using engine::NavAgent;
using engine::NavWorld;
using engine::Vec3;

// Turns a step per frame into a speed, and a turn rate into degrees per frame: 90 degrees a second
// is 1.5 a frame.
constexpr float dt = 1.0f / 60.0f;

// A ground floor (top y = 0, x -10..10, z -5..5) with a 3 x 2 x 3 crate on it, a ramp 4 wide
// (x 4..8) up to an upper floor (top y = 2, z 9..19) given by its object's scale, and an
// island (top y = 5) that nothing leads to.
std::string level(const std::string& more_objects, const std::string& settings = "") {
    // `settings` is spliced in behind the ground's collider and `more_objects` behind the last
    // object, so each must be empty or begin with a comma. The ramp's top runs from y 0 at z 5 to
    // y 2 at z 9: a slope of atan(2 / 4) = 26.565 degrees and a length of sqrt(4 * 4 + 2 * 2) =
    // 4.47214. Its centre is the middle of that top, (y 1, z 7), moved half the thickness, 0.1,
    // into the slope, which gives y 0.91056 and z 7.04472.
    return R"({"objects": [
      {"name": "ground", "position": [0, -0.25, 0],
       "components": [{"type": "BoxCollider", "size": [20, 0.5, 10], "walkable": true})" +
           settings + R"(]},
      {"name": "upper", "position": [0, 1.75, 14], "scale": [20, 0.5, 10],
       "components": [{"type": "BoxCollider", "walkable": true}]},
      {"name": "ramp", "position": [6, 0.91056, 7.04472], "rotation": [-26.56505, 0, 0],
       "components": [{"type": "BoxCollider", "size": [4, 0.2, 4.47214], "walkable": true}]},
      {"name": "crate", "position": [-4, 1, 0], "components": [{"type": "BoxCollider", "size": [3, 2, 3]}]},
      {"name": "island", "position": [0, 4.75, -20],
       "components": [{"type": "BoxCollider", "size": [4, 0.5, 4], "walkable": true}]})" +
           more_objects + "]}";
}

// The text begins with a comma so that it can follow the last object of `level`, and `fields` must
// begin with one for the same reason. With base_offset 1 the pivot stands 1 above the floor, so y
// = 1 puts the agent on the ground.
std::string agent(const std::string& name, Vec3 at, const std::string& fields = "") {
    char pos[96];
    std::snprintf(pos, sizeof pos, "[%g, %g, %g]", at.x, at.y, at.z);
    return R"(, {"name": ")" + name + R"(", "position": )" + pos +
           R"(, "components": [{"type": "NavAgent", "base_offset": 1)" + fields + "}]}";
}

// Height is left out so that a pivot, which stands base_offset above the mesh, can be compared
// with a goal given on the floor.
float horizontal_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The ways of `level`: round the crate, up the ramp, and none to the island.
void expect_the_levels_ways(NavWorld& world) {
    std::vector<Vec3> corners;
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(world.find_path({-7, 0, 0}, {-1, 0, 0}, corners));
    // A straight way has two corners, its start and its end, so a third one means the path bends.
    ASSERT_GE(corners.size(), 3u) << "round the crate";
    // The crate covers x -5.5..-2.5 and z -1.5..1.5, and no corner may lie inside that.
    for (Vec3 c : corners) EXPECT_FALSE(std::abs(c.x + 4.0f) < 1.5f && std::abs(c.z) < 1.5f);
    ASSERT_TRUE(world.find_path({-7, 0, 0}, {0, 2, 15}, corners));
    // Start and end have x -7 and 0, so a corner with x between 4 and 8 has to come from the ramp.
    EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [](Vec3 c) { return c.x > 4.0f && c.x < 8.0f; }));
    // `corners` still holds the way up the ramp, so finding it empty afterwards shows that a
    // failed search clears it.
    EXPECT_FALSE(world.find_path({-7, 0, 0}, {1, 5, -20}, corners)) << "the island";
    EXPECT_TRUE(corners.empty());
}

class Nav : public test::EngineFixture {
protected:
    // Loading may already have given the scene its navigation world; one is added and built here
    // only when there is none.
    NavWorld& open(const std::string& text) {
        engine::Scene& scene = load(text);
        if (!engine::find_nav_world(scene)) {
            scene.add_module(engine::make_nav_world());
            engine::find_nav_world(scene)->build();
        }
        return *engine::find_nav_world(scene);
    }
    // The named object must have a NavAgent, as the pointer is dereferenced straight away.
    NavAgent& agent_of(const std::string& name) { return *object(name).get_component<NavAgent>(); }
    // Compares whole lines, so a test can tell a message logged once from one that is repeated.
    int log_count(const std::string& line) {
        const auto& lines = engine.log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Runs frames until the agent has no path or `limit` seconds pass; the frames it took.
    int walk(NavAgent& a, float limit) {
        int n = 0;
        // A limit of 10 seconds allows 600 frames. Running into it is no failure here, so the
        // tests check afterwards where the agent stands.
        while (a.has_path() && n < limit * 60.0f) {
            frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(Nav, AgentClimbsTheRampToTheUpperFloorWithinItsSpeed) {
    open(level(agent("karu", {-7, 1, -3})));
    NavAgent& karu = agent_of("karu");
    ASSERT_TRUE(karu.set_destination({-4, 2, 14}));
    // crossed_on_ramp starts true and one frame beside the ramp makes it false for good.
    // reached_ramp keeps the test from passing when the agent never gets that far.
    bool crossed_on_ramp = true, reached_ramp = false;
    float top_speed = 0.0f, top_step = 0.0f;
    Vec3 last = object("karu").position();
    for (int i = 0; i < 20 * 60 && karu.has_path(); ++i) {
        frames(1);
        Vec3 now = object("karu").position();
        // Half a metre is left out at each end of the ramp's z 5..9, where the agent may still be
        // coming on or already be leaving.
        if (now.z > 5.5f && now.z < 8.5f) {
            reached_ramp = true;
            crossed_on_ramp = crossed_on_ramp && now.x > 4.0f && now.x < 8.0f;
        }
        top_speed = std::max(top_speed, glm::length(karu.velocity()));
        // Measured from the positions, so a jump would show even if the reported velocity stayed
        // within the limit.
        top_step = std::max(top_step, horizontal_distance(now, last) / dt);
        last = now;
    }
    Vec3 end = object("karu").position();
    EXPECT_TRUE(reached_ramp);
    EXPECT_TRUE(crossed_on_ramp);
    EXPECT_LT(horizontal_distance(end, {-4, 0, 14}), 0.05f);
    // The upper floor's 2 plus the base_offset of 1 gives 3.
    EXPECT_NEAR(end.y, 3.0f, 0.12f) << "the pivot stands base_offset above the upper floor";
    // The scene text sets no speed, so 3.5 is what the component has by itself. The lower bound
    // shows that the agent reaches it, the upper one that it does not exceed it.
    EXPECT_GT(top_speed, 3.4f);
    EXPECT_LE(top_speed, 3.5f * 1.01f);
    EXPECT_LE(top_step, 3.5f * 1.02f);
    EXPECT_FALSE(karu.has_path());
    EXPECT_EQ(karu.velocity(), Vec3(0.0f));
}

TEST_F(Nav, ArrivalBrakesOrNotAndStopsAtTheStoppingDistance) {
    struct Case {
        bool braking;
        float stopping;
    };
    for (Case c : {Case{true, 0.0f}, Case{false, 0.0f}, Case{true, 2.0f}, Case{false, 2.0f}}) {
        SCOPED_TRACE(std::string(c.braking ? "braking" : "no braking") + ", stopping " + std::to_string(c.stopping));
        std::string fields = std::string(R"(, "acceleration": 4, "auto_braking": )") + (c.braking ? "true" : "false") +
                             R"(, "stopping_distance": )" + std::to_string(c.stopping);
        open(level(agent("karu", {8, 1, -3.5f}, fields)));
        NavAgent& karu = agent_of("karu");
        // The same z as the start and well clear of the crate, so the run is a straight 9 m.
        // Braking from 3.5 at acceleration 4 takes 3.5 * 3.5 / (2 * 4) = 1.5 m, so there is room
        // to reach full speed first.
        Vec3 goal{-1, 0, -3.5f};
        ASSERT_TRUE(karu.set_destination(goal));
        float speed_before_stop = 0.0f;
        for (int i = 0; i < 10 * 60 && karu.has_path(); ++i) {
            // Read before the frame runs, because the frame that arrives leaves the velocity at
            // zero; after the loop this is the speed the agent came in with.
            speed_before_stop = glm::length(karu.velocity());
            frames(1);
        }
        EXPECT_FALSE(karu.has_path());
        EXPECT_EQ(karu.velocity(), Vec3(0.0f));
        // The agent halts short of the goal by the stopping distance: with 2 it ends near x = 1
        // instead of x = -1.
        EXPECT_NEAR(horizontal_distance(object("karu").position(), goal), c.stopping, 0.06f);
        if (c.braking)
            EXPECT_LT(speed_before_stop, 1.0f) << "slowed down to the stop";
        else
            EXPECT_GT(speed_before_stop, 3.4f) << "kept its speed to the end";
    }
}

TEST_F(Nav, VelocityIsZeroWheneverTheAgentHasNowhereToGo) {
    open(level(agent("karu", {-7, 1, -3})));
    NavAgent& karu = agent_of("karu");
    Vec3 start = object("karu").position();
    frames(10);
    EXPECT_EQ(karu.velocity(), Vec3(0.0f)) << "no destination";
    // Allows a small settling in height or place, where the check after reset_path demands the
    // very same position.
    EXPECT_LT(glm::distance(object("karu").position(), start), 0.11f);

    ASSERT_TRUE(karu.set_destination({7, 0, 3}));
    frames(30);
    EXPECT_GT(glm::length(karu.velocity()), 1.0f);
    karu.reset_path();
    // No frame has run since reset_path, so the zero comes from the call itself and not from a
    // later step.
    EXPECT_EQ(karu.velocity(), Vec3(0.0f)) << "reset_path stops it at once";
    Vec3 stopped = object("karu").position();
    frames(5);
    EXPECT_EQ(object("karu").position(), stopped);

    ASSERT_TRUE(karu.set_destination({7, 0, 3}));
    frames(30);
    // The agent is under way here, and a refused destination also ends the path it had.
    EXPECT_FALSE(karu.set_destination({1, 5, -20})) << "the island is not reachable";
    EXPECT_FALSE(karu.set_destination({1, 5, -20}));
    EXPECT_EQ(karu.velocity(), Vec3(0.0f));
    EXPECT_FALSE(karu.has_path());
    frames(5);
    EXPECT_EQ(karu.velocity(), Vec3(0.0f));
    // Two refusals and the frames after them leave one line, with the target's coordinates at one
    // decimal.
    EXPECT_EQ(log_count("nav: agent \"karu\" cannot reach (1.0, 5.0, -20.0); it stands still"), 1);

    EXPECT_FALSE(karu.set_destination({60, 0, 0}));
    EXPECT_EQ(karu.velocity(), Vec3(0.0f)) << "far from the mesh";
}

TEST_F(Nav, IsStoppedBrakesToAHaltAndResumesThePath) {
    open(level(agent("karu", {-7, 1, -3}, R"(, "acceleration": 8)")));
    NavAgent& karu = agent_of("karu");
    ASSERT_TRUE(karu.set_destination({7, 0, 3}));
    frames(60);
    // One frame at acceleration 8 takes off 8 / 60 = 0.13, so about 3.4 is left of 3.5. The full
    // halt needs 3.5 / 8 = 0.44 s, well inside the 60 frames that follow.
    karu.is_stopped = true;
    frames(1);
    float braking = glm::length(karu.velocity());
    EXPECT_GT(braking, 2.5f) << "it brakes with its acceleration, not at once";
    frames(60);
    EXPECT_EQ(karu.velocity(), Vec3(0.0f));
    // Unlike reset_path, is_stopped keeps the path, so clearing it is enough to go on without a
    // new destination.
    EXPECT_TRUE(karu.has_path());
    karu.is_stopped = false;
    walk(karu, 10.0f);
    EXPECT_LT(horizontal_distance(object("karu").position(), {7, 0, 3}), 0.05f);
}

TEST_F(Nav, AgentsWithoutAMeshUnderThemLogTheirNameOnceAndStandStill) {
    struct Case {
        const char* what;
        std::string scene;
        const char* line;
    };
    // The bridge and raft cases put the agent at x = 30, far beyond the ground's end at x = 10, so
    // that the floor under test is the only one that could carry it. In the crowd case "first"
    // comes earlier in the text and takes the single place. The last case writes its own scene,
    // because `level` always brings walkable floors.
    const Case cases[] = {
        {"far from the mesh", level(agent("karu", {40, 1, 40})),
         "nav: agent \"karu\" is not on the navigation mesh; it stands still"},
        {"on a floor that is switched off",
         level(R"(, {"name": "bridge", "active": false, "position": [30, -0.25, 0],
                     "components": [{"type": "BoxCollider", "size": [6, 0.5, 6], "walkable": true}]})" +
               agent("karu", {30, 1, 0})),
         "nav: agent \"karu\" is not on the navigation mesh; it stands still"},
        {"on a floor that is a trigger",
         level(R"(, {"name": "bridge", "position": [30, -0.25, 0],
                     "components": [{"type": "BoxCollider", "size": [6, 0.5, 6], "walkable": true, "is_trigger": true}]})" +
               agent("karu", {30, 1, 0})),
         "nav: agent \"karu\" is not on the navigation mesh; it stands still"},
        {"on a floor that moves with a body",
         level(R"(, {"name": "raft", "position": [30, -0.25, 0],
                     "components": [{"type": "Rigidbody", "is_kinematic": true}],
                     "children": [{"name": "deck", "components": [
                       {"type": "BoxCollider", "size": [6, 0.5, 6], "walkable": true}]}]})" +
               agent("karu", {30, 1, 0})),
         "nav: agent \"karu\" is not on the navigation mesh; it stands still"},
        {"one more than the screen's crowd holds",
         level(agent("first", {-7, 1, 3}) + agent("karu", {-7, 1, -3}), R"(, {"type": "NavMeshSettings", "max_agents": 1})"),
         "nav: more than 1 agents in this screen; agent \"karu\" stands still"},
        {"no walkable colliders at all",
         R"({"objects": [{"name": "wall", "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]}, )"
         R"({"name": "karu", "position": [0, 1, -3], "components": [{"type": "NavAgent"}]}]})",
         "nav: no navigation mesh in this screen; agent \"karu\" stands still"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four cases expect the same line, so without this the counts would add up from case to
        // case.
        engine.log.clear();
        open(c.scene);
        NavAgent& karu = agent_of("karu");
        Vec3 start = object("karu").position();
        frames(3);
        // The frames before and after and both refused calls are each a chance to log again, yet
        // the count has to stay at one.
        EXPECT_FALSE(karu.set_destination({-7, 0, -3}));
        EXPECT_FALSE(karu.set_destination({-7, 0, -3}));
        frames(3);
        EXPECT_EQ(log_count(c.line), 1);
        // An exact comparison: an agent without a mesh is not moved at all, not even in height.
        EXPECT_EQ(object("karu").position(), start);
        EXPECT_EQ(karu.velocity(), Vec3(0.0f));
        EXPECT_FALSE(karu.is_on_nav_mesh());
    }
}

TEST_F(Nav, DestinationSnapsToTheNearestPointOfTheMesh) {
    struct Case {
        const char* what;
        Vec3 target;
        Vec3 snapped;
        float tolerance;
    };
    // The last two targets snap to an edge of the mesh, which stays 0.6 away from the obstacle or
    // the floor's end: the crate's side at x -2.5 gives -1.9, and the ground's end at x -10 gives
    // -9.4. Edges lie on whole cells, hence the wider tolerance.
    const Case cases[] = {
        {"a pivot above the ground", {0, 1.2f, 0}, {0, 0, 0}, 0.02f},
        {"a pivot above the upper floor", {-4, 2.9f, 14}, {-4, 2, 14}, 0.02f},
        {"inside the crate, near its +x side", {-3.2f, 0, 0.3f}, {-1.9f, 0, 0.3f}, 0.2f},
        {"past the edge of the ground", {-11, 0, 1}, {-9.4f, 0, 1}, 0.2f},
    };
    NavWorld& world = open(level(agent("karu", {-7, 1, -3})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The agent is not put back between cases; each walk starts where the one before ended.
        NavAgent& karu = agent_of("karu");
        ASSERT_TRUE(karu.set_destination(c.target));
        EXPECT_LT(glm::distance(karu.destination(), c.snapped), c.tolerance);
        walk(karu, 15.0f);
        EXPECT_LT(horizontal_distance(object("karu").position(), c.snapped), c.tolerance + 0.02f);
    }
    Vec3 out;
    // The last two arguments are the reach of the search, sideways and then up and down. The
    // ground is 0.3 below this point and within reach.
    EXPECT_TRUE(world.nearest_point({0, 0.3f, 0}, out, 0.5f, 0.5f));
    EXPECT_NEAR(out.y, 0.0f, 0.02f);
    EXPECT_FALSE(world.nearest_point({0, 1.0f, 0}, out, 0.5f, 0.5f)) << "the box looks 0.5 down only";
    EXPECT_FALSE(world.nearest_point({-4, 2.0f, 0}, out, 0.5f, 0.5f)) << "the crate's top is no floor";
}

TEST_F(Nav, ADestinationSentAgainSnapsOnTheMeshAsItIsNow) {
    // Inside the crate the point snaps to the crate's side; with the crate moved away and the
    // mesh built again, the same point lies on open floor.
    NavWorld& world = open(level(agent("karu", {-7, 1, -3})));
    NavAgent& karu = agent_of("karu");
    const Vec3 target{-3.2f, 0, 0.3f};
    ASSERT_TRUE(karu.set_destination(target));
    EXPECT_LT(glm::distance(karu.destination(), Vec3(-1.9f, 0, 0.3f)), 0.2f);
    // With the mesh unchanged, sending the same point again has to give the same answer.
    ASSERT_TRUE(karu.set_destination(target)) << "the same point again";
    EXPECT_LT(glm::distance(karu.destination(), Vec3(-1.9f, 0, 0.3f)), 0.2f);
    object("crate").set_local_position(Vec3(-8, 1, -4.5f));
    world.build();
    frames(1);
    // The same target now has to give a new result, x -3.2 instead of -1.9, so an answer kept from
    // the earlier call may not outlive the mesh it was found on.
    ASSERT_TRUE(karu.set_destination(target));
    EXPECT_LT(glm::distance(karu.destination(), target), 0.05f);
}

TEST_F(Nav, AgentTurnsTowardsItsTravelAtItsAngularSpeed) {
    open(level(agent("karu", {8, 1, -3.5f}, R"(, "angular_speed": 90)")));
    NavAgent& karu = agent_of("karu");
    engine::Object& body = object("karu");
    ASSERT_TRUE(karu.set_destination({-8, 0, -3.5f}));  // along -x: a quarter turn from +z
    // Zero when facing +z and -90 when facing -x, the way this agent travels.
    auto yaw = [&] { return glm::degrees(std::atan2(body.forward().x, body.forward().z)); };
    float previous = yaw();
    float most = 0.0f;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        // remainder folds the difference into -180..180, so passing from 179 to -179 counts as 2
        // degrees and not as 358.
        most = std::max(most, std::abs(std::remainder(yaw() - previous, 360.0f)));
        previous = yaw();
    }
    EXPECT_NEAR(yaw(), -45.0f, 2.0f) << "half a second at 90 degrees a second";
    EXPECT_LE(most, 90.0f * dt + 1e-3f);
    // Another second would allow 90 degrees more where only 45 are left, so this also shows that
    // the turn ends at the direction of travel. The 16 m way takes over four seconds, so the agent
    // is still walking.
    frames(60);
    EXPECT_NEAR(yaw(), -90.0f, 0.5f);
    EXPECT_NEAR(glm::dot(body.up(), engine::up_axis), 1.0f, 1e-5f) << "it turns about the up axis only";
}

TEST_F(Nav, AnAgentsOwnColliderIsNoObstacle) {
    // The box reaches from y 0 to y 2 around the agent and is not walkable. Counted as an
    // obstacle, it would cut the floor away exactly where the agent stands.
    open(level(R"(, {"name": "karu", "position": [-7, 1, -3], "components": [
                     {"type": "NavAgent", "base_offset": 1}, {"type": "BoxCollider", "size": [1, 2, 1]}]})"));
    NavAgent& karu = agent_of("karu");
    frames(1);
    // A single frame is enough to show an agent pushed aside to the edge of such a hole.
    EXPECT_LT(horizontal_distance(object("karu").position(), {-7, 0, -3}), 0.01f) << "it stands where it was put";
    ASSERT_TRUE(karu.set_destination({-7, 0, 3}));
    walk(karu, 5.0f);
    EXPECT_LT(horizontal_distance(object("karu").position(), {-7, 0, 3}), 0.05f);
}

TEST_F(Nav, DisabledAgentLeavesTheCrowdAndComesBackWithoutAPath) {
    open(level(agent("karu", {-7, 1, -3})));
    NavAgent& karu = agent_of("karu");
    ASSERT_TRUE(karu.set_destination({7, 0, 3}));
    frames(30);
    karu.set_enabled(false);
    Vec3 held = object("karu").position();
    frames(10);
    EXPECT_EQ(object("karu").position(), held);
    EXPECT_EQ(karu.velocity(), Vec3(0.0f));
    EXPECT_FALSE(karu.is_on_nav_mesh());
    // While disabled the agent refuses even a destination that it accepted before.
    EXPECT_FALSE(karu.set_destination({7, 0, 3}));

    object("karu").set_position({2, 1, -4});  // moved while switched off
    karu.set_enabled(true);
    frames(2);
    EXPECT_TRUE(karu.is_on_nav_mesh());
    // The path from before is not taken up again; the agent needs a new destination after it is
    // enabled.
    EXPECT_FALSE(karu.has_path());
    // It joins at the place it was moved to, not at the one where it left the crowd.
    EXPECT_LT(horizontal_distance(object("karu").position(), {2, 0, -4}), 0.01f);
    ASSERT_TRUE(karu.set_destination({7, 0, 3}));
    walk(karu, 10.0f);
    EXPECT_LT(horizontal_distance(object("karu").position(), {7, 0, 3}), 0.05f);
}

TEST_F(Nav, WarpMovesTheAgentAndKeepsItsDestination) {
    open(level(agent("karu", {-7, 1, -3})));
    NavAgent& karu = agent_of("karu");
    ASSERT_TRUE(karu.set_destination({-7, 0, -3.5f}));
    frames(1);
    // The point is 1 above the upper floor, which is where the pivot belongs, so the object should
    // land on it almost exactly.
    ASSERT_TRUE(karu.warp({-4, 3, 16}));
    EXPECT_LT(glm::distance(object("karu").position(), Vec3(-4, 3, 16)), 0.02f);
    EXPECT_TRUE(karu.has_path());
    // The goal is only about 19.7 m away in a straight line, so more than 25 shows that the path
    // was worked out again from the new place.
    EXPECT_GT(karu.remaining_distance(), 25.0f) << "back down by the ramp";
    walk(karu, 20.0f);
    EXPECT_LT(horizontal_distance(object("karu").position(), {-7, 0, -3.5f}), 0.05f);
    EXPECT_NEAR(object("karu").position().y, 1.0f, 0.12f);

    // Off the mesh warp returns false but still moves the object to the very point it was given.
    EXPECT_FALSE(karu.warp({40, 1, 40}));
    EXPECT_EQ(object("karu").position(), Vec3(40, 1, 40));
    EXPECT_EQ(karu.velocity(), Vec3(0.0f));
    EXPECT_EQ(log_count("nav: agent \"karu\" is not on the navigation mesh; it stands still"), 1);
}

TEST_F(Nav, MeshHasFloorsAndRampButNothingUnderObstacles) {
    NavWorld& world = open(level(""));
    ASSERT_TRUE(world.has_mesh());
    int on_ground = 0, on_upper = 0, on_crate = 0, off_surfaces = 0;
    // Sorts each polygon by the average of its corners: a polygon that fits none of the four
    // surfaces counts as off them.
    world.for_each_polygon([&](const Vec3* v, int n) {
        Vec3 middle(0.0f);
        for (int i = 0; i < n; ++i) middle += v[i] / float(n);
        bool ground = std::abs(middle.y) < 0.05f && std::abs(middle.z) < 5.0f;
        bool upper = std::abs(middle.y - 2.0f) < 0.05f && middle.z > 9.0f;
        // The ramp rises half a metre per metre from z = 5, so a middle at z 7 should have height
        // 1.
        bool ramp = middle.x > 4.0f && middle.x < 8.0f && middle.z >= 5.0f && middle.z <= 9.0f &&
                    std::abs(middle.y - (middle.z - 5.0f) * 0.5f) < 0.1f;
        bool island = std::abs(middle.y - 5.0f) < 0.05f;
        on_ground += ground;
        on_upper += upper;
        // Height is not looked at, so a polygon on the crate's top would count as well as one
        // under it.
        on_crate += std::abs(middle.x + 4.0f) < 1.5f && std::abs(middle.z) < 1.5f;
        off_surfaces += !(ground || upper || ramp || island);
    });
    EXPECT_GT(on_ground, 0);
    EXPECT_GT(on_upper, 0);
    EXPECT_EQ(on_crate, 0);
    EXPECT_EQ(off_surfaces, 0);

    std::vector<Vec3> corners;
    // The target is half a metre above the floor, but the last corner comes back at y 0. At z -3.5
    // the line passes clear of the crate, so start and end are the only corners.
    ASSERT_TRUE(world.find_path({-7, 0, -3.5f}, {7, 0.5f, -3.5f}, corners)) << "in plain sight";
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_LT(glm::distance(corners[0], Vec3(-7, 0, -3.5f)), 0.01f);
    EXPECT_LT(glm::distance(corners[1], Vec3(7, 0, -3.5f)), 0.01f);
    expect_the_levels_ways(world);
}

TEST_F(Nav, ObstaclesOfEachShapeBlockTheirFootprint) {
    NavWorld& world = open(R"({"objects": [
      {"name": "ground", "position": [0, -0.25, 0],
       "components": [{"type": "BoxCollider", "size": [20, 0.5, 20], "walkable": true}]},
      {"name": "wall", "position": [0, 1, -3], "rotation": [0, 90, 0],
       "components": [{"type": "BoxCollider", "size": [6, 2, 0.4]}]},
      {"name": "ball", "position": [5, 1, 5], "components": [{"type": "SphereCollider", "radius": 1}]},
      {"name": "post", "position": [-5, 0, 5], "scale": [3, 1, 3],
       "components": [{"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2}]}
    ]})");
    struct Case {
        const char* what;
        Vec3 at;
        bool on_mesh;
    };
    // Turned by 90 degrees, the wall covers z -6..0 at x 0; unturned it would cover x -3..3 at z
    // -3. The capsule's radius of 0.5 becomes 1.5 under the scale of 3, so it ends at x -6.5, and
    // the point at -6.8 is off the mesh only because the agent's radius is kept clear around it.
    const Case cases[] = {
        {"along the turned wall", {0, 0, -5.5f}, false},
        {"where the wall would stand unturned", {2.5f, 0, -3}, true},
        {"under the sphere", {5, 0, 5}, false},
        {"beside the sphere", {5, 0, 7.5f}, true},
        {"under the capsule, scaled to 3 m across", {-6.8f, 0, 5}, false},
        {"beside the capsule", {-5, 0, 8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 out;
        // A sideways reach of 0.1 keeps the search at the point itself; a larger one could find
        // open floor beside the obstacle.
        EXPECT_EQ(world.nearest_point(c.at, out, 0.1f, 0.5f), c.on_mesh);
    }
}

TEST_F(Nav, MeshSettingsComeFromTheScene) {
    struct Case {
        const char* settings;
        float edge;  // x of the mesh's edge by the ground's +x end: the radius in whole cells
    };
    // The ground ends at x 10, so a radius of 1.2 puts the edge at 8.8, and the 9.4 without
    // settings means 0.6.
    for (Case c : {Case{"", 9.4f}, Case{R"(, {"type": "NavMeshSettings", "agent_radius": 1.2})", 8.8f}}) {
        SCOPED_TRACE(c.settings);
        NavWorld& world = open(level("", c.settings));
        Vec3 out;
        // The point lies outside both edges, so the nearest mesh point is the edge itself; the
        // reach of 2 covers the 1.1 m back to 8.8.
        ASSERT_TRUE(world.nearest_point({9.9f, 0, -2}, out, 2.0f, 0.5f));
        EXPECT_NEAR(out.x, c.edge, 0.16f);
    }
}

// Below 0.9 cells the mesh takes no height samples; the library's own zero for that crashed the
// build. The polygons alone still follow the ramp, whose surfaces are planes.
TEST_F(Nav, AMeshWithoutHeightSamplesBuildsAndFollowsTheRamp) {
    NavWorld& world = open(level("", R"(, {"type": "NavMeshSettings", "detail_sample_distance": 0})"));
    ASSERT_TRUE(world.has_mesh());
    Vec3 out;
    // The ramp's surface at z 7 is at height 1, half a metre below the point asked for.
    ASSERT_TRUE(world.nearest_point({6, 1.5f, 7}, out, 0.5f, 1.0f));
    EXPECT_NEAR(out.y, 1.0f, 0.1f);
    std::vector<Vec3> corners;
    EXPECT_TRUE(world.find_path({-7, 0, 0}, {0, 2, 15}, corners));
}

// However the floors are cut into regions, the mesh keeps to the same shape: its edge a radius
// in from the floor's end, round the crate, up the ramp, never to the island.
TEST_F(Nav, EveryPartitionGivesTheSameWalkableShape) {
    // One flat list of corner coordinates per partition, in the order the polygons are visited.
    std::vector<std::vector<float>> meshes;
    for (const char* partition : {"watershed", "monotone", "layers"}) {
        SCOPED_TRACE(partition);
        NavWorld& world =
            open(level("", std::string(R"(, {"type": "NavMeshSettings", "partition": ")") + partition + "\"}"));
        ASSERT_TRUE(world.has_mesh());
        std::vector<float> verts;
        world.for_each_polygon([&](const Vec3* v, int n) {
            for (int i = 0; i < n; ++i) verts.insert(verts.end(), {v[i].x, v[i].y, v[i].z});
        });
        meshes.push_back(verts);
        Vec3 out;
        ASSERT_TRUE(world.nearest_point({9.9f, 0, -2}, out, 2.0f, 0.5f));
        // The same 0.6 in from the ground's end at x 10, whatever the partition.
        EXPECT_NEAR(out.x, 9.4f, 0.16f);
        expect_the_levels_ways(world);
    }
    // The setting reaches the build: each cut gives polygons of its own.
    EXPECT_NE(meshes[0], meshes[1]);
    EXPECT_NE(meshes[0], meshes[2]);
}

TEST_F(Nav, BadMeshSettingsAreRefusedAtLoadSayingWhatAndWhere) {
    struct Case {
        const char* field;
        const char* value;
        const char* why;
    };
    // The allowed range is 1 to 1024, so the two numbers lie one on each side of it.
    for (const Case& c : {Case{"partition", R"("fastest")", R"(expected "watershed", "monotone" or "layers", found "fastest")"},
                          Case{"max_agents", "0", "expected a number of agents from 1 to 1024, found 0"},
                          Case{"max_agents", "5000", "expected a number of agents from 1 to 1024, found 5000"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        std::string error;
        // Opened through the engine directly, to get at the result and the error text.
        EXPECT_FALSE(engine.open_scene_text(
            level("", std::string(R"(, {"type": "NavMeshSettings", ")") + c.field + "\": " + c.value + "}"), "fixture", &error));
        // `level` puts the settings among the ground's components, so that is the object the
        // message has to name.
        EXPECT_NE(error.find("object \"ground\""), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("field \"") + c.field + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
