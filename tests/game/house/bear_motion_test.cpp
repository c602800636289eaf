// The bear's limbs (BearMotion): a walk swings them and bobs the body by the agent's speed,
// standing brings every part back to its start pose, the arms strike and wave by their
// animators' states, and a part whose animator is switched off holds still.
//
// Sections: fixture; walking and standing; speed; strike and wave; switched-off parts.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/nav/nav.h"
#include "game/house/BearMotion.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Fixture: a floor with its navigation mesh and a bear standing 1 over it, its parts at their
// joints, each with an animator as the house has them.

std::string bear_scene(float speed) {
    const std::string one_state = R"({"type": "Animator", "states": [{"name": "konnib"}]})";
    auto part = [](const char* name, const char* at, const std::string& animator) {
        return std::string(R"({"name": ")") + name + R"(", "position": )" + at + R"(, "components": [)" + animator +
               R"(], "children": [{"name": ")" + name + R"(_mesh", "position": [0, -0.3, 0],
                  "components": [{"type": "MeshRenderer", "shape": "capsule"}]}]},)";
    };
    return R"({"objects": [
      {"name": "floor", "position": [0, -0.25, 0], "components": [
        {"type": "BoxCollider", "size": [40, 0.5, 40], "walkable": true}, {"type": "NavMeshSettings"}]},
      {"name": "karu", "position": [0, 1, -10], "components": [
        {"type": "NavAgent", "speed": )" +
           std::to_string(speed) + R"(, "acceleration": 50, "base_offset": 1, "radius": 0.4},
        {"type": "BearMotion", "konnib": "karu/konnib", "konnib1": "karu/konnib1", "uksjalg": "karu/uksjalg",
         "teinejalg": "karu/teinejalg", "loob": "karu/loob", "lopuslehvitab": "karu/lopuslehvitab"}],
       "children": [)" +
           part("konnib", "[0, -0.35, 0]", one_state) + part("konnib1", "[0, 0.45, 0]", one_state) +
           part("uksjalg", "[-0.22, -0.5, 0]", one_state) + part("teinejalg", "[0.22, -0.5, 0]", one_state) +
           part("loob", "[-0.36, 0, 0]", R"({"type": "Animator",
             "parameters": [{"name": "loob", "type": "trigger"}],
             "states": [{"name": "karukonnib"}, {"name": "karuloob", "length": 0.8}],
             "transitions": [{"from": "any", "to": "karuloob", "conditions": [{"parameter": "loob", "mode": "if"}]}]})") +
           part("lopuslehvitab", "[0.36, 0, 0]", R"({"type": "Animator",
             "parameters": [{"name": "seisab", "type": "bool"}],
             "states": [{"name": "karukonnib"}, {"name": "lehvitab"}],
             "transitions": [{"from": "karukonnib", "to": "lehvitab",
                              "conditions": [{"parameter": "seisab", "mode": "if"}]}]})") +
           R"(
        {"name": "end"}]}
    ]})";
}

const char* const parts[] = {"konnib", "konnib1", "uksjalg", "teinejalg", "loob", "lopuslehvitab"};

struct Pose {
    Vec3 position;
    engine::Quat rotation;
};

class Bear : public test::EngineFixture {
protected:
    void open(float speed = 2.5f) {
        load(bear_scene(speed));
        frames(1);
        rest.clear();
        for (const char* p : parts) rest.push_back(pose(p));
    }
    void walk() { ASSERT_TRUE(object("karu").get_component<engine::NavAgent>()->set_destination({0, 0, 12})); }
    void stand() { object("karu").get_component<engine::NavAgent>()->reset_path(); }

    Pose pose(const char* part) { return {object(part).local_position(), object(part).local_rotation()}; }
    engine::Animator& animator(const char* part) { return *object(part).get_component<engine::Animator>(); }
    // Where a hanging limb points, in its parent's frame (straight down at rest).
    Vec3 limb(const char* part) { return object(part).local_rotation() * Vec3(0, -1, 0); }
    // How far forward a hanging limb has swung, degrees (positive: its end ahead of its joint).
    float swung(const char* part) {
        Vec3 d = limb(part);
        return glm::degrees(std::atan2(d.z, -d.y));
    }

    std::vector<Pose> rest;
};

// ---------------------------------------------------------------------------------------------
// Walking and standing.

