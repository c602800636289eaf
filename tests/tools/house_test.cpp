// The house (content/scenes/mang.json): it loads with the types the game registers; the item
// spots hold a dropped item within the player's reach; a player standing on each floor is in
// that floor's laser band and the points the rules place the player at are free floor; the
// zones are touched from the points their conditions tell apart; the navigation mesh joins the
// three levels; with the script components of mang.wiring.json the house loads and runs; and
// the map draws.
//
// Sections: fixture; loading and names; item spots; floors and points; zones; navigation;
// wiring; map.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"
#include "tools/house_map.h"
#include "tests/support/temp_file.h"

namespace {

using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Fixture: the house after its first frame.

constexpr float basement_floor = 2.80f, main_floor = 5.35f, upper_floor = 7.86f;

// Records the names of the colliders whose touch its object hears.
class TouchLog : public engine::Behaviour {
public:
    std::set<std::string> entered;
    void on_trigger_enter(engine::Collider& other) override { entered.insert(other.object().name()); }
    void on_trigger_stay(engine::Collider& other) override { entered.insert(other.object().name()); }
};

class HouseLevel : public test::EngineFixture {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.open_screen_now("mang", &error)) << error;
        frames(1);
        scene = engine.scene();
        nav = engine::find_nav_world(*scene);
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(nav->has_mesh());
        // Where the bear's script is wired in, it stays still: these tests steer the agent.
        for (const auto& c : object("karu").components())
            if (c->type_name() == "enemychase") c->set_enabled(false);
    }

    engine::Object* find(const std::string& name) const { return scene->find(name); }
    Vec3 at(const std::string& name) const { return find(name)->position(); }

    // Puts a body's object at `p` at rest (a teleport: the body goes with it).
    void put(const std::string& name, Vec3 p) {
        engine::Object& o = object(name);
        if (o.name() != "Player") o.set_rotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        o.set_position(p);
        if (auto* b = o.get_component<engine::Rigidbody>()) b->set_velocity(Vec3(0.0f));
    }

    // The player's reach: its sphere's radius and its centre's height over the player's pivot.
    float reach_radius() const { return find("kaed")->get_component<engine::SphereCollider>()->radius(); }
    float reach_height() const { return find("kaed")->position().y - find("Player")->position().y; }

    engine::Scene* scene = nullptr;
    engine::NavWorld* nav = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Loading and names.

