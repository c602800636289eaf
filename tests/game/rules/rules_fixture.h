/*
 * Builds a small scene as JSON text and gives the tests the means to act on it and read it back. A
 * test sets shared state and stored preferences first, then opens a scene with the groups it
 * needs, because the creation step already reads them. After that it sends zone events straight to
 * the rules or lets physics deliver them, taps buttons through the real input queue, and advances
 * time in frames of 1/60 s. The same object names link the scene text, the wiring of the rules
 * component and the lookup helpers, so a rename has to be made in all of them.
 */
#pragma once
// Fixture scenes for the rules of a night: the player's rig with the rules object and every
// context button, plus the groups of objects a test needs (the bear, the items, the outer
// door, the fixtures of the house). The ontrigger component is wired to exactly the objects
// of the chosen groups.
//
// The rig: "Player" (a body without gravity, a capsule, PlayerMoveController) with its camera
// "MainCamera", under which sit the rules object "rules" (ontrigger, the heartbeat, a sprite,
// a sensing sphere) and the three hand anchors; carried items hang under the camera. The
// bear's stand-in for its chase script sits on an inactive child, so that whatever script is
// registered under that name never runs here.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/player/ontrigger.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"

namespace rules_test {

using engine::Vec3;
namespace shared = game::shared;

// One bit per group, so that sets combine with | and are tested with &; a new group needs the next
// free power of two and a place in all. The enum is unscoped so that its values convert to the
// unsigned field without a cast.
enum Group : unsigned {
    bear = 1,
    items = 2,
    door = 4,
    house = 8,
    all = bear | items | door | house,
};

// Every field has a default, so a test names only what it changes, as in {.groups = bear}. With no
// groups the scene holds just the player's rig and the canvas.
struct SceneOptions {
    unsigned groups = 0;
    Vec3 player{0.0f, 1.0f, 0.0f};
    // About 42 m from the default player position (30 along x and 30 along z), so the bear starts
    // well away from it.
    Vec3 bear_at{30.0f, 1.0f, 30.0f};
    // Pasted as it stands into the NavAgent entry after a comma: it must be one or more key-value
    // pairs, without braces or a trailing comma.
    std::string agent = R"("speed": 9, "acceleration": 9, "angular_speed": 99)";
    bool mask_active = true;
};

// The context buttons, each at its own place on the canvas.
inline constexpr const char* buttons[] = {
    "haameractive", "asimaha",        "lukkmaha",     "haamrigatoo", "tuledkustu",
    "voodialla",    "voodialtvalja",  "roosteskastopen", "kastistvalja", "mikrolahti",
    "koogikapplahti", "kappi",        "kapistvalja",  "roostesuk3openas",
};

// The fixture's own ambient colour, neither the grey nor the black the rules set.
inline const Vec3 scene_ambient{0.1f, 0.2f, 0.3f};

// std::to_string writes six decimals, so 6.71 becomes 6.710000 and anything much below a millionth
// becomes zero.
inline std::string vec(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// Collects two strings side by side: the objects, and the fields that wire the rules to them. Each
// entry in objects ends with a comma, because the canvas follows as the last element; each
// addition to fields starts with one, because the string already has content. Breaking either
// habit makes the JSON invalid.
inline std::string scene_text(const SceneOptions& o) {
    std::string objects;
    std::string fields = R"("pohimangija": "Player", "pohimangijabody": "Player", "maincamera": "MainCamera",
        "maincamerabody": "Player", "joystick": "joystick", "mask": "mask")";
    // A button's field and its object share one name, so a new entry in buttons is created and
    // wired without further edits, provided the rules component has a field of that name.
    for (const char* b : buttons) fields += std::string(", \"") + b + "\": \"" + b + "\"";

    auto zone = [](const char* name, Vec3 at) {
        return std::string(R"({"name": ")") + name + R"(", "position": )" + vec(at) +
               R"(, "components": [{"type": "BoxCollider", "is_trigger": true, "size": [1, 1, 1]}]},)";
    };
    // Each source plays the house's own clip for it.
    auto sound = [](const char* name, const char* clip, const char* extra = "") {
        // The extra text lands right after the clip's closing quote, so it has to begin with its
        // own comma, as in the loop settings below.
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "AudioSource", "clip": ")" + clip +
               "\"" + extra + "}]},";
    };
    auto empty = [](const char* name, Vec3 at) {
        return std::string(R"({"name": ")") + name + R"(", "position": )" + vec(at) + "},";
    };

    if (o.groups & bear) {
        objects += R"({"name": "karu", "position": )" + vec(o.bear_at) + R"(, "components": [
            {"type": "AudioSource", "clip": "karu_sammud", "loop": true, "play_on_awake": true},
            {"type": "NavAgent", )" + o.agent + R"(},
            {"type": "BoxCollider", "size": [0.8, 1.6, 0.8]},
            {"type": "Animator", "parameters": [{"name": "loob", "type": "trigger"}],
             "states": [{"name": "konnib"}, {"name": "karuloob", "length": 1}],
             "transitions": [{"from": "any", "to": "karuloob", "conditions": [{"parameter": "loob", "mode": "if"}]}]}],
          "children": [{"name": "aju", "active": false, "components": [{"type": "enemychase"}]}]},)";
        objects += sound("bearaudiosource2", "karu_urin", R"(, "loop": true)");
        objects += sound("liigub", "karu_sammud", R"(, "loop": true)");
        for (const char* a : {"konnib", "konnib1", "uksjalg", "teinejalg"})
            objects += std::string(R"({"name": ")") + a + R"(", "components": [{"type": "Animator"}]},)";
        objects += R"({"name": "lopuslehvitab", "components": [
            {"type": "Animator", "parameters": [{"name": "seisab", "type": "bool"}]}]},)";
        // Several fields may name one object: karu, teddyagent and loob all point at "karu", which
        // carries both the agent and the animator.
        fields += R"(, "karu": "karu", "teddyagent": "karu", "bearaudiosource2": "bearaudiosource2",
            "liigub": "liigub", "konnib": "konnib", "konnib1": "konnib1", "uksjalg": "uksjalg",
            "teinejalg": "teinejalg", "loob": "karu", "lopuslehvitab": "lopuslehvitab")";
    }
    if (o.groups & items) {
        // The box is 0.1 thick and centred at -0.05, so its top is at y 0. Items centred at 0.1
        // with a height of 0.2 therefore start just resting on it.
        objects += R"({"name": "Floor", "position": [0, -0.05, 0], "components": [
            {"type": "BoxCollider", "size": [80, 0.1, 80]}]},)";
        // The items lie 6, 8 and 10 m from the default player position, out of reach of the 0.3
        // sensing sphere, so a button is offered only when a test sends the zone event. Their
        // rotations differ from those of the hand anchors, which lets a test see the turn on
        // pick-up.
        objects += R"({"name": "voti", "position": [-6, 0.1, 0], "rotation": [0, 30, 0], "components": [
            {"type": "Rigidbody", "mass": 0.1}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}]},)";
        // The light is left on and active here, so a test that finds it off at the start knows
        // that the rules switched it off.
        objects += R"({"name": "taskulamp", "position": [-8, 0.1, 0], "rotation": [90, 0, 0], "components": [
            {"type": "Rigidbody", "mass": 0.3}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}],
          "children": [{"name": "taskulambilight", "components": [{"type": "Light", "light_type": "spot"}]}]},)";
        // The second collider sits on a child object, so a pick-up or drop has to switch both
        // colliders, while the only body is on the parent.
        objects += R"({"name": "haamer", "position": [-10, 0.1, 0], "rotation": [0, 45, 0], "components": [
            {"type": "Rigidbody", "mass": 0.5}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}],
          "children": [{"name": "haamer2", "position": [0, 0, 0.15], "components": [
            {"type": "BoxCollider", "size": [0.1, 0.1, 0.1]}]}]},)";
        objects += sound("asikukup", "asi_kukub");
        fields += R"(, "pohivoti": "voti", "votibody": "voti", "voticollider": "voti", "votikatte": "votikatte",
            "haamer": "haamer", "haamerbody": "haamer", "haamercollider": "haamer", "haamer2collider": "haamer2",
            "kuhuliigub": "kuhuliigub", "taskulamp": "taskulamp", "taskulambibody": "taskulamp",
            "taskulampcollider": "taskulamp", "taskulambilight": "taskulambilight", "taskukatte": "taskukatte",
            "asikukup": "asikukup")";
    }
    if (o.groups & door) {
        // The zones lie 40 m below the player, where physics cannot make them touch the sensing
        // sphere; a test calls the event helpers or moves a zone up to the player.
        objects += zone("valisuks", {0, -40, 0});
        objects += zone("takistus", {2, -40, 0});
        // Kinematic from the start, so the stick stays in place until the rules let it go.
        objects += R"({"name": "pulkise", "position": [4.89, 5.751, -15.09], "components": [
            {"type": "Rigidbody", "is_kinematic": true},
            {"type": "BoxCollider", "size": [0.1, 0.1, 1]}]},)";
        objects += empty("pogenemisuks", {5, 1, -16});
        objects += empty("pogenemisukskeerleb", {4, 1, -16});
        objects += empty("kuhuvaatab", {5.7f, 1, -10});
        objects += R"({"name": "valgusnupp", "tag": "nupp"},)";
        objects += sound("ukslahtilukk", "lukk_lahti");
        objects += sound("haamerkopsib", "haamer_kops");
        fields += R"(, "pulkise": "pulkise", "pulk": "pulkise", "pogenemisuks": "pogenemisuks",
            "pogenemisukskeerleb": "pogenemisukskeerleb", "kuhuvaatab": "kuhuvaatab",
            "ukslahtilukk": "ukslahtilukk", "haamerkopsib": "haamerkopsib")";
    }
    if (o.groups & house) {
        objects += empty("laser1", {0, 3.5f, 20});
        objects += empty("laserkaks", {0, 6, 20});
        // No field is wired to this object: the rules have to find it themselves at the start, and
        // the setup test checks that they did.
        objects += R"({"name": "kood", "tag": "kood"},)";
        objects += empty("koogiuks", {21, 1, 20});
        objects += empty("koogiukskeerleb", {20, 1, 20});
        objects += empty("mirkokaas", {20, 1, 24});
        objects += empty("mikrokeerleb", {20, 1, 23});
        const char* zones[] = {"nupp", "voodi1", "voodi2", "voodi3", "koogikapp2", "mikro", "roosteskast"};
        float x = -40;
        // x is raised before it is used, so the first zone is at -37 and the seventh at -19. Boxes
        // 1 m wide at steps of 3 m never overlap.
        for (const char* z : zones) objects += zone(z, {x += 3, -40, 0});
        objects += sound("surebs", "surm");
        // Muted means that the upper laser is not burning; unmuted, it would keep bed 1 from being
        // offered.
        objects += sound("laser2korbeb", "laser_korb", R"(, "mute": true)");
        fields += R"(, "koogiuks": "koogiuks", "koogiukskeerleb": "koogiukskeerleb", "mirkokaas": "mirkokaas",
            "mikrokeerleb": "mikrokeerleb", "laser1": "laser1", "laserkaks": "laserkaks", "surebs": "surebs",
            "laser2korbeb": "laser2korbeb")";
    }

    // The mask covers the whole canvas, so it must not be a raycast target: otherwise it could
    // take the hits that press() expects on a button.
    std::string canvas = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "mask", "active": )" + std::string(o.mask_active ? "true" : "false") + R"(, "components": [
          {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
          {"type": "Image", "raycast_target": false}]},
        {"name": "joystick", "components": [
          {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "position": [200, -200], "size": [200, 200]},
          {"type": "Joystick"}]})";
    int i = 0;
    for (const char* b : buttons) {
        // Seven buttons to a row, with 50 units between neighbours both ways. Index 9 (mikrolahti)
        // falls in column 2 of row 1: x = 100 + 2 * 250 = 600, y = 100 + 200 = 300. Overlapping
        // buttons would fail the covered check in press().
        float x = 100.0f + static_cast<float>(i % 7) * 250.0f, y = 100.0f + static_cast<float>(i / 7) * 200.0f;
        canvas += std::string(R"(, {"name": ")") + b + R"(", "components": [
          {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "position": [)" +
                  std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [200, 150]},
          {"type": "Image"}, {"type": "Button"}]})";
        ++i;
    }
    canvas += "]}";

    // The rules object has no position of its own, so it sits at the camera, 0.7 above the
    // player's centre, and its sphere senses zones there. The three anchors are its siblings under
    // the camera, the same parent that a carried item gets.
    return R"({"settings": {"ambient": )" + vec(scene_ambient) + R"(}, "objects": [
      {"name": "Player", "position": )" + vec(o.player) + R"(, "components": [
        {"type": "Rigidbody", "mass": 70, "use_gravity": false, "freeze_rotation": true},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
        {"type": "PlayerMoveController", "leftController": "joystick"}],
       "children": [{"name": "MainCamera", "position": [0, 0.7, 0], "components": [{"type": "Camera"}], "children": [
         {"name": "rules", "components": [
           {"type": "ontrigger", )" + fields + R"(},
           {"type": "AudioSource", "clip": "sudamelook"},
           {"type": "SpriteRenderer"},
           {"type": "SphereCollider", "is_trigger": true, "radius": 0.3}]},
         {"name": "votikatte", "position": [0.3, -0.3, 0.9], "rotation": [10, 20, 30]},
         {"name": "taskukatte", "position": [0.3, -0.2, 1.0], "rotation": [0, -15, 0]},
         {"name": "kuhuliigub", "position": [0.35, -0.35, 0.9], "rotation": [-20, 0, 60]}]}]},
      )" + objects + canvas + R"(
    ]})";
}

