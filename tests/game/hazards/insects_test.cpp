// The cockroach swarm on a small fixture: a swarm object, an inactive cockroach template with
// its animation controller (an integer parameter "idle" and an idle-tagged state that lasts
// half a second), and for the trigger a player with a kinematic body.
//
// Sections: fixture; creation and slots; sizes; replacement in mode 2; steering, the idle
// pause and the shuttle; switching the swarm on.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "game/hazards/InsetChild.h"
#include "game/hazards/InsetCollider.h"
#include "game/hazards/Insects.h"
#include "game/hazards/hazards_registry.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Fixture

struct SwarmOptions {
    int count = 3;
    int slots = 3;                     // length of the Cockroach array
    int mode = 0;
    float size = 1.0f;
    bool spawn_equals_size = false;
    bool random_size = false;
    float min_size = 0.5f;
    float max_size = 2.0f;
    float time_destroy = 5.0f;
    float speed = 1.0f;
    float speed_rotate = 5.0f;
    float distance_stop = 0.2f;
    float min_x = -2.0f, max_x = 2.0f, min_z = -2.0f, max_z = 2.0f;
    std::string enabled = "true";      // the swarm's switch as the scene leaves it
    bool always_idle = false;          // the controller stays in an idle-tagged state
    bool trigger = false;              // a trigger volume at (10, 1, 0) and a player far from it
};

std::string num(float v) { return std::to_string(v); }