TEST_F(HouseLevel, HasTheObjectsTheRulesNameWithTheirParts) {
    for (const char* name : {"voti",
                             "taskulamp",
                             "haamer",
                             "valisuks",
                             "takistus",
                             "nupp",
                             "voodi1",
                             "voodi2",
                             "voodi3",
                             "koogikapp2",
                             "mikro",
                             "roosteskast",
                             "keldrikood",
                             "kelder",
                             "kook",
                             "uleminekorrus",
                             "Player",
                             "MainCamera",
                             "kaed",
                             "votikatte",
                             "taskukatte",
                             "kuhuliigub",
                             "leftController",
                             "touchfield",
                             "mask",
                             "karu",
                             "Sphere.006",
                             "karukoht",
                             "bearaudiosource2",
                             "koogiuks",
                             "koogiukskeerleb",
                             "mirkokaas",
                             "mikrokeerleb",
                             "pogenemisukskeerleb",
                             "kuhuvaatab",
                             "laser1",
                             "laserkaks",
                             "ukslahtilukk",
                             "haamerkopsib",
                             "asikukup",
                             "surebs",
                             "laser2korbeb",
                             "haamer2collider",
                             "taskulambilight",
                             "spawner",
                             "light",
                             "_Insects",
                             "CockroachPrefab",
                             "prussakad"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(find(name), nullptr);
    }
    for (const char* button : {"haameractive", "asimaha", "lukkmaha", "haamrigatoo", "tuledkustu", "voodialla",
                               "voodialtvalja", "roosteskastopen", "kastistvalja", "mikrolahti", "koogikapplahti",
                               "kappi", "kapistvalja", "roostesuk3openas"}) {
        SCOPED_TRACE(button);
        ASSERT_NE(find(button), nullptr);
        EXPECT_NE(find(button)->get_component<engine::Button>(), nullptr);
        EXPECT_EQ(find(button)->tag, "nupp");
    }
    ASSERT_NE(scene->find_with_tag("kood"), nullptr);
    EXPECT_EQ(find("Player")->tag, "Player");
    for (const char* sound :
         {"ukslahtilukk", "haamerkopsib", "asikukup", "surebs", "laser2korbeb", "bearaudiosource2", "karu", "kaed"})
        EXPECT_NE(find(sound)->get_component<engine::AudioSource>(), nullptr) << sound;
    for (const char* item : {"voti", "haamer", "taskulamp"}) {
        auto* body = find(item)->get_component<engine::Rigidbody>();
        ASSERT_NE(body, nullptr) << item;
        EXPECT_FALSE(body->is_kinematic()) << item;
    }
    EXPECT_TRUE(find("takistus")->get_component<engine::Rigidbody>()->is_kinematic());
    EXPECT_NE(find("taskulambilight")->get_component<engine::Light>(), nullptr);
    EXPECT_NE(find("light")->get_component<engine::Light>(), nullptr);

    // The bear: agent, box, body, and the animators with what the capture and escape use.
    engine::Object& karu = object("karu");
    EXPECT_NE(karu.get_component<engine::NavAgent>(), nullptr);
    EXPECT_NE(karu.get_component<engine::BoxCollider>(), nullptr);
    for (const char* part : {"konnib", "konnib1", "uksjalg", "teinejalg", "loob", "lopuslehvitab"})
        EXPECT_NE(karu.find_child(part) ? karu.find_child(part)->get_component<engine::Animator>() : nullptr, nullptr)
            << part;
    auto* loob = find("loob")->get_component<engine::Animator>();
    loob->set_trigger("loob");
    frames(1);
    EXPECT_EQ(loob->current_state_name(), "karuloob");
    auto* wave = find("lopuslehvitab")->get_component<engine::Animator>();
    wave->set_bool("seisab", true);
    EXPECT_TRUE(wave->get_bool("seisab"));

    // Its looks are meshes only: the colliders under it are its box and its three triggers.
    std::vector<engine::Collider*> colliders;
    karu.get_components_in_children(colliders);
    std::set<std::string> holders;
    for (const engine::Collider* c : colliders) holders.insert(c->object().name());
    EXPECT_EQ(holders, (std::set<std::string>{"karu", "Sphere.006", "karukoht", "karuvaade"}));
    std::vector<engine::MeshRenderer*> meshes;
    karu.get_components_in_children(meshes);
    EXPECT_GT(meshes.size(), 20u);
}

// ---------------------------------------------------------------------------------------------
// Item spots: a dropped item comes to rest at its spot, and the mesh point nearest the spot
// (where `goto` walks the player, give or take half a metre) has it within reach.

TEST_F(HouseLevel, EveryItemSpotHoldsADroppedItemWithinReach) {
    struct Kind {
        const char* spots;
        const char* item;
    };
    const Vec3 start = at("Player");
    object("karu").set_active(false);  // it would kick an item off its step
    for (const Kind& kind :
         {Kind{"spot_key_", "voti"}, Kind{"spot_hammer_", "haamer"}, Kind{"spot_flashlight_", "taskulamp"}}) {
        for (int i = 1; i <= 10; ++i) {
            std::string spot_name = kind.spots + std::to_string(i);
            SCOPED_TRACE(spot_name);
            ASSERT_NE(find(spot_name), nullptr);
            Vec3 spot = at(spot_name);
            put(kind.item, spot);
            seconds(1.5);
            Vec3 rest = at(kind.item);
            EXPECT_LT(glm::length(rest - spot), 0.05f) << "rests at " << rest.x << " " << rest.y << " " << rest.z;
            EXPECT_LT(glm::length(find(kind.item)->get_component<engine::Rigidbody>()->velocity()), 0.05f);

            std::vector<Vec3> path;
            ASSERT_TRUE(nav->find_path(start, rest, path)) << "no path from the player's start";
            Vec3 end = path.back();
            Vec3 away = Vec3(end.x - rest.x, 0.0f, end.z - rest.z);
            float h = glm::length(away);
            // The player stands at the mesh point or up to 0.5 beyond it, pivot 0.8 over the floor
            // (the mesh lies about 0.05 over it).
            Vec3 pivot = end + (h > 1e-4f ? away / h * 0.5f : Vec3(0.5f, 0.0f, 0.0f)) + Vec3(0.0f, 0.75f, 0.0f);
            Vec3 centre = pivot + Vec3(0.0f, reach_height(), 0.0f);
            EXPECT_LT(glm::length(rest - centre), reach_radius())
                << "out of reach from the mesh at " << end.x << " " << end.y << " " << end.z;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Floors and points: standing on each floor puts the player in that floor's laser band; the
// points where the rules put a standing player are free floor (the player stays there).

TEST_F(HouseLevel, StandingPlayersKeepTheRulesPointsInTheirFloorsBands) {
    struct Case {
        const char* what;
        Vec3 point;
        float low, high;  // the band of heights the player is in
    };
    const Case cases[] = {
        {"the start", at("Player"), 5.1f, 7.0f},
        {"out of bed 1", {8.953f, 6.151f, -17.991f}, 5.1f, 7.0f},
        {"out of bed 2", {10.13f, 8.661f, -21.84f}, 7.0f, 100.0f},
        {"out of bed 3", {10.13f, 8.661f, -19.02f}, 7.0f, 100.0f},
        {"out of the rusty box", {17.74f, 3.614f, -23.63f}, 3.0f, 4.1f},
        {"the door's inside", {5.7f, 6.15f, -15.0f}, 5.1f, 7.0f},
        {"the basement waypoint", at("kelder") - Vec3(0.0f, 0.7f, 0.0f), 3.0f, 4.1f},
        {"the kitchen waypoint", at("kook") - Vec3(0.0f, 0.7f, 0.0f), 5.1f, 7.0f},
        {"the upper waypoint", at("uleminekorrus") - Vec3(0.0f, 0.7f, 0.0f), 7.0f, 100.0f},
        {"the escape run's end", {-18.0f, 6.15f, -15.0f}, 5.1f, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("Player", c.point);
        seconds(1.0);
        Vec3 p = at("Player");
        EXPECT_LT(glm::length(p - c.point), 0.05f) << "moved to " << p.x << " " << p.y << " " << p.z;
        EXPECT_GT(p.y, c.low);
        EXPECT_LT(p.y, c.high);
    }
    // The floors themselves, under the waypoints.
    for (auto [name, floor] :
         {std::pair{"kelder", basement_floor}, {"kook", main_floor}, {"uleminekorrus", upper_floor}}) {
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::raycast(*scene, at(name), Vec3(0, -1, 0), 3.0f, hit)) << name;
        EXPECT_NEAR(hit.point.y, floor, 0.01f) << name;
    }
    // The stick lies across the door's opening, inside.
    EXPECT_NEAR(at("takistus").x, 4.89f, 1e-4f);
}

// Under a bed the rules hold the player's body at the bed's point; the eye then lies in no
// mesh of the house (the near plane clear of every surface) with the bed's frame over it, and
// comes back to its standing height when the player is out.

TEST_F(HouseLevel, UnderEachBedTheEyeLooksOutFromBeneathTheFrame) {
    struct Case {
        float bed;
        Vec3 held;  // where the rules hold the body
        float floor;
    };
    const float standing = find("MainCamera")->local_position().y;
    for (const Case& c : {Case{1, {10.8f, 5.2f, -17.9f}, main_floor}, Case{2, {8.043f, 7.75f, -22.061f}, upper_floor},
                          Case{3, {8.043f, 7.75f, -18.81f}, upper_floor}}) {
        SCOPED_TRACE(c.bed);
        game::shared::ontrigger.kasvoodiall = c.bed;
        frames(2);
        ASSERT_LT(glm::length(at("Player") - c.held), 1e-3f);
        const Vec3 eye = at("MainCamera");
        EXPECT_GT(eye.y, c.floor + 0.1f);
        float over = 1e9f;  // the lowest underside of a mesh straight above the eye
        for (const auto& o : scene->objects()) {
            const auto* mesh = o->get_component<engine::MeshRenderer>();
            if (!mesh || !o->is_active()) continue;
            const Vec3 local = o->inverse_transform_point(eye);   // the unit shape spans -0.5..0.5
            const Vec3 margin = 0.05f / glm::max(o->lossy_scale(), Vec3(1e-4f));
            const bool clear = glm::any(glm::greaterThan(glm::abs(local), Vec3(0.5f) + margin));
            EXPECT_TRUE(clear) << "the eye is inside " << o->path();
            if (std::abs(local.x) < 0.5f && std::abs(local.z) < 0.5f && local.y < -0.5f && mesh->shape ==
                engine::MeshRenderer::Shape::box)
                over = std::min(over, o->position().y - 0.5f * o->lossy_scale().y);
        }
        EXPECT_LT(over - eye.y, 0.3f) << "the bed's frame is over the eye";
    }
    game::shared::ontrigger.kasvoodiall = 0;
    frames(1);
    EXPECT_FLOAT_EQ(find("MainCamera")->local_position().y, standing);
}

// ---------------------------------------------------------------------------------------------
// Zones: the player's reach touches each zone from a point on either side of its condition.

TEST_F(HouseLevel, ZonesAreTouchedFromBothSidesOfTheirConditions) {
    struct Case {
        const char* zone;
        Vec3 point;      // a standing player
        bool condition;  // what the rule's position condition says there
    };
    const Case cases[] = {
        {"voodi1", {8.953f, 6.151f, -17.991f}, true},      // x < 12.15
        {"voodi1", {12.8f, 6.15f, -18.6f}, false},         // the living room
        {"voodi2", {10.13f, 8.661f, -21.84f}, true},       // z > -23.6 and x > 6.7
        {"voodi2", {5.7f, 8.66f, -22.3f}, false},          // the bathroom
        {"voodi3", {10.13f, 8.661f, -19.02f}, true},       // z > -23.6
        {"roosteskast", {17.74f, 3.614f, -23.63f}, true},  // z < -21.3
        {"roosteskast", {16.8f, 3.6f, -20.5f}, false},     // the stair room
        {"nupp", {22.85f, 6.15f, -20.3f}, true},           // z > -21.2
        {"nupp", {22.85f, 6.15f, -21.8f}, false},          // the kitchen
        {"mikro", {24.9f, 6.15f, -23.8f}, true},          {"koogikapp2", {24.8f, 6.15f, -23.2f}, true},
        {"valisuks", {5.7f, 6.15f, -15.0f}, true},        {"takistus", {5.7f, 6.15f, -15.0f}, true},
    };
    auto condition = [](const std::string& zone, Vec3 p) {
        if (zone == "voodi1") return p.x < 12.15f;
        if (zone == "voodi2") return p.z > -23.6f && p.x > 6.7f;
        if (zone == "voodi3") return p.z > -23.6f;
        if (zone == "roosteskast") return p.z < -21.3f;
        if (zone == "nupp") return p.z > -21.2f;
        return true;
    };
    auto& log = object("kaed").add_component<TouchLog>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " from " + std::to_string(c.point.x) + " " + std::to_string(c.point.z));
        put("Player", c.point);
        frames(3);
        log.entered.clear();
        frames(3);
        EXPECT_TRUE(log.entered.count(c.zone));
        EXPECT_EQ(condition(c.zone, at("Player")), c.condition);
    }
    // Far from everything (the middle of the living room), none of them.
    put("Player", {16.0f, 6.15f, -21.6f});
    frames(3);
    log.entered.clear();
    frames(3);
    for (const char* zone : {"voodi1", "voodi2", "voodi3", "roosteskast", "nupp", "mikro", "koogikapp2", "valisuks"})
        EXPECT_FALSE(log.entered.count(zone)) << zone;
}

TEST_F(HouseLevel, TheBearNoticesThePlayerOnItsFloorAndItsSnoutFindsTheBasementTrigger) {
    auto& heard = object("karu").add_component<TouchLog>();
    auto* agent = find("karu")->get_component<engine::NavAgent>();
    ASSERT_TRUE(agent->warp({20.0f, basement_floor + 1.5f, -17.5f}));
    put("Player", {17.5f, 3.6f, -17.5f});  // 2.5 m ahead (the bear faces -x), same floor
    frames(5);
    EXPECT_TRUE(heard.entered.count("Player"));
    heard.entered.clear();
    put("Player", {20.0f, 6.15f, -17.5f});  // right above it
    frames(5);
    EXPECT_FALSE(heard.entered.count("Player"));

    auto& trigger = object("keldrikood").add_component<TouchLog>();
    ASSERT_TRUE(agent->set_destination({20.0f, basement_floor, -23.0f}));  // into the boiler room
    seconds(10.0);
    EXPECT_TRUE(trigger.entered.count("Sphere.006"));
}

// ---------------------------------------------------------------------------------------------
// Navigation: the mesh joins the basement, the main floor and the upper floor, and the bear
// walks a patrol leg with its pivot 1.5 over the floor, coming within 1 of the waypoint.

TEST_F(HouseLevel, TheMeshJoinsTheThreeLevels) {
    for (auto [from, to] : {std::pair{"kelder", "uleminekorrus"},
                            {"uleminekorrus", "kook"},
                            {"kook", "kelder"},
                            {"Player", "kelder"},
                            {"karu", "uleminekorrus"}}) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        std::vector<Vec3> path;
        ASSERT_TRUE(nav->find_path(at(from), at(to), path));
        EXPECT_LT(std::hypot(path.back().x - at(to).x, path.back().z - at(to).z), 0.1f);
    }
    auto* agent = find("karu")->get_component<engine::NavAgent>();
    ASSERT_TRUE(agent->set_destination(at("uleminekorrus")));
    float nearest = 1e9f;
    for (int f = 0; f < 60 * 40 && nearest >= 1.0f; ++f) {
        frames(1);
        nearest = std::min(nearest, glm::length(at("karu") - at("uleminekorrus")));
    }
    EXPECT_LT(nearest, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The house with every script wired loads (each field and reference checked by the loader) and
// runs: the context buttons start hidden and the bear sets off on its patrol.

TEST_F(HouseLevel, WithItsScriptsTheHouseLoadsAndRuns) {
    std::string error;
    ASSERT_TRUE(engine.open_screen_now("mang", &error)) << error;
    seconds(2.0);
    EXPECT_TRUE(engine.fatal_error().empty()) << engine.fatal_error();
    for (const char* hidden : {"haameractive", "asimaha", "voodialla", "lukkmaha"})
        EXPECT_FALSE(engine.scene()->find(hidden)->is_active()) << hidden;
    // The bear is on its way to the upper floor or the basement.
    auto* agent = engine.scene()->find("karu")->get_component<engine::NavAgent>();
    EXPECT_TRUE(agent->has_path());
    EXPECT_GT(glm::length(agent->velocity()), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Map: the drawing is written.

TEST_F(HouseLevel, MapIsWritten) {
    std::string path = test::temp_file("house_map_test.png");
    std::string error;
    ASSERT_EQ(tools::render_house_map(engine, path, &error), 0) << error;
    std::ifstream png(path, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::remove(path.c_str());
}

}  // namespace