// Shared state is global and outlives the scene, so it is reset both before and after each test,
// leaving nothing for the next one. open() does not reset it: a test that opens several scenes
// must set back the values it depends on.
class Rules : public test::EngineFixture {
protected:
    Rules() {
        shared::reset_shared_state();
    }
    ~Rules() override { shared::reset_shared_state(); }

    // Creates the screen (the creation step runs) and runs its first frame (start and the
    // first pass).
    void open(const SceneOptions& o) {
        load(scene_text(o));
        frames(1);
    }

    game::ontrigger& rules() { return *object("rules").get_component<game::ontrigger>(); }
    engine::Object& player() { return object("Player"); }
    engine::Object& camera() { return object("MainCamera"); }
    bool active(const std::string& name) { return object(name).is_active(); }
    // This getter and the similar ones dereference the lookup's result directly, so the named
    // object must be in a chosen group and carry that component.
    engine::Rigidbody& body(const std::string& name) { return *object(name).get_component<engine::Rigidbody>(); }
    engine::Collider& collider(const std::string& name) { return *object(name).get_component<engine::Collider>(); }
    engine::AudioSource& sound(const std::string& name) { return *object(name).get_component<engine::AudioSource>(); }
    engine::Animator& animator(const std::string& name) { return *object(name).get_component<engine::Animator>(); }
    // Looks the script up by its registered type name, so the fixture needs no header of its
    // class. Gives null if the child has no such component or it is not a Behaviour; the bear
    // group must be open.
    engine::Behaviour* chase() {
        for (const auto& c : object("aju").components())
            if (c->type_name() == "enemychase") return dynamic_cast<engine::Behaviour*>(c.get());
        return nullptr;
    }
    engine::Component* walking() {
        for (const auto& c : player().components())
            if (c->type_name() == "PlayerMoveController") return c.get();
        return nullptr;
    }

