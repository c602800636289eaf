// The house's scripts: the bear's goals and its agent on a small level, the item placement,
// the basement trigger, the teleport zones, the forward drift and the flickering light.
//
// The bear's rules are checked frame by frame against the engine's one random generator: a
// copy of it taken before a frame tells how many patrol picks the frame drew, and a copy
// seeded alike tells which.
//
// Sections: fixture; the bear's first picks; one frame of the bear's rules; the patrol; the
// chase; dropped items; a halted bear; item placement; basement trigger; teleport zones;
// drift; flicker.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/nav/nav.h"
#include "engine/render/render_components.h"
#include "engine/scene/registry.h"
#include "game/house/house_registry.h"
#include "game/house/spawner.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"

namespace {

using engine::NavAgent;
using engine::Vec3;
namespace shared = game::shared;

constexpr float inf = std::numeric_limits<float>::infinity();
// No goal the bear can have is negative (the tests use 0 to 4), so -1 in a table of expected goals
// cannot be mistaken for a fixed one.
constexpr float pick = -1.0f;  // an expected goal: a fresh patrol pick, 1 or 2

// Writes a vector as a JSON array for the scene text. Nine significant digits are enough for a
// 32-bit float to be read back unchanged, which the exact comparisons of positions in the tests
// rely on. Three numbers of at most 15 characters each, with their punctuation, fit the buffer.
std::string vec(Vec3 v) {
    char s[96];
    std::snprintf(s, sizeof s, "[%.9g, %.9g, %.9g]", v.x, v.y, v.z);
    return s;
}

// Leaves out the height, because an agent's destination lies on the mesh while the objects it
// heads for have their pivots above the floor.
float horizontal(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Records where the three items are when it starts, to show what scripts see at their start.
class HouseStartProbe : public engine::Behaviour {
public:
    // Static, because the probe object itself is made by the scene load and tests read the list
    // without it. It outlives a load, so a test that loads more than once has to clear it each
    // time.
    static inline std::vector<Vec3> seen;
    // Appends three positions in the fixed order voti, haamer, taskulamp, and the placement test
    // reads them by index 0, 1, 2. The result of the lookup is used unchecked, so a scene with
    // this probe must hold all three names.
    void start() override {
        for (const char* name : {"voti", "haamer", "taskulamp"})
            seen.push_back(object().scene().find(name)->position());
    }
};

// ---------------------------------------------------------------------------------------------
// Fixture: a floor 40 x 40 (top at y 0), three waypoints at the bear's pivot height, the three
// items, the player with a kinematic body, and the bear: an agent standing 1 above the mesh,
// its trigger volume and the script. An island high above at x 40 that nothing leads to.

struct Level {
    // The defaults keep the bear's rules quiet: the player is 12 away, outside the notice radius
    // of 3 and inside the chase limit of 15, and the items and waypoints are all farther off than
    // the 2.5 and 1 at which they count as reached. A test that moves one of them has to keep the
    // others out of range.
    Vec3 bear{-8, 1, 0};
    Vec3 uleminekorrus{-16, 1, 16};
    Vec3 kelder{16, 1, 16};
    Vec3 kook{16, 1, -16};
    Vec3 votis{0, 0.5f, -16};
    Vec3 lamps{-16, 0.5f, -16};
    Vec3 haamers{8, 0.5f, -16};
    Vec3 player{-8, 1, 12};
    std::string player_name = "Player";
    float notice = 3;            // radius of the bear's trigger volume
    bool dynamic_items = false;  // items with bodies of their own, lying on the floor
};

// Builds the level as JSON by joining raw strings with the values of the Level. The item tail,
// chosen first, also closes the item's object: it is either a component list and a brace, or the
// brace alone.
std::string level_scene(const Level& l) {
    std::string item_parts = l.dynamic_items ? R"(, "components": [{"type": "Rigidbody", "mass": 0.3},
                                                   {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}]})"
                                             : "}";
    // Each item ends with a comma, so another object has to follow the items in the list; here
    // that is the player.
    auto item = [&](const char* name, Vec3 at) {
        return std::string(R"({"name": ")") + name + R"(", "position": )" + vec(at) + item_parts + ",";
    };
    // The floor box is centred at y -0.25 and 0.5 thick, which puts its top at 0. The island's top
    // is at 4.75 + 0.25 = 5, and it spans x 37 to 43 while the floor ends at x 20, so a gap of 17
    // parts them.
    return R"({"objects": [
      {"name": "floor", "position": [0, -0.25, 0], "components": [
        {"type": "BoxCollider", "size": [40, 0.5, 40], "walkable": true}, {"type": "NavMeshSettings"}]},
      {"name": "island", "position": [40, 4.75, 0], "components": [
        {"type": "BoxCollider", "size": [6, 0.5, 6], "walkable": true}]},
      {"name": "uleminekorrus", "position": )" +
           vec(l.uleminekorrus) + R"(},
      {"name": "kelder", "position": )" +
           vec(l.kelder) + R"(},
      {"name": "kook", "position": )" +
           vec(l.kook) + "}," + item("voti", l.votis) + item("taskulamp", l.lamps) + item("haamer", l.haamers) +
           R"(
      {"name": ")" +
           l.player_name + R"(", "tag": "Player", "position": )" + vec(l.player) + R"(, "components": [
        {"type": "Rigidbody", "is_kinematic": true, "use_gravity": false},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.6}]},
      {"name": "karu", "position": )" +
           vec(l.bear) + R"(, "components": [
        {"type": "NavAgent", "speed": 4, "base_offset": 1, "radius": 0.4},
        {"type": "SphereCollider", "radius": )" +
           std::to_string(l.notice) + R"(, "is_trigger": true},
        {"type": "enemychase", "player": ")" +
           l.player_name + R"(", "kook": "kook", "kelder": "kelder",
         "uleminekorrus": "uleminekorrus", "haamers": "haamer", "votis": "voti", "lamps": "taskulamp"}]}
    ]})";
}

// Where a target goes so that its distance from `from`, worked out as the scripts do, is
// exactly `d`, or the nearest float below or above it: along +x at the same height.
enum class Edge { at, below, above };