std::string swarm_scene(const SwarmOptions& o) {
    std::string slots;
    for (int i = 0; i < o.slots; ++i) slots += (i ? ", null" : "null");
    // The template: the controller first, so that it changes state before the insect reads it.
    std::string states = o.always_idle ? R"([{"name": "rest", "tag": "Idle"}])"
                                       : R"([{"name": "walk", "tag": "Walk"}, {"name": "rest", "tag": "Idle", "length": 0.5}])";
    std::string transitions =
        o.always_idle ? "[]"
                      : R"([{"from": "walk", "to": "rest", "conditions": [{"parameter": "idle", "mode": "equals", "value": 1}]},
                            {"from": "rest", "to": "walk", "exit_time": 1}])";
    std::string s = R"({"objects": [
      {"name": "swarm", "position": [0, 0.25, 0], "components": [
        {"type": "Insects", "enabled": )" + o.enabled + R"(, "TheNumberCockroach": )" + std::to_string(o.count) +
                    R"(, "Size": )" + num(o.size) + R"(, "SpawnEqualsSize": )" + (o.spawn_equals_size ? "true" : "false") +
                    R"(, "SpeedMove": )" + num(o.speed) + R"(, "Mode": )" + std::to_string(o.mode) +
                    R"(, "MinX": )" + num(o.min_x) + R"(, "MaxX": )" + num(o.max_x) + R"(, "MinZ": )" + num(o.min_z) +
                    R"(, "MaxZ": )" + num(o.max_z) + R"(, "Cockroach": [)" + slots + R"(], "CockroachPrefab": "roach",
         "RandomSize": )" + (o.random_size ? "true" : "false") + R"(, "MinSize": )" + num(o.min_size) +
                    R"(, "MaxSize": )" + num(o.max_size) + R"(, "TimeDestroy": )" + num(o.time_destroy) + R"(}]},
      {"name": "roach", "active": false, "position": [50, 0, 50], "rotation": [0, 90, 0], "scale": [0.3, 0.3, 0.3],
       "components": [
        {"type": "Animator", "parameters": [{"name": "idle", "type": "int"}], "states": )" + states +
                    R"(, "transitions": )" + transitions + R"(},
        {"type": "InsetChild", "SpeedRotate": )" + num(o.speed_rotate) + R"(, "DistanceStop": )" + num(o.distance_stop) +
                    R"(, "NameParametrIdle": "idle", "TagAnimationIdle": "Idle", "_Animator": "roach"}]})";
    if (o.trigger)
        s += R"(,
      {"name": "stairs", "position": [10, 1, 0], "components": [
        {"type": "BoxCollider", "is_trigger": true, "size": [2, 2, 2]},
        {"type": "InsetCollider", "_Insects": "swarm", "OnInsectsTrigger": true, "NameTagPlayer": "Player"}]},
      {"name": "Player", "tag": "Player", "position": [10, 1, -20], "components": [
        {"type": "Rigidbody", "is_kinematic": true, "use_gravity": false},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]},
      {"name": "box", "tag": "Untagged", "position": [10, 1, 20], "components": [
        {"type": "Rigidbody", "is_kinematic": true, "use_gravity": false},
        {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]})";
    return s + "]}";
}

class HazardInsects : public test::EngineFixture {
protected:
    // Loads the swarm and runs its first frame (creation, then the first per-frame step).
    void open(const SwarmOptions& o) {
        options = o;
        load(swarm_scene(o));
        frames(1);
    }

    game::Insects& swarm() { return *object("swarm").get_component<game::Insects>(); }
    engine::Object* slot(int i) { return swarm().Cockroach[static_cast<std::size_t>(i)].get(); }
    std::vector<engine::Object*> slots() {
        std::vector<engine::Object*> out;
        for (auto& r : swarm().Cockroach) out.push_back(r.get());
        return out;
    }
    // Every insect object in the scene (copies of the template), not the template itself.
    std::vector<engine::Object*> insects() {
        std::vector<engine::Object*> out;
        for (const auto& o : engine.scene()->objects())
            if (o->name() == "roach" && o->active_self() && !o->is_destroyed()) out.push_back(o.get());
        return out;
    }
    bool inside_rectangle(Vec3 p, float slack = 0.0f) const {
        return p.x >= options.min_x - slack && p.x <= options.max_x + slack && p.z >= options.min_z - slack &&
               p.z <= options.max_z + slack;
    }

    SwarmOptions options;
};

// ---------------------------------------------------------------------------------------------
// Creation and slots

TEST_F(HazardInsects, CreatesTheCountAtRandomPointsOfTheRectangleAtTheSwarmsHeight) {
    struct Case {
        const char* what;
        int count, slots;
        bool lengthened;           // the array is made as long as the count
    };
    const Case cases[] = {{"as many slots as insects", 5, 5, false},
                          {"more slots than insects", 5, 8, false},
                          {"fewer slots than insects", 5, 2, true},
                          {"no slots at all", 3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.log.clear();
        open({.count = c.count, .slots = c.slots, .size = 1.5f});
        const int length = std::max(c.count, c.slots);
        ASSERT_EQ(swarm().Cockroach.size(), static_cast<std::size_t>(length));
        EXPECT_EQ(engine.log.contains("hazards: Insects on \"swarm\" has " + std::to_string(c.slots) + " slots for " +
                                      std::to_string(c.count) + " insects; adding slots"),
                  c.lengthened);
        std::vector<engine::Object*> made = insects();
        EXPECT_EQ(made.size(), static_cast<std::size_t>(c.count));
        std::vector<float> xs;
        for (int i = 0; i < length; ++i) {
            engine::Object* insect = slot(i);
            if (i >= c.count) {
                EXPECT_EQ(insect, nullptr) << "slot " << i;
                continue;
            }
            ASSERT_NE(insect, nullptr) << "slot " << i;
            EXPECT_NE(std::find(made.begin(), made.end(), insect), made.end());
            EXPECT_EQ(insect->get_component<game::InsetChild>()->_Insects.get(), &swarm());
            EXPECT_FLOAT_EQ(insect->position().y, 0.25f);
            // One frame of steering at most: a step of speed x frame time.
            EXPECT_TRUE(inside_rectangle(insect->position(), 1.0f / 60.0f));
            EXPECT_EQ(insect->local_scale(), Vec3(1.5f));
            xs.push_back(insect->position().x);
        }
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(std::adjacent_find(xs.begin(), xs.end()), xs.end()) << "two insects at one point";
        // The template is a pattern only: switched off, where the scene put it.
        EXPECT_FALSE(object("roach").active_self());
        EXPECT_EQ(object("roach").position(), Vec3(50, 0, 50));
    }
}

TEST_F(HazardInsects, ACountChangeDestroysFromTheArraysEndAndRefillsOnlyEmptySlotsBelowTheCount) {
    struct Case {
        const char* what;
        int lower_to;
        std::vector<std::string> logged;   // the slot numbers, in order
    };
    const Case cases[] = {
        {"10 to 4", 4, {"11", "10", "9", "8", "7", "6", "5", "4"}},
        {"10 to 0", 0, {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}},
        {"10 to -2, as 0", -2, {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({.count = 10, .slots = 12});
        std::vector<engine::Object*> before = slots();
        engine.log.clear();
        swarm().TheNumberCockroach = c.lower_to;
        frames(1);
        EXPECT_EQ(engine.log.lines(), c.logged);
        const int kept = std::max(c.lower_to, 0);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(slot(i), i < kept ? before[static_cast<std::size_t>(i)] : nullptr) << "slot " << i;
        EXPECT_EQ(insects().size(), static_cast<std::size_t>(kept));

        swarm().TheNumberCockroach = 10;
        frames(1);
        for (int i = 0; i < 12; ++i) {
            if (i < kept)
                EXPECT_EQ(slot(i), before[static_cast<std::size_t>(i)]) << "slot " << i << " was replaced";
            else if (i < 10)
                EXPECT_NE(slot(i), nullptr) << "slot " << i << " was not refilled";
            else
                EXPECT_EQ(slot(i), nullptr) << "slot " << i << " is beyond the count";
        }
        EXPECT_EQ(insects().size(), 10u);
    }
}

// ---------------------------------------------------------------------------------------------
// Sizes

TEST_F(HazardInsects, RefillsTakeARandomSizeTheSwarmsSizeOrTheTemplatesScale) {
    struct Case {
        const char* what;
        bool random_size, spawn_equals_size;
    };
    const Case cases[] = {{"random sizes", true, false}, {"random sizes win", true, true},
                          {"the swarm's size", false, true}, {"the template's scale", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({.count = 6, .slots = 6, .size = 1.25f, .spawn_equals_size = c.spawn_equals_size,
              .random_size = c.random_size, .min_size = 0.5f, .max_size = 2.0f});
        swarm().TheNumberCockroach = 2;
        frames(1);
        swarm().TheNumberCockroach = 6;
        frames(1);
        std::vector<float> sizes;
        for (int i = 2; i < 6; ++i) {
            Vec3 s = slot(i)->local_scale();
            EXPECT_TRUE(s.x == s.y && s.y == s.z) << "slot " << i << " is not scaled uniformly";
            if (c.random_size) {
                EXPECT_GE(s.x, 0.5f);
                EXPECT_LE(s.x, 2.0f);
                sizes.push_back(s.x);
            } else {
                EXPECT_EQ(s.x, c.spawn_equals_size ? 1.25f : 0.3f) << "slot " << i;
            }
        }
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end()) << "two refills drew one size";
    }
}

TEST_F(HazardInsects, RandomSizesFromTheFirstFrameAndBackToTheSwarmsSizeWhenSwitchedOff) {
    open({.count = 8, .slots = 8, .size = 1.0f, .random_size = true, .min_size = 0.5f, .max_size = 2.0f});
    std::vector<float> sizes;
    for (int i = 0; i < 8; ++i) {
        float s = slot(i)->local_scale().x;
        EXPECT_GE(s, 0.5f);
        EXPECT_LE(s, 2.0f);
        sizes.push_back(s);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(std::adjacent_find(sizes.begin(), sizes.end()), sizes.end());
    // Handed out once: later frames keep them.
    float first = slot(0)->local_scale().x;
    frames(5);
    EXPECT_EQ(slot(0)->local_scale().x, first);

    swarm().RandomSize = false;
    frames(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(i)->local_scale(), Vec3(1.0f)) << "slot " << i;
    swarm().Size = 0.75f;
    frames(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot(i)->local_scale(), Vec3(0.75f)) << "slot " << i;
    // Switched on again: a fresh draw in the next frame.
    swarm().RandomSize = true;
    frames(1);
    EXPECT_NE(slot(0)->local_scale().x, 0.75f);
}

// ---------------------------------------------------------------------------------------------
// Replacement in mode 2

// Frames of 0.45 s gather 5 s in the 12th frame (5.4 s); the excess is dropped, so the next
// replacement comes 12 frames later, in frame 24, not in frame 23 where 10 s would have been
// gathered in all.
TEST_F(HazardInsects, ModeTwoReplacesOneRandomInsectOnceTheIntervalHasGathered) {
    options = {.count = 4, .slots = 4, .mode = 2, .size = 2.0f, .time_destroy = 5.0f};
    load(swarm_scene(options));
    std::vector<engine::Object*> before;
    std::vector<int> replaced_in;
    for (int frame = 1; frame <= 36; ++frame) {
        engine.run_frame(0.45);
        if (frame == 1) {
            before = slots();
            continue;
        }
        std::vector<engine::Object*> now = slots();
        int changed = 0;
        for (int i = 0; i < 4; ++i) {
            if (now[static_cast<std::size_t>(i)] == before[static_cast<std::size_t>(i)]) continue;
            ++changed;
            engine::Object* fresh = now[static_cast<std::size_t>(i)];
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(fresh->local_scale(), Vec3(0.3f)) << "a replacement keeps the template's scale";
            EXPECT_FLOAT_EQ(fresh->position().y, 0.25f);
        }
        EXPECT_LE(changed, 1) << "frame " << frame;
        if (changed) replaced_in.push_back(frame);
        EXPECT_EQ(insects().size(), 4u) << "frame " << frame;
        before = now;
    }
    // Frame 12's replacement may pick the slot of frame 1's creation; every one is seen, as a
    // fresh object is never the one it replaces.
    EXPECT_EQ(replaced_in, (std::vector<int>{12, 24, 36}));
}

TEST_F(HazardInsects, ModeTwoWithNoInsectsReplacesNobody) {
    for (int slot_count : {0, 3}) {
        SCOPED_TRACE(std::to_string(slot_count) + " slots");
        open({.count = 0, .slots = slot_count, .mode = 2, .time_destroy = 0.1f});
        seconds(2.0);
        EXPECT_TRUE(insects().empty());
        EXPECT_EQ(swarm().Cockroach.size(), static_cast<std::size_t>(slot_count));
        for (auto* s : slots()) EXPECT_EQ(s, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Steering, the idle pause and the shuttle

// One wandering insect, frame by frame: in every frame it either takes one step of speed x
// frame time or, while its controller plays the idle-tagged state, stands. Pauses last the idle
// state's half second, and each begins with the one physics step that hands the controller the
// request. Without a physics step the request never reaches the controller: no pauses.
TEST_F(HazardInsects, AWanderingInsectPausesForTheIdleStateAfterReachingItsPoint) {
    struct Case {
        const char* what;
        float fixed_delta;
        bool pauses;
    };
    for (const Case& c : {Case{"physics at 50 Hz", 0.02f, true}, Case{"no physics step", 1000.0f, false}}) {
        SCOPED_TRACE(c.what);
        open({.count = 1, .slots = 1, .mode = 0, .speed = 1.0f, .speed_rotate = 8.0f, .distance_stop = 0.2f,
              .min_x = -1, .max_x = 1, .min_z = -1, .max_z = 1});
        engine.time.fixed_delta = c.fixed_delta;
        engine::Object* insect = slot(0);
        auto* animator = insect->get_component<engine::Animator>();
        const float step = 1.0f / 60.0f;
        int pauses = 0, idle_frames = 0;
        std::vector<int> pause_lengths;
        bool was_idle = false;
        int last_request = 0;
        for (int f = 0; f < 60 * 20; ++f) {
            Vec3 from = insect->position();
            frames(1);
            Vec3 to = insect->position();
            const bool idle = animator->current_state_tag() == "Idle";
            // The request reaches the controller at one physics step only, the one that makes it
            // enter the idle state; the next step takes it back.
            const int request = animator->get_integer("idle");
            if (idle && !was_idle) {
                EXPECT_EQ(request, 1) << "frame " << f;
            }
            if (request == 1) {
                EXPECT_TRUE(idle && (!was_idle || last_request == 1)) << "frame " << f;
            }
            last_request = request;
            if (idle) {
                EXPECT_EQ(to, from) << "frame " << f << ": moved while idle";
                ++idle_frames;
                if (!was_idle) ++pauses;
            } else {
                EXPECT_NEAR(glm::distance(to, from), step, 1e-4f) << "frame " << f;
                if (was_idle) pause_lengths.push_back(idle_frames);
                idle_frames = 0;
            }
            was_idle = idle;
            EXPECT_FLOAT_EQ(to.y, 0.25f);
            ASSERT_TRUE(inside_rectangle(to, 0.5f)) << "frame " << f;
        }
        if (c.pauses) {
            EXPECT_GE(pauses, 3);
            ASSERT_FALSE(pause_lengths.empty());
            for (int n : pause_lengths) EXPECT_NEAR(n, 30, 1) << "a pause of " << n << " frames";
        } else {
            EXPECT_EQ(pauses, 0);
        }
    }
}

// An insect whose controller stays in an idle-tagged state stands in the wander modes and still
// shuttles in mode 1; any other mode leaves it standing.
TEST_F(HazardInsects, TheIdleStateStopsWanderingButNotShuttling) {
    struct Case {
        int mode;
        bool moves;
    };
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{1, true}, Case{3, false}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        open({.count = 2, .slots = 2, .mode = c.mode, .time_destroy = 100.0f, .always_idle = true});
        Vec3 from = slot(0)->position();
        frames(30);
        EXPECT_EQ(slot(0)->position() != from, c.moves);
    }
}

// On a line (the rectangle's z range is one value) with the turn made whole every frame, the
// shuttle is one-dimensional: each frame moves one step along x, except the frame in which the
// insect reaches its first point, which takes the first step back towards the second point as
// well and so ends where it began (or two steps on, if both points lie ahead). Reaching the
// second point turns the insect over two frames of one step each.
TEST_F(HazardInsects, AShuttlingInsectStepsOnInTheFrameItReachesItsFirstPoint) {
    const float step = 1.0f / 60.0f;
    open({.count = 1, .slots = 1, .mode = 1, .speed = 1.0f, .speed_rotate = 1000.0f, .distance_stop = 0.6f * step,
          .min_x = -3, .max_x = 3, .min_z = 0, .max_z = 0});
    engine::Object* insect = slot(0);
    std::vector<float> xs{insect->position().x};
    for (int f = 0; f < 60 * 30; ++f) {
        frames(1);
        Vec3 p = insect->position();
        ASSERT_NEAR(p.z, 0.0f, 1e-4f);
        xs.push_back(p.x);
    }
    std::vector<float> same_frame_turns, two_frame_turns;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        float d = xs[i] - xs[i - 1];
        if (std::fabs(std::fabs(d) - step) < 1e-4f) {
            // A single step; a turn over two frames shows as a change of direction.
            if (i >= 2) {
                float before = xs[i - 1] - xs[i - 2];
                if (std::fabs(std::fabs(before) - step) < 1e-4f && before * d < 0) two_frame_turns.push_back(xs[i - 1]);
            }
        } else {
            EXPECT_TRUE(std::fabs(d) < 1e-4f || std::fabs(std::fabs(d) - 2 * step) < 1e-4f)
                << "frame " << i << " moved " << d;
            same_frame_turns.push_back(xs[i]);
        }
    }
    ASSERT_GE(same_frame_turns.size(), 3u);
    ASSERT_GE(two_frame_turns.size(), 3u);
    // Every same-frame turn is at one point and every two-frame turn at the other.
    auto spread = [](const std::vector<float>& v) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return *hi - *lo;
    };
    EXPECT_LT(spread(same_frame_turns), 3 * step);
    EXPECT_LT(spread(two_frame_turns), 3 * step);
    EXPECT_GT(std::fabs(same_frame_turns.front() - two_frame_turns.front()), 10 * step);
    // They alternate: the count of each kind differs by at most one.
    EXPECT_LE(std::abs(static_cast<int>(same_frame_turns.size()) - static_cast<int>(two_frame_turns.size())), 1);
}

// ---------------------------------------------------------------------------------------------
// Switching the swarm on

TEST_F(HazardInsects, ThePlayerWalkingIntoTheTriggerSwitchesTheSwarmOn) {
    struct Case {
        const char* what;
        const char* walker;
        bool on_trigger;
        bool switched_on;
    };
    const Case cases[] = {{"the player", "Player", true, true},
                          {"another body", "box", true, false},
                          {"the player, trigger off", "Player", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({.count = 4, .slots = 4, .enabled = "false", .trigger = true});
        object("stairs").get_component<game::InsetCollider>()->OnInsectsTrigger = c.on_trigger;
        frames(10);
        EXPECT_FALSE(swarm().enabled());
        EXPECT_TRUE(insects().empty()) << "a swarm switched off creates nothing";
        object(c.walker).set_position({10, 1, 0});
        frames(3);
        EXPECT_EQ(swarm().enabled(), c.switched_on);
        EXPECT_EQ(insects().size(), c.switched_on ? 4u : 0u);
        // Leaving does not switch it off.
        object(c.walker).set_position({10, 1, -20});
        frames(3);
        EXPECT_EQ(swarm().enabled(), c.switched_on);
    }
}

}  // namespace