    // A tap on the button, as a finger would: it must be shown and on top. Runs one frame.
    void press(const std::string& name) {
        engine::Object& b = object(name);
        // A failed ASSERT leaves only press(), not the calling test, which goes on without the tap
        // having been made.
        ASSERT_TRUE(b.is_active()) << name << " is not shown";
        engine::Vec2 at = engine::screen_rect(b).center();
        ASSERT_EQ(engine.ui.hit_widget(*engine.scene(), at), &b) << name << " is covered";
        // Down and up are queued at the same point for the same pointer, in that order, so the
        // single frame below sees a whole click.
        engine.input.push_pointer({engine::PointerEvent::Kind::down, 0, at});
        engine.input.push_pointer({engine::PointerEvent::Kind::up, 0, at});
        frames(1);
    }

    // The zone events as the physics step delivers them, with the zone's collider.
    void enter(const std::string& zone) { rules().on_trigger_enter(collider(zone)); }
    void stay(const std::string& zone) { rules().on_trigger_stay(collider(zone)); }
    void leave(const std::string& zone) { rules().on_trigger_exit(collider(zone)); }

    // Moves the player (its body goes with it at the next physics step).
    void put_player(Vec3 p) { player().set_position(p); }

    // Runs frames until `done` holds or `max_seconds` of game time pass; true if it held.
    template <typename F>
    bool run_until(F done, double max_seconds) {
        // The condition is checked before each frame, so one that already holds costs no game
        // time. At 60 frames a second, 2.0 s allows 120 + 1 = 121 frames; the spare one covers
        // events that fall just past the limit.
        for (int i = 0; i < static_cast<int>(max_seconds * 60.0) + 1; ++i) {
            if (done()) return true;
            frames(1);
        }
        // The last frame may be the one that fulfils the condition, so it is checked once more.
        return done();
    }
    double now() const { return engine.time.now(); }
};

// Returns an AssertionResult rather than a bool, so that a failing EXPECT_TRUE prints both points.
// A distance equal to the tolerance still passes.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    if (glm::distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// The angle between two rotations, degrees.
inline float angle_between(engine::Quat a, engine::Quat b) {
    // q and -q are the same rotation, hence the absolute value; the cap at 1 keeps rounding from
    // pushing acos outside its domain, which would give NaN. For a quarter turn the dot product is
    // 0.707, its arc cosine 45 degrees, and doubled 90. Results run from 0 to 180.
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

}  // namespace rules_test