// Rounding can leave the measured distance slightly off after the plain addition, so x is stepped
// one float at a time: first out until the distance is at least d, then in until it is at most d.
// The last two loops push on to the wanted side of d. Each loop gives up after 64 steps, so
// callers check the distance they got.
Vec3 point_at(Vec3 from, float d, Edge edge) {
    Vec3 p = from + Vec3(d, 0, 0);
    auto dist = [&] { return glm::distance(from, p); };
    for (int i = 0; i < 64 && dist() < d; ++i) p.x = std::nextafter(p.x, inf);
    for (int i = 0; i < 64 && dist() > d; ++i) p.x = std::nextafter(p.x, -inf);
    for (int i = 0; i < 64 && edge == Edge::below && dist() >= d; ++i) p.x = std::nextafter(p.x, -inf);
    for (int i = 0; i < 64 && edge == Edge::above && dist() <= d; ++i) p.x = std::nextafter(p.x, inf);
    return p;
}

// The bear's goal and the item flags live in global shared state and outlast a scene, so the
// fixture resets them both before and after each test. A test that loads several levels in one
// body has to reset them itself between loads, or set the values it depends on.
class House : public test::EngineFixture {
protected:
    House() {
        shared::reset_shared_state();
        engine::ComponentRegistry& r = engine::registry();
        // The registry is asked first because it may still hold the probe from an earlier test of
        // this fixture.
        if (!r.find("HouseStartProbe")) r.add<HouseStartProbe>("HouseStartProbe");
    }
    ~House() override { shared::reset_shared_state(); }

    // Loads the level and lets the bear get going on its first patrol leg.
    void open(const Level& l = {}, int warm_up = 30) {
        load(level_scene(l));
        // The first frame finds the agent still and draws a pick, so a test of another rule needs
        // the bear already moving. Thirty frames are half a second; the patrol test passes 1 to
        // look at the goal straight after that first frame.
        frames(warm_up);
    }

    engine::Object& bear() { return object("karu"); }
    NavAgent& agent() { return *bear().get_component<NavAgent>(); }
    // Returns a reference to the shared goal, so tests set it as well as read it. The values are 0
    // for a dropped item, 1 for uleminekorrus, 2 for kelder, 3 for kook and 4 for a chase.
    float& goal() { return shared::enemychase.kuhulahed; }
    // Measured in three dimensions, height included, since the bear's rules are compared with this
    // number at exact bounds.
    float distance_to(const char* name) { return glm::distance(bear().position(), object(name).position()); }

    // How many draws the engine's generator gave while `run` ran.
    int draws_during(const std::function<void()>& run) {
        engine::Random before = engine.random;
        run();
        engine::Random after = engine.random;
        float next = after.value();
        for (int k = 0; k <= 8; ++k)
            if (before.value() == next) return k;
        return -1;
    }

    // Moves the player (a kinematic body) and runs frames until a physics step has seen it.
    void move_player(Vec3 to, const std::string& name = "Player") {
        object(name).set_position(to);
        frames(2);
    }
};

::testing::AssertionResult is_pick(float goal) {
    if (goal == 1 || goal == 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "goal " << goal << " is not a patrol pick (1 or 2)";
}

// ---------------------------------------------------------------------------------------------
// The bear's first picks

TEST_F(House, BearStartsWithAPickAndDrawsAgainOnItsFirstStillFrame) {
    // Two outcomes over 200 seeds should come to about 100 each, with a spread of about 7, so the
    // bound of 70 at the end leaves wide room while still catching a pick that favours one
    // waypoint.
    int ones = 0, twos = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine.random.seed(seed);
        // This second generator must be drawn from exactly as often as the script draws, and in
        // the same order: once for the start and once for the first frame. An extra draw on either
        // side puts all later comparisons out of step.
        engine::Random expected(seed);
        load(level_scene({}));
        // A goal of 3 is one that no pick can give, so the check after the start shows that the
        // script wrote the goal and did not merely find it there.
        goal() = 3;
        shared::ontrigger.misasi = 2;
        // Starts are run apart from the frame so that the goal of the start can be read before the
        // first frame draws again and overwrites it.
        engine.scene()->run_starts();
        float at_start = goal();
        EXPECT_EQ(at_start, static_cast<float>(expected.range_int(1, 3)));
        EXPECT_TRUE(is_pick(at_start));
        EXPECT_EQ(agent().velocity(), Vec3(0.0f)) << "no destination yet";
        frames(1);
        EXPECT_EQ(goal(), static_cast<float>(expected.range_int(1, 3))) << "the first frame finds the agent still";
        EXPECT_TRUE(is_pick(goal()));
        EXPECT_EQ(shared::ontrigger.misasi, 0) << "and clears the dropped item";
        (goal() == 1 ? ones : twos) += 1;
        EXPECT_GT(glm::length(agent().velocity()), 0.0f) << "it has a destination now";
    }
    EXPECT_GT(ones, 70);
    EXPECT_GT(twos, 70);
}

// ---------------------------------------------------------------------------------------------
// One frame of the bear's rules, with the bear on its way. Each case sets the goal and the
// shared values, puts one object at a distance from the bear (exactly, or the nearest float
// below or above it) and runs one frame.

