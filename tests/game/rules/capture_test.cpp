// The capture: the bear's reach, what it switches off, the strike, the dark and the death
// sound, the day screen about 3.45 s after the strike state begins, and the progress kept for
// the next day.

#include "rules_fixture.h"

namespace rules_test {
namespace {

// Two helpers for the capture tests: one sets the gap between bear and player, the other reads the
// strike from the animator's state, so that timings start from the animation and not from a rule
// variable.
class RulesCapture : public Rules {
protected:
    // The offset is along world x only, with y and z equal to the player's, so the gap is d
    // whether or not height counts. It is measured from where the player stands at the call;
    // moving the player afterwards changes it.
    void bear_at_distance(float d) { object("karu").set_position(player().position() + Vec3(d, 0, 0)); }
    bool striking() { return animator("karu").current_state_name() == "karuloob"; }
};

TEST_F(RulesCapture, BearReachesOnlyAPlayerWhoIsNotHidden) {
    struct Case {
        const char* what;
        float distance;
        bool peidab;
        bool caught;
    };
    // The first two rows bracket the reach: 1.7 is caught and 1.72 is not, so the limit lies
    // between them. The hidden row stands at 1.0, well inside, so that only the hiding can explain
    // a miss.
    const Case cases[] = {
        {"within reach", 1.7f, false, true},
        {"just out of reach", 1.72f, false, false},
        {"hidden", 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row ends with a catch, which leaves this shared value at 1; without the zero
        // here the second row could start as already caught.
        shared::ontrigger.kassureb = 0;
        open({.groups = all});
        shared::ontrigger.peidab = c.peidab;
        bear_at_distance(c.distance);
        frames(1);
        EXPECT_EQ(shared::ontrigger.kassureb, c.caught ? 1.0f : 0.0f);
        EXPECT_EQ(rules().jubaoli, c.caught);
    }
}

TEST_F(RulesCapture, HiddenPlayerIsCaughtOnceOutOfHiding) {
    open({.groups = all});
    shared::ontrigger.peidab = true;
    bear_at_distance(1.0f);
    // Ten passes with the bear inside its reach show that hiding prevents the catch and does not
    // merely delay it.
    frames(10);
    EXPECT_EQ(shared::ontrigger.kassureb, 0.0f);
    // Nothing but the flag changes here and the bear is not placed again, so the catch in the next
    // frame shows that the reach is tested on every pass, not only when the bear arrives.
    shared::ontrigger.peidab = false;
    frames(1);
    EXPECT_EQ(shared::ontrigger.kassureb, 1.0f);
}

// Once the bear's strike has begun, a hide pressed is refused: it would carry the player
// hidden into the next night.
TEST_F(RulesCapture, HidingIsRefusedOnceTheStrikeHasBegun) {
    struct Case {
        const char* zone;
        Vec3 stand;
        const char* button;
    };
    // A bed and the rusty box leave different marks when entered, kasvoodiall and roosteskastis,
    // so both kinds of hiding place are tried and both marks are checked each time.
    for (const Case& c : {Case{"voodi2", {9, 7.8f, -22}, "voodialla"},
                          Case{"roosteskast", {15, 3.5f, -22}, "roosteskastopen"}}) {
        SCOPED_TRACE(c.zone);
        shared::reset_shared_state();
        open({.groups = all, .player = c.stand});
        // The zone is touched before the bear is placed, so the button is already on offer when
        // the catch happens. The refusal must then come from the button's handler and not from a
        // missing button.
        stay(c.zone);
        bear_at_distance(1.5f);
        frames(1);
        ASSERT_EQ(shared::ontrigger.kassureb, 1.0f);
        ASSERT_TRUE(active(c.button)) << "still offered by the zone";
        press(c.button);
        frames(2);
        EXPECT_FALSE(shared::ontrigger.peidab);
        EXPECT_EQ(shared::ontrigger.kasvoodiall, 0.0f);
        EXPECT_EQ(rules().roosteskastis, 0);
        // Hiding makes this body kinematic, so a body still loose shows that no part of the hiding
        // was carried out.
        EXPECT_FALSE(body("Player").is_kinematic());
    }
}

TEST_F(RulesCapture, CaptureStillsTheBearAndThePlayer) {
    // Height 3.5 lies inside the first laser's floor band, so laser1 is showing before the capture
    // and its disappearance can be seen.
    open({.groups = all, .player = {0, 3.5f, 0}});
    stay("taskulamp");
    press("haameractive");
    ASSERT_TRUE(active("taskulambilight"));
    ASSERT_TRUE(active("asimaha"));
    ASSERT_TRUE(active("laser1"));
    // Shown by hand, so that finding it hidden below is known to be the capture's work and not a
    // result of the pick-up.
    object("haameractive").set_active(true);
    engine::Quat camera_before = camera().rotation();
    bear_at_distance(1.5f);
    frames(1);
    // The frame of the reach: detection, then (next pass) the capture's every-frame steps.
    EXPECT_EQ(shared::ontrigger.kassureb, 1.0f);
    EXPECT_FALSE(sound("liigub").enabled());
    EXPECT_FALSE(active("laser1"));
    EXPECT_FALSE(active("taskulambilight"));
    EXPECT_EQ(engine.scene()->settings.ambient, scene_ambient) << "with the lights on the colour stays";
    // Taken after the frame of the reach, so the difference measured below is the push of a single
    // frame.
    Vec3 before = player().position();
    frames(1);
    EXPECT_FALSE(active("haameractive"));
    EXPECT_FALSE(active("asimaha"));
    EXPECT_FALSE(sound("karu").enabled());
    EXPECT_FALSE(sound("bearaudiosource2").enabled());
    EXPECT_FALSE(object("rules").get_component<engine::SpriteRenderer>()->enabled());
    EXPECT_FALSE(animator("konnib").enabled());
    EXPECT_FALSE(animator("konnib1").enabled());
    EXPECT_FALSE(object("karu").get_component<engine::NavAgent>()->enabled());
    EXPECT_FALSE(chase()->enabled());
    EXPECT_FALSE(walking()->enabled());
    EXPECT_FALSE(active("joystick"));
    Vec3 to_camera = glm::normalize(camera().position() - object("karu").position());
    EXPECT_GT(glm::dot(object("karu").forward(), to_camera), 0.999f) << "the bear faces the camera";
    EXPECT_GT(angle_between(camera_before, camera().rotation()), 0.1f) << "the camera turns to the bear";
    // The push is 0.2 units a second, which at 60 frames a second is about 0.0033 units in this
    // one frame.
    Vec3 push = object("rules").forward() * (0.2f / 60.0f);
    EXPECT_TRUE(near(player().position() - before, push, 1e-4f)) << "pushed along the rules object's forward";
    // The pass normally shows this button while something is carried, so more passes are run to
    // see that the capture keeps it from coming back.
    frames(3);
    EXPECT_FALSE(active("asimaha")) << "the carried item's drop button stays hidden";
}

// The strike state comes with the first strike trigger; 0.7 s into the death sequence the
// screen goes black with the death sound, 2.75 s later the day screen follows. The day screen
// raises the counter when it asks for the next night.
TEST_F(RulesCapture, DayScreenFollowsAbout345SecondsAfterTheStrikeBegins) {
    struct Case {
        bool lights_out;
        Vec3 first_colour;
    };
    for (const Case& c : {Case{false, scene_ambient}, Case{true, Vec3(0.5f)}}) {
        SCOPED_TRACE(c.lights_out ? "lights out" : "lights on");
        shared::ontrigger.kassureb = 0;
        // Each case must set the counter again, because the one before it ends with 4.
        shared::ontrigger.mitmespaev = 3;
        open({.groups = all});
        rules().tuledpolevads = !c.lights_out;
        bear_at_distance(1.0f);
        ASSERT_TRUE(run_until([&] { return striking(); }, 1.0));
        // The times below are all measured from this moment, the first frame seen in the strike
        // state, and not from the catch itself.
        const double strike = now();
        EXPECT_EQ(engine.scene()->settings.ambient, c.first_colour);
        EXPECT_FALSE(sound("surebs").is_playing());
        ASSERT_TRUE(run_until([&] { return sound("surebs").is_playing(); }, 1.0));
        // The tolerance is two and a half frames, about 0.04 s, since an event can only be noticed
        // at the end of a frame.
        EXPECT_NEAR(now() - strike, 0.7, 2.5 / 60.0);
        EXPECT_EQ(engine.scene()->settings.ambient, Vec3(0.0f));
        EXPECT_EQ(shared::ontrigger.kassureb, 1.0f);
        ASSERT_TRUE(run_until([&] { return engine.screen() == "surnud"; }, 3.5));
        EXPECT_NEAR(now() - strike, 3.45, 2.5 / 60.0);
        EXPECT_EQ(shared::ontrigger.kassureb, 0.0f);
        EXPECT_EQ(shared::ontrigger.mitmespaev, 3.0f);
        ASSERT_TRUE(run_until([&] { return shared::ontrigger.mitmespaev == 4.0f; }, 5.5));
        EXPECT_NEAR(now() - strike, 3.45 + 5.0, 2.5 / 60.0) << "raised on the day screen, as it asks for the night";
    }
}

TEST_F(RulesCapture, ProgressOfTheGameIsKeptForTheNextDay) {
    shared::ontrigger.mitmespaev = 3;
    shared::ontrigger.kaspulkees = false;
    shared::ontrigger.lukkonpeal = false;
    // A stored 1 marks the stick as knocked out, the same value that the hammer's blow writes.
    engine.prefs.set_int("kaspulkees", 1);
    open({.groups = all});
    bear_at_distance(1.0f);
    ASSERT_TRUE(run_until([&] { return engine.screen() == "surnud"; }, 5.0));
    EXPECT_FALSE(shared::ontrigger.kaspulkees);
    EXPECT_FALSE(shared::ontrigger.lukkonpeal);
    EXPECT_EQ(engine.prefs.get_int("kaspulkees", 0), 1);

    shared::ontrigger.mitmespaev = 4;          // the next night of the same game
    open({.groups = all});
    frames(2);
    EXPECT_FALSE(shared::ontrigger.kaspulkees);
    EXPECT_FALSE(shared::ontrigger.lukkonpeal);
    // The new scene has a new stick, so a loose body here means the kept progress was applied to
    // it.
    EXPECT_FALSE(body("pulkise").is_kinematic());
    EXPECT_FALSE(rules().jubaoli) << "a new night starts with no capture";
}

}  // namespace
}  // namespace rules_test
