// Trigger zones: which button each zone offers, under which conditions (strict comparisons on
// the player's position), what leaving it takes away, and the zone events reaching the rules
// through the physics world.

#include <functional>

#include "rules_fixture.h"

namespace rules_test {
namespace {

class RulesZones : public Rules {
protected:
    // Every button hidden and the state a zone reads set back, without running a frame (the
    // pass would act on the state: hold the player under a bed, hide buttons).
    void fresh() {
        for (const char* b : buttons) object(b).set_active(false);
        game::ontrigger& r = rules();
        r.asikatte = 0;
        r.kumbvoodi = 0;
        r.kookonkeerelnud = 0;
        r.mikronuppactive = 0;
        shared::ontrigger.onkaes = false;
        shared::ontrigger.kasvoodiall = 0;
        sound("laser2korbeb").set_mute(true);
    }
};

TEST_F(RulesZones, TouchOffersTheZonesButtonUnderItsConditions) {
    open({.groups = all});
    struct Case {
        const char* what;
        const char* zone;
        Vec3 player;
        std::function<void()> before;
        const char* button;            // the one button shown after the touch, or null
        float asikatte, kumbvoodi;
    };
    auto offered = [this](float item) { return [this, item] { rules().asikatte = item; }; };
    auto carrying_flashlight = [this] {
        rules().asikatte = 2;
        shared::ontrigger.onkaes = true;
    };
    auto under_bed = [] { shared::ontrigger.kasvoodiall = 2; };
    auto nothing = [] {};
    const Case cases[] = {
        {"key", "voti", {0, 1, 0}, nothing, "haameractive", 1, 0},
        {"flashlight", "taskulamp", {0, 1, 0}, nothing, "haameractive", 2, 0},
        {"hammer", "haamer", {0, 1, 0}, nothing, "haameractive", 3, 0},
        {"key while carrying the flashlight", "voti", {0, 1, 0}, carrying_flashlight, nullptr, 2, 0},
        {"door, key last offered", "valisuks", {0, 1, 0}, offered(1), "lukkmaha", 1, 0},
        {"door, hammer last offered", "valisuks", {0, 1, 0}, offered(3), nullptr, 3, 0},
        {"obstacle, hammer", "takistus", {0, 1, 0}, offered(3), "haamrigatoo", 3, 0},
        {"obstacle, key", "takistus", {0, 1, 0}, offered(1), nullptr, 1, 0},
        {"switch, z -21.19", "nupp", {0, 1, -21.19f}, nothing, "tuledkustu", 0, 0},
        {"switch, z -21.2", "nupp", {0, 1, -21.2f}, nothing, nullptr, 0, 0},
        {"bed 3", "voodi3", {0, 1, -23.59f}, nothing, "voodialla", 0, 3},
        {"bed 3, z -23.6", "voodi3", {0, 1, -23.6f}, nothing, nullptr, 0, 0},
        {"bed 3 under a bed", "voodi3", {0, 1, -20}, under_bed, nullptr, 0, 0},
        {"bed 2", "voodi2", {6.71f, 1, -23.59f}, nothing, "voodialla", 0, 2},
        {"bed 2, x 6.7", "voodi2", {6.7f, 1, -20}, nothing, nullptr, 0, 0},
        {"bed 2, z -23.6", "voodi2", {8, 1, -23.6f}, nothing, nullptr, 0, 0},
        {"bed 1", "voodi1", {12.14f, 1, -18}, nothing, "voodialla", 0, 1},
        {"bed 1, x 12.15", "voodi1", {12.15f, 1, -18}, nothing, nullptr, 0, 0},
        {"bed 1 while the upper laser burns", "voodi1", {10, 1, -18},
         [this] { sound("laser2korbeb").set_mute(false); }, nullptr, 0, 0},
        {"bed 1 under a bed", "voodi1", {10, 1, -18}, under_bed, nullptr, 0, 0},
        {"cabinet", "koogikapp2", {0, 1, 0}, nothing, "koogikapplahti", 0, 0},
        {"cabinet opened", "koogikapp2", {0, 1, 0}, [this] { rules().kookonkeerelnud = 1; }, nullptr, 0, 0},
        {"microwave", "mikro", {0, 1, 0}, nothing, "mikrolahti", 0, 0},
        {"microwave opened", "mikro", {0, 1, 0}, [this] { rules().mikronuppactive = 1; }, nullptr, 0, 0},
        {"rusty box, z -21.31", "roosteskast", {0, 1, -21.31f}, nothing, "roosteskastopen", 0, 0},
        {"rusty box, z -21.3", "roosteskast", {0, 1, -21.3f}, nothing, nullptr, 0, 0},
        {"any other name", "Player", {0, 1, 0}, nothing, nullptr, 0, 0},
    };
    for (bool begins : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (begins ? ", touch begins" : ", touch continues"));
            fresh();
            c.before();
            put_player(c.player);
            if (begins)
                enter(c.zone);
            else
                stay(c.zone);
            for (const char* b : buttons) EXPECT_EQ(active(b), c.button && std::string(b) == c.button) << b;
            EXPECT_EQ(rules().asikatte, c.asikatte);
            EXPECT_EQ(rules().kumbvoodi, c.kumbvoodi);
        }
    }
}