TEST_F(House, OneFrameOfTheBearsRules) {
    // The order matters twice. It is the index into the names table below, and the three items
    // stand in the order of their dropped-item numbers 1, 2, 3, which the check of the destination
    // uses to get from a number to a name.
    enum class Put { nothing, player, votis, lamps, haamers, uleminekorrus, kelder, kook };
    struct Case {
        const char* what;
        float goal;
        float misasi;
        bool onkaes;
        bool peidab;
        Put put;
        float distance;
        Edge edge;
        bool halt;         // the agent stands still when the frame begins
        float goal_after;  // `pick` for a fresh pick
        float misasi_after;
        int draws;
    };
    // Rows come in pairs around a bound: exactly 2.5 from the key leaves the goal at 0, the
    // nearest float below ends the errand. A row with two draws has two rules firing in one frame.
    // In the last row the result is fixed although a pick is drawn: a 1 is moved on to 2 beside
    // the upper floor, and a 2 stays 2.
    const Case cases[] = {
        {"on patrol, nothing to change", 1, 0, false, false, Put::nothing, 0, Edge::at, false, 1, 0, 0},
        {"goal 0 with nothing dropped", 0, 0, false, false, Put::nothing, 0, Edge::at, false, pick, 0, 1},
        {"the agent stands still", 1, 2, false, false, Put::nothing, 0, Edge::at, true, pick, 0, 1},
        {"stands still on the way to an item", 0, 1, false, false, Put::nothing, 0, Edge::at, true, pick, 0, 1},
        {"carries an item again", 0, 2, true, false, Put::nothing, 0, Edge::at, false, pick, 0, 1},
        {"carries an item, nothing dropped", 1, 0, true, false, Put::nothing, 0, Edge::at, false, 1, 0, 0},
        {"hides while chased", 4, 0, false, true, Put::nothing, 0, Edge::at, false, pick, 0, 1},
        {"hides within 2", 2, 0, false, true, Put::player, 1.5f, Edge::at, false, pick, 0, 1},
        {"hides within 2 while chased: two picks", 4, 0, false, true, Put::player, 1.5f, Edge::at, false, pick, 0, 2},
        {"hides exactly 2 away", 1, 0, false, true, Put::player, 2, Edge::at, false, 1, 0, 0},
        {"hides just inside 2", 1, 0, false, true, Put::player, 2, Edge::below, false, pick, 0, 1},
        {"reaches the key", 0, 1, false, false, Put::votis, 2.5f, Edge::below, false, pick, 0, 1},
        {"exactly 2.5 from the key", 0, 1, false, false, Put::votis, 2.5f, Edge::at, false, 0, 1, 0},
        {"reaches the flashlight", 0, 2, false, false, Put::lamps, 2.5f, Edge::below, false, pick, 0, 1},
        {"reaches the hammer", 0, 3, false, false, Put::haamers, 2.5f, Edge::below, false, pick, 0, 1},
        {"key dropped during a patrol", 1, 1, false, false, Put::nothing, 0, Edge::at, false, 0, 1, 0},
        {"flashlight dropped during a patrol", 2, 2, false, false, Put::nothing, 0, Edge::at, false, 0, 2, 0},
        {"hammer dropped during a patrol", 3, 3, false, false, Put::nothing, 0, Edge::at, false, 0, 3, 0},
        {"a chase goes on past a dropped item", 4, 1, false, false, Put::nothing, 0, Edge::at, false, 4, 1, 0},
        {"a chase that reaches the dropped item", 4, 1, false, false, Put::votis, 2.5f, Edge::below, false, pick, 0, 1},
        {"a chase with an item dropped and one carried", 4, 2, true, false, Put::nothing, 0, Edge::at, false, pick, 0,
         1},
        {"chase exactly 15 away", 4, 0, false, false, Put::player, 15, Edge::at, false, 4, 0, 0},
        {"chase just beyond 15", 4, 0, false, false, Put::player, 15, Edge::above, false, pick, 0, 1},
        {"upper floor reached", 1, 0, false, false, Put::uleminekorrus, 1, Edge::below, false, 2, 0, 0},
        {"exactly 1 from the upper floor", 1, 0, false, false, Put::uleminekorrus, 1, Edge::at, false, 1, 0, 0},
        {"basement reached", 2, 0, false, false, Put::kelder, 1, Edge::below, false, 3, 0, 0},
        {"kitchen reached", 3, 0, false, false, Put::kook, 1, Edge::below, false, 1, 0, 0},
        {"kitchen passed on the way to the upper floor", 1, 0, false, false, Put::kook, 0.5f, Edge::at, false, 1, 0, 0},
        {"upper floor passed on the way to the kitchen", 3, 0, false, false, Put::uleminekorrus, 0.5f, Edge::at, false,
         3, 0, 0},
        {"basement passed while chasing", 4, 0, false, false, Put::kelder, 0.5f, Edge::at, false, 4, 0, 0},
        // Step 4 draws, then step 15 sees a pick of 1 beside the upper floor: the leg goes on.
        {"a pick beside the upper floor", 0, 0, false, false, Put::uleminekorrus, 0.5f, Edge::at, false, 2, 0, 1},
    };
    // Indexed by Put. For a dropped item the index is Put::votis + number - 1, so number 2 gives 2
    // + 2 - 1 = 3, the taskulamp.
    const char* names[] = {"", "Player", "voti", "taskulamp", "haamer", "uleminekorrus", "kelder", "kook"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared::reset_shared_state();
        open();
        // A bear standing still draws a pick by that rule alone, which would hide what the row is
        // about, so the row is dropped if the warm-up did not get it moving.
        ASSERT_GT(glm::length(agent().velocity()), 0.0f) << "the bear is on its way";
        goal() = c.goal;
        shared::ontrigger.misasi = c.misasi;
        shared::ontrigger.onkaes = c.onkaes;
        shared::ontrigger.peidab = c.peidab;
        if (c.put != Put::nothing) {
            const char* name = names[static_cast<int>(c.put)];
            // The spot is worked out from where the bear stands after the warm-up, not from its
            // place in the Level. Nothing may run between this and the single frame below, or an
            // exact distance would no longer hold.
            Vec3 at = point_at(bear().position(), c.distance, c.edge);
            object(name).set_position(at);
            float d = distance_to(name);
            // Confirms the set-up before the rule is judged: stepping float by float may stop
            // short of the wanted distance, and that should show here and not as a wrong goal.
            switch (c.edge) {
                case Edge::at:
                    ASSERT_EQ(d, c.distance);
                    break;
                case Edge::below:
                    ASSERT_LT(d, c.distance);
                    break;
                case Edge::above:
                    ASSERT_GT(d, c.distance);
                    break;
            }
        }
        // Taking the path away leaves the agent standing when the frame begins, which is what the
        // rows marked halt need. It comes after the shared values are set and just before the
        // frame, so no other frame sees it.
        if (c.halt) agent().reset_path();
        int draws = draws_during([&] { frames(1); });

        if (c.goal_after == pick)
            EXPECT_TRUE(is_pick(goal()));
        else
            EXPECT_EQ(goal(), c.goal_after);
        EXPECT_EQ(shared::ontrigger.misasi, c.misasi_after);
        // The count shows what the goal cannot: a fresh pick may happen to equal the old goal, as
        // when goal 1 is redrawn as 1, and two picks in one frame leave only the second to be
        // seen.
        EXPECT_EQ(draws, c.draws);
        // Acceleration and turning follow the goal the frame began with.
        EXPECT_EQ(agent().acceleration, c.goal == 4 ? 2.0f : 1.0f);
        // The row just beyond 15 tells the two apart: it begins in a chase and ends on a patrol
        // pick, yet the agent still has 2 and 100 after the frame.
        EXPECT_EQ(agent().angular_speed, c.goal == 4 ? 100.0f : 50.0f);
        // The destination follows the goal the frame ended with.
        const char* target = goal() == 0   ? names[static_cast<int>(Put::votis) + static_cast<int>(c.misasi_after) - 1]
                             : goal() == 1 ? "uleminekorrus"
                             : goal() == 2 ? "kelder"
                             : goal() == 3 ? "kook"
                                           : "Player";
        EXPECT_LT(horizontal(agent().destination(), object(target).position()), 0.35f) << "heading for " << target;
    }
}