TEST_F(Bear, WalkingSwingsTheLegsInTurnAndBobsTheBodyStandingPutsEveryPartBack) {
    open();
    walk();
    seconds(1.0);  // up to speed and into the stride
    float left_min = 0, left_max = 0, low = 1e9f, high = -1e9f;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        float left = swung("uksjalg");
        left_min = std::min(left_min, left);
        left_max = std::max(left_max, left);
        EXPECT_NEAR(swung("teinejalg"), -left, 1e-3f) << "frame " << f;
        // Each arm swings with the other leg.
        EXPECT_LT(swung("loob") * left, 1e-6f) << "frame " << f;
        float y = object("konnib").local_position().y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_GT(left_max, 25.0f);
    EXPECT_LT(left_min, -25.0f);
    EXPECT_GT(high - low, 0.04f);

    stand();
    seconds(1.0);
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(parts[i]);
        Pose now = pose(parts[i]);
        EXPECT_EQ(now.position, rest[i].position);
        EXPECT_LT(glm::length(glm::vec4(now.rotation.x, now.rotation.y, now.rotation.z, now.rotation.w) -
                              glm::vec4(rest[i].rotation.x, rest[i].rotation.y, rest[i].rotation.z, rest[i].rotation.w)),
                  1e-6f);
    }
    EXPECT_EQ(object("karu").get_component<game::BearMotion>()->swing(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Speed: a slower bear takes smaller steps and bobs less; from the full speed on, the stride
// stays as it is.

TEST_F(Bear, TheStrideAndTheBobGrowWithTheSpeed) {
    struct Stride {
        float speed, swing, bob;
    };
    std::vector<Stride> seen;
    for (float speed : {0.8f, 1.5f, 2.5f, 3.0f}) {
        SCOPED_TRACE(speed);
        open(speed);
        walk();
        seconds(1.0);
        Stride s{speed, 0, 0};
        float low = 1e9f, high = -1e9f;
        for (int f = 0; f < 90; ++f) {
            frames(1);
            s.swing = std::max(s.swing, std::abs(swung("uksjalg")));
            low = std::min(low, object("konnib").local_position().y);
            high = std::max(high, object("konnib").local_position().y);
        }
        s.bob = high - low;
        seen.push_back(s);
    }
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_GT(seen[i].swing, seen[i - 1].swing * 1.3f) << seen[i].speed;
        EXPECT_GT(seen[i].bob, seen[i - 1].bob * 1.3f) << seen[i].speed;
    }
    EXPECT_NEAR(seen[3].swing, seen[2].swing, 1.0f);
    EXPECT_NEAR(seen[3].bob, seen[2].bob, 0.1f * seen[2].bob);  // sampled once a frame
}

// ---------------------------------------------------------------------------------------------
// Strike and wave.

TEST_F(Bear, TheStrikeGoesUpOverTheHeadAndComesDownInFrontTheWaveRaisesTheOtherArm) {
    open();
    animator("loob").set_trigger("loob");
    float highest = -1;
    for (int f = 0; f < 60; ++f) {
        frames(1);
        highest = std::max(highest, limb("loob").y);
    }
    EXPECT_GT(highest, 0.7f) << "raised over the shoulder";
    Vec3 end = limb("loob");
    EXPECT_GT(end.z, 0.6f) << "brought down in front";
    EXPECT_LT(end.y, 0.0f);
    frames(60);
    EXPECT_LT(glm::length(limb("loob") - end), 1e-5f) << "and held there";
    EXPECT_LT(limb("lopuslehvitab").y, -0.95f) << "the other arm hangs";

    animator("lopuslehvitab").set_bool("seisab", true);
    frames(60);
    Vec3 wave = limb("lopuslehvitab");
    EXPECT_GT(wave.x, 0.4f) << "out to its side";
    EXPECT_GT(wave.y, 0.4f) << "and up";
    frames(8);
    EXPECT_GT(glm::length(limb("lopuslehvitab") - wave), 0.05f) << "waving";
}

// ---------------------------------------------------------------------------------------------
// Switched-off parts: the escape stops the legs, the capture the body and head.

TEST_F(Bear, APartWhoseAnimatorIsSwitchedOffHoldsItsPose) {
    open();
    walk();
    seconds(1.2);
    animator("uksjalg").set_enabled(false);
    animator("konnib").set_enabled(false);
    Pose leg = pose("uksjalg"), body = pose("konnib"), other = pose("teinejalg");
    frames(20);
    EXPECT_EQ(pose("uksjalg").rotation, leg.rotation);
    EXPECT_EQ(pose("konnib").position, body.position);
    EXPECT_EQ(pose("konnib").rotation, body.rotation);
    EXPECT_NE(pose("teinejalg").rotation, other.rotation) << "the other leg walks on";

    // Standing still does not bring a switched-off part back either; switched on, it rests.
    stand();
    seconds(1.0);
    EXPECT_EQ(pose("uksjalg").rotation, leg.rotation);
    animator("uksjalg").set_enabled(true);
    frames(1);
    EXPECT_EQ(pose("uksjalg").rotation, rest[2].rotation);
}

}  // namespace