TEST_F(RulesZones, LeavingAZoneTakesItsButtonAway) {
    open({.groups = all});
    struct Case {
        const char* zone;
        const char* button;
        bool under_bed;
        bool stays;
    };
    const Case cases[] = {
        {"voti", "haameractive", false, false},     {"taskulamp", "haameractive", false, false},
        {"haamer", "haameractive", false, false},   {"takistus", "haamrigatoo", false, false},
        {"nupp", "tuledkustu", false, false},       {"voodi1", "voodialla", false, false},
        {"voodi2", "voodialla", false, false},      {"voodi3", "voodialla", false, false},
        {"voodi2", "voodialla", true, true},        {"koogikapp2", "koogikapplahti", false, false},
        {"mikro", "mikrolahti", false, false},      {"roosteskast", "roosteskastopen", false, false},
        {"valisuks", "lukkmaha", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + (c.under_bed ? " under a bed" : ""));
        fresh();
        rules().asikatte = 1;
        object(c.button).set_active(true);
        if (c.under_bed) shared::ontrigger.kasvoodiall = 2;
        leave(c.zone);
        EXPECT_EQ(active(c.button), c.stays);
        EXPECT_EQ(rules().asikatte, 1.0f) << "leaving never forgets the last item offered";
    }
}

TEST_F(RulesZones, ButtonHiddenByItsClickComesBackWhileTheTouchGoesOn) {
    open({.groups = all});
    fresh();
    stay("nupp");
    press("tuledkustu");
    EXPECT_FALSE(active("tuledkustu"));
    stay("nupp");
    EXPECT_TRUE(active("tuledkustu")) << "its condition still holds";

    // Once the thing is done, the zone's own rule stops offering it.
    stay("voti");
    press("haameractive");
    stay("voti");
    EXPECT_FALSE(active("haameractive")) << "carried: the key's zone offers nothing";
}

// In a frame the click comes first, then the physics step with the zones' touch-continues,
// then the per-frame pass: what a press has done must show by the physics step, or the zone
// offers the button it hid again. An opened door is never offered again and turns once.
TEST_F(RulesZones, AnOpenedDoorIsNotOfferedAgainAndTurnsOnce) {
    struct Case {
        const char* zone;
        const char* button;
        const char* door;
        float degrees;  // 50 a second, for 1.7 s and 1.8 s
    };
    for (const Case& c : {Case{"koogikapp2", "koogikapplahti", "koogiuks", 85.0f},
                          Case{"mikro", "mikrolahti", "mirkokaas", 90.0f}}) {
        SCOPED_TRACE(c.zone);
        open({.groups = all});
        object(c.zone).set_position(object("rules").position());
        frames(3);
        ASSERT_TRUE(active(c.button));
        const engine::Quat closed = object(c.door).rotation();
        press(c.button);
        for (int frame = 1; frame <= 4 * 60; ++frame) {
            ASSERT_FALSE(active(c.button)) << "offered again " << frame << " frames after the press";
            frames(1);
        }
        EXPECT_NEAR(angle_between(closed, object(c.door).rotation()), c.degrees, 1.0f);
    }
}

// The events come from the physics step: the sensing sphere of the rules object, a child of
// the player's body, meets the zones.
TEST_F(RulesZones, ZoneEventsArriveFromThePhysicsWorld) {
    open({.groups = all});
    Vec3 sphere = object("rules").position();
    object("nupp").set_position(sphere);
    frames(3);
    EXPECT_TRUE(active("tuledkustu"));
    object("tuledkustu").set_active(false);
    frames(3);
    EXPECT_TRUE(active("tuledkustu")) << "touch continues every physics step";
    object("nupp").set_position({-40, -40, 0});
    frames(3);
    EXPECT_FALSE(active("tuledkustu"));

    object("roosteskast").set_position(sphere);
    frames(3);
    EXPECT_FALSE(active("roosteskastopen")) << "the player stands at z 0, not beyond -21.3";
}

}  // namespace
}  // namespace rules_test