// ---------------------------------------------------------------------------------------------
// The patrol: waypoints on a line, the kitchen between the upper floor and the basement, so
// that the leg to the basement crosses the kitchen.

TEST_F(House, PatrolRunsUpperFloorBasementKitchenEachLegEndingWithin1) {
    // The bear starts 4 from the kitchen and more than 10 from the other two, so no leg is over
    // before it begins. The player keeps its default place, over 10 from the line the bear walks,
    // so no chase breaks in.
    Level line;
    line.bear = {0, 1, 4};
    line.uleminekorrus = {-10, 1, 0};
    line.kook = {0, 1, 0};
    line.kelder = {10, 1, 0};
    const char* waypoint[] = {"", "uleminekorrus", "kelder", "kook"};
    for (int first : {1, 2}) {
        // A seed whose draw on the first frame gives `first`.
        std::uint32_t seed = 1;
        // The start takes the first draw and the first frame the second, so the first is thrown
        // away and the second is compared. With two equally likely values a fitting seed turns up
        // within a few tries.
        for (;; ++seed) {
            engine::Random r(seed);
            r.range_int(1, 3);
            if (r.range_int(1, 3) == first) break;
        }
        SCOPED_TRACE("first leg " + std::to_string(first));
        shared::reset_shared_state();
        engine.random.seed(seed);
        open(line, 1);
        ASSERT_EQ(goal(), static_cast<float>(first));

        // The list opens with the leg already under way, so six entries mean five changes of goal.
        // The limit of 120 seconds of frames only ends the loop if the bear gets stuck; the
        // comparison of legs then fails.
        std::vector<float> legs{goal()};
        bool crossed_kitchen = false;
        // Starts at infinity, and goes back to it at each new leg, because the distance to the
        // previous waypoint says nothing about the new one.
        float seen_before = inf;  // what the previous frame's step saw of the current waypoint
        int draws = draws_during([&] {
            for (int f = 0; f < 120 * 60 && legs.size() < 6; ++f) {
                float leg = goal();
                // Read before the frame runs, because the script judges the distance from where
                // the bear stands before the agent moves it. Read afterwards, it would be off by
                // one frame's walk and the bound of 1 would not match.
                float seen = distance_to(waypoint[static_cast<int>(leg)]);
                if (leg == 2 && distance_to("kook") < 1) crossed_kitchen = true;
                frames(1);
                if (goal() == leg) {
                    seen_before = seen;
                    continue;
                }
                EXPECT_LT(seen, 1.0f) << "leg " << leg << " ends within 1 of its waypoint";
                EXPECT_GE(seen_before, 1.0f) << "and not earlier";
                legs.push_back(goal());
                seen_before = inf;
            }
        });
        // Each next leg is the last one modulo 3, plus 1: from 1 come 2 and 3, and 3 % 3 + 1 goes
        // back to 1. Starting with 2 the list is 2, 3, 1, 2, 3, 1.
        std::vector<float> expected{static_cast<float>(first)};
        while (expected.size() < 6) expected.push_back(static_cast<float>(static_cast<int>(expected.back()) % 3 + 1));
        EXPECT_EQ(legs, expected);
        EXPECT_TRUE(crossed_kitchen) << "the basement leg passed the kitchen and kept its goal";
        // This also shows that the agent keeps moving through the turns at the waypoints, since a
        // frame that found it still would have drawn a pick.
        EXPECT_EQ(draws, 0) << "a walking patrol draws no picks";
    }
}

// ---------------------------------------------------------------------------------------------
// The chase

TEST_F(House, ChaseStartsWhenThePlayerWalksInWhileNotHiding) {
    struct Case {
        const char* what;
        const char* name;
        bool peidab;
        bool chase;
    };
    // In the last row the object keeps the Player tag, and the script's player field still points
    // at it. Only its name differs, so the row shows that the entry is recognised by name.
    const Case cases[] = {
        {"the player walks in", "Player", false, true},
        {"the player walks in hiding", "Player", true, false},
        {"another object walks in", "Pleier", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared::reset_shared_state();
        Level l;
        l.player_name = c.name;
        open(l);
        float patrol = goal();
        shared::ontrigger.peidab = c.peidab;
        shared::ontrigger.misasi = 1;  // the key, far off: without a chase the bear turns to it
        // At 2.5 the player is inside the volume of radius 3 but outside the distance of 2 at
        // which hiding draws a pick, so in the hiding row the bear's goal can only come from the
        // dropped key.
        move_player(bear().position() + Vec3(0, 0, 2.5f), c.name);
        if (c.chase) {
            EXPECT_EQ(goal(), 4);
            EXPECT_EQ(shared::ontrigger.misasi, 0);
            // One more frame is needed because acceleration and turning follow the goal a frame
            // began with, and the chase goal was set only by the entry.
            frames(1);
            EXPECT_EQ(agent().acceleration, 2.0f);
            EXPECT_EQ(agent().angular_speed, 100.0f);
            EXPECT_LT(horizontal(agent().destination(), object(c.name).position()), 0.35f);
        } else {
            EXPECT_EQ(goal(), 0) << "was " << patrol;
            EXPECT_EQ(shared::ontrigger.misasi, 1);
        }
    }
}

TEST_F(House, ComingOutOfHidingInsideTheVolumeStartsNoChaseUntilANewEntry) {
    Level l;
    // The wider volume leaves a band between 2, where hiding draws a pick, and 4, where the volume
    // ends. At 3 the player stays inside it although the bear walks on during the frames.
    l.notice = 4;
    open(l);
    shared::ontrigger.peidab = true;
    move_player(bear().position() + Vec3(0, 0, 3));
    EXPECT_TRUE(is_pick(goal()));
    shared::ontrigger.peidab = false;
    // The bear has moved since, so the player is placed afresh at 3 from it; without this the gap
    // might have grown past the volume's edge and the ten frames would prove nothing.
    object("Player").set_position(bear().position() + Vec3(0, 0, 3));
    frames(10);
    EXPECT_TRUE(is_pick(goal())) << "still inside: no new entry";
    move_player(bear().position() + Vec3(0, 0, 10));
    EXPECT_TRUE(is_pick(goal())) << "leaving changes nothing";
    move_player(bear().position() + Vec3(0, 0, 3));
    EXPECT_EQ(goal(), 4) << "a new entry";
}

TEST_F(House, ChasedPlayerIsFollowedUntilFartherThan15) {
    Level l;
    // Leaves room to run. The player gains at least 4 m/s on the bear, so the gap grows from 2.5
    // to 15 in at most about 12.5 / 4 = 3.1 s. In that time the player covers some 25 and ends
    // near x 15, still on the floor, and well within the six seconds allowed.
    l.bear = {-12, 1, 0};
    open(l);
    Vec3 p = bear().position() + Vec3(2.5f, 0, 0);
    move_player(p);
    ASSERT_EQ(goal(), 4);
    float seen_before = 0;
    bool lost = false;
    for (int f = 0; f < 6 * 60 && !lost; ++f) {
        p.x += 8.0f / 60.0f;  // running at 8 m/s, faster than the bear's 4
        object("Player").set_position(p);
        // Taken after the player is moved and before the frame, so it is the distance the script
        // judges in that frame. The frame that ends the chase must have seen more than 15, and the
        // one before it 15 or less.
        float seen = distance_to("Player");
        frames(1);
        if (goal() == 4) {
            EXPECT_LE(seen, 15.0f);
            EXPECT_LT(horizontal(agent().destination(), p), 0.35f) << "followed wherever the player goes";
            seen_before = seen;
            continue;
        }
        lost = true;
        EXPECT_GT(seen, 15.0f);
        EXPECT_LE(seen_before, 15.0f);
        EXPECT_TRUE(is_pick(goal()));
    }
    EXPECT_TRUE(lost);
}

// ---------------------------------------------------------------------------------------------
// Dropped items

TEST_F(House, DroppedItemDrawsTheBearWhereverItLiesUntilWithin2AndAHalf) {
    Level l;
    l.dynamic_items = true;
    // A height of 0.15 is half the box of 0.3, so the item lies on the floor from the beginning
    // and does not fall during the test.
    l.lamps = {10, 0.15f, 8};
    open(l);
    shared::ontrigger.misasi = 2;
    Vec3 moved_to{10, 0.15f, -8};
    float seen_before = inf;
    bool cleared = false;
    for (int f = 0; f < 40 * 60 && !cleared; ++f) {
        // After three seconds the bear can have walked 12 at most, and the item is nearly 20 away,
        // so it is still on its way when the item moves. The destination has to follow the new
        // spot from this frame on.
        if (f == 3 * 60) object("taskulamp").set_position(moved_to);
        float seen = distance_to("taskulamp");
        frames(1);
        if (shared::ontrigger.misasi == 2) {
            EXPECT_EQ(goal(), 0);
            EXPECT_LT(horizontal(agent().destination(), object("taskulamp").position()), 0.35f);
            seen_before = seen;
            continue;
        }
        cleared = true;
        EXPECT_EQ(shared::ontrigger.misasi, 0);
        // The height counts in this distance: with the bear's pivot at 1 and the item at 0.15, the
        // bear is about 2.35 away along the floor when the rule fires.
        EXPECT_LT(seen, 2.5f);
        EXPECT_GE(seen_before, 2.5f);
        EXPECT_TRUE(is_pick(goal()));
    }
    ASSERT_TRUE(cleared);
    EXPECT_LT(horizontal(object("taskulamp").position(), moved_to), 0.05f) << "the item's body took the move";
}

// ---------------------------------------------------------------------------------------------
// A halted bear

TEST_F(House, BearThatCannotMoveDrawsANewPickEveryFrame) {
    Level l;
    // No path leads to the island, so the agent never gets a velocity and each frame finds it
    // still. The hammer is there too, because it is the item marked as dropped below.
    l.uleminekorrus = {39, 6, 0};  // all on the island
    l.kelder = {41, 6, 0};
    l.kook = {40, 6, 1};
    l.haamers = {40, 5.5f, -1};
    const std::uint32_t seed = 7;
    engine.random.seed(seed);
    engine::Random expected(seed);
    load(level_scene(l));
    engine.scene()->run_starts();
    EXPECT_EQ(goal(), static_cast<float>(expected.range_int(1, 3)));
    std::set<float> goals;
    for (int f = 0; f < 60; ++f) {
        // Set again before each frame because the pick clears it. It shows that a still bear does
        // not turn to a dropped item but draws instead.
        shared::ontrigger.misasi = 3;
        frames(1);
        EXPECT_EQ(goal(), static_cast<float>(expected.range_int(1, 3))) << "frame " << f;
        EXPECT_EQ(shared::ontrigger.misasi, 0);
        EXPECT_EQ(agent().velocity(), Vec3(0.0f));
        goals.insert(goal());
    }
    EXPECT_EQ(goals, (std::set<float>{1, 2}));
}

TEST_F(House, ChaseWhoseAgentHaltsEndsTheFrameAfterItStands) {
    open();
    move_player(bear().position() + Vec3(0, 0, 2.5f));
    ASSERT_EQ(goal(), 4);
    frames(30);
    ASSERT_EQ(goal(), 4);
    // A stopped agent slows down instead of halting at once, so several frames pass in which the
    // chase has to go on. The thirty frames before this give it some speed to lose.
    agent().is_stopped = true;
    bool was_still = false;
    bool ended = false;
    for (int f = 0; f < 5 * 60 && !ended; ++f) {
        frames(1);
        if (goal() == 4) {
            EXPECT_FALSE(was_still) << "a still agent ends the chase in the next frame";
            Vec3 v = agent().velocity();
            // The squared speed is compared, so the bound means a speed below 0.00001. It is noted
            // after the frame, and the next frame's step is the one that must end the chase.
            was_still = glm::dot(v, v) < 1e-10f;
            continue;
        }
        ended = true;
        EXPECT_TRUE(was_still) << "it braked to a halt first";
        EXPECT_TRUE(is_pick(goal()));
    }
    EXPECT_TRUE(ended);
}

// ---------------------------------------------------------------------------------------------
// Item placement

// The spots of the house, world coordinates, key, hammer and flashlight.
const Vec3 key_spots[10] = {{23.029f, 6.118f, -24.9f},   {18.661f, 5.401f, -25.114f}, {17.838f, 5.401f, -25.114f},
                            {12.609f, 5.401f, -25.114f}, {13.218f, 6.047f, -22.74f},  {11.417f, 6.2f, -21.18f},
                            {21.926f, 3.654f, -18.42f},  {24.565f, 3.56f, -24.9f},    {14.085f, 7.989f, -18.38f},
                            {6.958f, 5.379f, -21.9f}};
const Vec3 hammer_spots[10] = {{11.249f, 5.903f, -21.079f}, {11.082f, 8.049f, -23.488f}, {14.172f, 5.545f, -20.143f},
                               {16.825f, 5.495f, -20.143f}, {24.952f, 6.31f, -24.468f},  {20.984f, 5.779f, -24.854f},
                               {16.2f, 3.7f, -24.994f},     {16.014f, 2.95f, -21.8f},    {15.637f, 3.531f, -19.385f},
                               {22.152f, 3.759f, -18.731f}};
const Vec3 flashlight_spots[10] = {{14.757f, 5.469f, -24.943f},    {12.903f, 6.192f, -21.342f},
                                   {20.664f, 6.326f, -21.555f},    {26.024f, 5.439f, -21.555f},
                                   {25.113f, 2.880013f, -22.707f}, {19.146f, 2.902f, -21.534f},
                                   {19.146f, 3.577f, -20.564f},    {16.699f, 3.049f, -14.798f},
                                   {15.937f, 8.048f, -21.196f},    {13.135f, 8.048f, -21.147f}};

// The probe comes first in the file, so its own creation is no earlier than the spawner's.
const char* placement_scene = R"({"objects": [
  {"name": "probe", "components": [{"type": "HouseStartProbe"}]},
  {"name": "spawner", "components": [{"type": "spawner", "votmekoht": 0, "haamrikoht": 11, "lambikoht": 4.5,
    "pohivoti": "voti", "haamer": "haamer", "taskulamp": "taskulamp"}]},
  {"name": "voti", "position": [0, 1, 0], "rotation": [0, 30, 0], "components": [
    {"type": "Rigidbody", "mass": 0.05}, {"type": "BoxCollider", "size": [0.05, 0.02, 0.1]}]},
  {"name": "haamer", "position": [1, 1, 0], "rotation": [90, 0, 0], "components": [
    {"type": "Rigidbody", "mass": 0.5}, {"type": "BoxCollider", "size": [0.1, 0.05, 0.3]}]},
  {"name": "taskulamp", "position": [2, 1, 0], "rotation": [0, 0, 45], "components": [
    {"type": "Rigidbody", "mass": 0.2}, {"type": "BoxCollider", "size": [0.05, 0.05, 0.2]}]}
]})";

TEST_F(House, ItemsLieOnTheirDrawnSpotsBeforeAnyScriptStarts) {
    std::set<int> key_seen, hammer_seen, flashlight_seen;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine.random.seed(seed);
        engine::Random expected(seed);
        // The list is static and grows with each start, so without this the size check would fail
        // from the second seed on.
        HouseStartProbe::seen.clear();
        load(placement_scene);
        const engine::Quat rotations[3] = {engine::from_euler_degrees({0, 30, 0}),
                                           engine::from_euler_degrees({90, 0, 0}),
                                           engine::from_euler_degrees({0, 0, 45})};
        // Checked before any frame runs, since the items have bodies and a physics step could turn
        // them. That the spawner has already acted by now is what the test of the falling items
        // also depends on.
        EXPECT_EQ(object("voti").rotation(), rotations[0]) << "only the position changes";
        EXPECT_EQ(object("haamer").rotation(), rotations[1]);
        EXPECT_EQ(object("taskulamp").rotation(), rotations[2]);
        frames(1);
        const game::spawner& s = *object("spawner").get_component<game::spawner>();
        // The upper end is excluded, so these are 1 to 10. The three are drawn in the spawner's
        // order of key, hammer, flashlight; swapping them here would compare the wrong numbers.
        int key = expected.range_int(1, 11), hammer = expected.range_int(1, 11), flashlight = expected.range_int(1, 11);
        // The scene file gives these fields 0, 11 and 4.5, none of which a draw can return, so
        // equality shows that the drawn numbers replaced them.
        ASSERT_EQ(s.votmekoht, static_cast<float>(key));
        ASSERT_EQ(s.haamrikoht, static_cast<float>(hammer));
        ASSERT_EQ(s.lambikoht, static_cast<float>(flashlight));
        ASSERT_EQ(HouseStartProbe::seen.size(), 3u);
        // Spots are numbered from 1 and the table from 0, so number 10 is entry 9. The comparison
        // is exact because the probe records positions at its start, before gravity has moved the
        // bodies.
        EXPECT_EQ(HouseStartProbe::seen[0], key_spots[key - 1]);
        EXPECT_EQ(HouseStartProbe::seen[1], hammer_spots[hammer - 1]);
        EXPECT_EQ(HouseStartProbe::seen[2], flashlight_spots[flashlight - 1]);
        key_seen.insert(key);
        hammer_seen.insert(hammer);
        flashlight_seen.insert(flashlight);
    }
    // With 200 draws, the chance that a given spot never comes up is 0.9 to the power 200, below
    // one in a billion, so a missing one points to a wrong range.
    EXPECT_EQ(key_seen.size(), 10u);
    EXPECT_EQ(hammer_seen.size(), 10u);
    EXPECT_EQ(flashlight_seen.size(), 10u);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(game::spawner::key_spot(n), key_spots[n - 1]) << "key spot " << n;
        EXPECT_EQ(game::spawner::hammer_spot(n), hammer_spots[n - 1]) << "hammer spot " << n;
        EXPECT_EQ(game::spawner::flashlight_spot(n), flashlight_spots[n - 1]) << "flashlight spot " << n;
    }
}

TEST_F(House, PlacedItemsFallFromTheirSpots) {
    engine.random.seed(3);
    load(placement_scene);
    const game::spawner& s = *object("spawner").get_component<game::spawner>();
    // The number can be read straight after the load, without a frame, because the spawner draws
    // during the load.
    Vec3 key_at = key_spots[static_cast<int>(s.votmekoht) - 1];
    frames(12);  // 0.2 s of free fall
    Vec3 now = object("voti").position();
    EXPECT_NEAR(now.x, key_at.x, 1e-3f);
    EXPECT_NEAR(now.z, key_at.z, 1e-3f);
    // Free fall over 0.2 s is 0.5 * 9.81 * 0.04, about 0.196. The margin of 0.05 covers a fall
    // worked out in steps, yet is small enough to fail a body that did not fall at all.
    EXPECT_NEAR(now.y, key_at.y - 0.5f * 9.81f * 0.2f * 0.2f, 0.05f) << "the body started from the spot";
}

TEST_F(House, UnwiredReferencesAreNamedOnceAndTheirStepsDoNothing) {
    std::string bear = level_scene({});
    // The count is the length of the text being replaced, quotes and the space included. If the
    // scene's wording changes and the text is not found, replace throws, so the test cannot go on
    // with a wired reference by mistake.
    bear.replace(bear.find(R"("kook": "kook")"), 14, R"("kook": null)");
    load(bear);
    frames(30);
    goal() = 3;
    frames(1);
    EXPECT_EQ(goal(), 3) << "no kitchen to reach";
    // Thirty-one frames have run by now, so a single line shows that the missing reference is
    // reported once and not on each frame.
    EXPECT_EQ(engine.log.lines().size(), 1u);
    EXPECT_TRUE(engine.log.contains("enemychase: \"karu\" has no kook; the steps that need it do nothing"));

    engine.log.clear();
    std::string placement = placement_scene;
    placement.replace(placement.find(R"("haamer": "haamer")"), 18, R"("haamer": null)");
    engine.random.seed(5);
    engine::Random expected(5);
    load(placement);
    EXPECT_EQ(object("voti").position(), key_spots[expected.range_int(1, 11) - 1]);
    // Thrown away on purpose: the spawner draws a hammer number even with no hammer to place.
    // Without this line the flashlight would be compared with the hammer's draw.
    expected.range_int(1, 11);
    EXPECT_EQ(object("taskulamp").position(), flashlight_spots[expected.range_int(1, 11) - 1]);
    EXPECT_EQ(object("haamer").position(), Vec3(1, 1, 0));
    EXPECT_EQ(engine.log.lines(),
              std::vector<std::string>{"spawner: \"spawner\" has no haamer; that item stays where it is"});
}

// ---------------------------------------------------------------------------------------------
// Basement trigger

TEST_F(House, BasementTriggerGivesANewPickOnEachEntryOfSphere006) {
    load(R"({"objects": [
      {"name": "keldritrigger", "components": [
        {"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}, {"type": "keldrikood"}]},
      {"name": "Sphere.006", "position": [0, 0, 10], "components": [
        {"type": "Rigidbody", "is_kinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},
      {"name": "Sphere.005", "position": [5, 0, 10], "components": [
        {"type": "Rigidbody", "is_kinematic": true}, {"type": "SphereCollider", "radius": 0.3}]}
    ]})");
    // Lets the physics see both spheres outside the box first, so that the moves below count as
    // entries.
    frames(2);
    auto move = [&](const char* name, Vec3 to) {
        return draws_during([&] {
            object(name).set_position(to);
            frames(2);
        });
    };
    goal() = 4;
    shared::ontrigger.misasi = 2;
    // This sphere stays in the box for the rest of the test, so the entries of the other one are
    // also judged with a bystander inside.
    EXPECT_EQ(move("Sphere.005", {0, 0, 0}), 0) << "another object";
    EXPECT_EQ(goal(), 4);
    EXPECT_EQ(shared::ontrigger.misasi, 2);

    for (int entry = 0; entry < 8; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        goal() = 4;
        shared::ontrigger.misasi = 3;
        // Copied just before the entry, so its next draw is the very pick the trigger should make,
        // whatever was drawn earlier in the test.
        engine::Random expected = engine.random;
        EXPECT_EQ(move("Sphere.006", {0, 0.2f, 0}), 1);
        EXPECT_EQ(goal(), static_cast<float>(expected.range_int(1, 3)));
        EXPECT_EQ(shared::ontrigger.misasi, 0);
        // The goal and the item are set again after the entry has changed them, so that any effect
        // of staying or leaving would show.
        goal() = 4;
        shared::ontrigger.misasi = 1;
        EXPECT_EQ(draws_during([&] { frames(10); }), 0) << "staying inside";
        EXPECT_EQ(move("Sphere.006", {0, 0, 10}), 0) << "leaving";
        EXPECT_EQ(goal(), 4);
        EXPECT_EQ(shared::ontrigger.misasi, 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Teleport zones

TEST_F(House, TeleportZonesMoveTheirObjectOnEachEntryOfSphere1) {
    struct Case {
        const char* script;
        const char* field;
        Vec3 to;
    };
    // The two scripts are run through the same steps and differ in where they send the object and
    // in the field naming it, mangija and mangijA, which differ only in the case of the last
    // letter.
    for (const Case& c : {Case{"ohtlik2", "mangija", {-112.03f, 225.1f, 154.65f}},
                          Case{"ohtlik3", "mangijA", {-107.79f, 225.1f, 320.02f}}}) {
        SCOPED_TRACE(c.script);
        load(std::string(R"({"objects": [
          {"name": "zone", "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true},
            {"type": ")") +
             c.script + R"(", ")" + c.field + R"(": "moved"}]},
          {"name": "moved", "position": [3, 4, 5], "rotation": [10, 20, 30]},
          {"name": "sphere1", "position": [0, 0, 10], "components": [
            {"type": "Rigidbody", "is_kinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},
          {"name": "sphere2", "position": [5, 0, 10], "components": [
            {"type": "Rigidbody", "is_kinematic": true}, {"type": "SphereCollider", "radius": 0.3}]}
        ]})");
        frames(2);
        engine::Object& moved = object("moved");
        engine::Quat rotation = moved.rotation();
        object("sphere2").set_position({0, 0, 0});
        frames(2);
        EXPECT_EQ(moved.position(), Vec3(3, 4, 5)) << "another object";
        for (int entry = 0; entry < 3; ++entry) {
            SCOPED_TRACE("entry " + std::to_string(entry));
            object("sphere1").set_position({0, 0.1f, 0});
            frames(2);
            EXPECT_EQ(moved.position(), c.to);
            EXPECT_EQ(moved.rotation(), rotation);
            // Put back while the sphere is still inside: if the zone acted on each frame and not
            // on the entry, the object would be sent off again within the next five frames.
            moved.set_position({3, 4, 5});
            frames(5);
            EXPECT_EQ(moved.position(), Vec3(3, 4, 5)) << "staying inside";
            object("sphere1").set_position({0, 0, 10});
            frames(2);
            EXPECT_EQ(moved.position(), Vec3(3, 4, 5)) << "leaving";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drift

TEST_F(House, DriftMovesForwardAt0Point6PerSecondAtAnyFrameRate) {
    struct Case {
        const char* what;
        Vec3 rotation;  // degrees
        double frame;   // seconds
        int count;
        Vec3 travel;
    };
    const Case cases[] = {
        {"facing +z at 60 fps for 1 s", {0, 0, 0}, 1.0 / 60.0, 60, {0, 0, 0.6f}},
        {"facing +x at 20 fps for 2 s", {0, 90, 0}, 1.0 / 20.0, 40, {1.2f, 0, 0}},
        {"facing -z at 144 fps for 0.5 s", {0, 180, 0}, 1.0 / 144.0, 72, {0, 0, -0.3f}},
        // Pitched 30 degrees down: along the slope, 0.6 sin 30 down and 0.6 cos 30 ahead.
        {"pitched down at 30 fps for 1 s", {30, 0, 0}, 1.0 / 30.0, 30, {0, -0.3f, 0.519615f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(R"({"objects": [{"name": "treiler", "position": [1, 2, 3], "rotation": )" + vec(c.rotation) +
             R"(, "components": [{"type": "treiler"}]}]})");
        Vec3 from = object("treiler").position();
        // Each frame is run with the row's own length, so the travel should be 0.6 times count
        // times length: 40 frames of 1/20 s are 2 s and give 1.2. A fixed step per frame would
        // pass at one rate and fail at the others.
        for (int i = 0; i < c.count; ++i) engine.run_frame(c.frame);
        Vec3 travelled = object("treiler").position() - from;
        // The margin takes up the rounding that builds up over as many as 72 small additions.
        EXPECT_NEAR(travelled.x, c.travel.x, 1e-4f);
        EXPECT_NEAR(travelled.y, c.travel.y, 1e-4f);
        EXPECT_NEAR(travelled.z, c.travel.z, 1e-4f);
    }
}

// ---------------------------------------------------------------------------------------------
// Flicker

TEST_F(House, FlickerSwitchesTheLightOnFramesWhoseDrawIsAbove0Point9) {
    struct Case {
        const char* what;
        std::uint32_t seed;
        int boundary_frame;  // 0-based; its draw is `boundary_value`
        float boundary_value;
        int frames;
    };
    // Seeds found by searching the generator for the two floats at the bound.
    const Case cases[] = {
        {"a run of frames, the 4th drawing 0.9 exactly", 2181517, 3, 0.9f, 3000},
        {"the 5th frame drawing the float just above 0.9", 84209, 4, std::nextafter(0.9f, 1.0f), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.random.seed(c.seed);
        engine::Random expected(c.seed);
        load(R"({"objects": [
          {"name": "lamp", "components": [{"type": "Light"}, {"type": "flickering", "light": "lamp"}]}]})");
        const engine::Light& light = *object("lamp").get_component<engine::Light>();
        bool on = light.enabled();
        // The start must draw nothing as well: a draw here would put the expected generator one
        // value behind, and the check at the boundary frame would fail.
        engine.scene()->run_starts();
        EXPECT_EQ(light.enabled(), on) << "nothing at start";
        int switches = 0;
        for (int f = 0; f < c.frames; ++f) {
            // One value per frame, switched or not, keeps this copy level with the engine's
            // generator.
            float draw = expected.value();
            if (f == c.boundary_frame) {
                // The seeds suit this generator only. If its sequence changes, this stops the test
                // at the set-up, and new seeds have to be found.
                ASSERT_EQ(draw, c.boundary_value);
            }
            frames(1);
            bool switched = light.enabled() != on;
            // The light is compared with its state after the previous frame, because a draw above
            // the bound toggles it and does not set it to a fixed state. A draw of 0.9 exactly
            // leaves it alone.
            EXPECT_EQ(switched, draw > 0.9f) << "frame " << f << " drew " << draw;
            if (f == c.boundary_frame) {
                EXPECT_EQ(switched, c.boundary_value != 0.9f) << "at the bound";
            }
            on = light.enabled();
            switches += switched;
        }
        // Only the long run is counted. Of 3000 frames a tenth, 300, should switch, and 3000 / 25
        // = 120 either way allows 181 to 419. In the run of 50 about 5 are expected, too few for
        // such a check.
        if (c.frames >= 1000) {
            EXPECT_GT(switches, c.frames / 10 - c.frames / 25);
            EXPECT_LT(switches, c.frames / 10 + c.frames / 25);
        }
    }
}

}  // namespace
