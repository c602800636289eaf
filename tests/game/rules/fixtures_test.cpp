// The house's fixtures: the rusty box and the beds (their three point sets), the padlock (the
// key need only be the last item offered), the stick, the light switch.

#include "rules_fixture.h"

namespace rules_test {
namespace {

TEST_F(Rules, RustyBoxHidesThePlayerUntilTheyGetOut) {
    open({.groups = all, .player = {15, 3.5f, -22}});
    put_player({15, 3.5f, -22});
    stay("roosteskast");
    press("roosteskastopen");
    EXPECT_TRUE(shared::ontrigger.peidab);
    EXPECT_EQ(rules().roosteskastis, 1);
    EXPECT_TRUE(active("kastistvalja"));
    EXPECT_FALSE(active("roosteskastopen"));
    EXPECT_TRUE(near(player().position(), {15.7f, 3.206f, -23.63f}, 1e-4f));

    // Turned to 30 degrees first, so that the 90 checked below has to come from getting out.
    camera().set_rotation(engine::from_yaw_degrees(30));
    press("kastistvalja");
    EXPECT_FALSE(shared::ontrigger.peidab);
    EXPECT_EQ(rules().roosteskastis, 0);
    EXPECT_FALSE(active("kastistvalja"));
    EXPECT_FALSE(body("Player").is_kinematic());
    EXPECT_TRUE(near(player().position(), {17.74f, 3.614f, -23.63f}, 1e-4f));
    EXPECT_LT(angle_between(player().rotation(), engine::from_yaw_degrees(90)), 0.01f);
    EXPECT_LT(angle_between(camera().rotation(), engine::from_euler_degrees({4, 90, 0})), 0.01f)
        << "tipped 4 degrees down, facing the way the player faces";
    // The pass puts the player back into the box for as long as roosteskastis is 1. These frames
    // would show a jump back if getting out had not cleared it.
    frames(5);
    EXPECT_TRUE(near(player().position(), {17.74f, 3.614f, -23.63f}, 1e-3f)) << "no longer held in the box";
}

TEST_F(Rules, BedsHideThePlayerAtTheirOwnPoints) {
    struct Case {
        float bed;
        const char* zone;
        Vec3 stand;                    // where the player touches the zone
        Vec3 hiding, held, way_out;
        bool turned;                   // bed 1 turns the player to (0, 0, 0)
    };
    // Hiding and held are separate points because the handler places the player first and the pass
    // then takes over. For bed 3 they differ only in z, -19.02 against -18.81; for bed 2 they are
    // the same.
    const Case cases[] = {
        {1, "voodi1", {11, 5.5f, -18}, {10.707f, 5.052f, -18.032f}, {10.8f, 5.2f, -17.9f}, {8.953f, 6.151f, -17.991f}, true},
        {2, "voodi2", {9, 7.8f, -22}, {8.043f, 7.75f, -22.061f}, {8.043f, 7.75f, -22.061f}, {10.13f, 8.661f, -21.84f}, false},
        {3, "voodi3", {9, 7.8f, -19}, {8.043f, 7.75f, -19.02f}, {8.043f, 7.75f, -18.81f}, {10.13f, 8.661f, -19.02f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        open({.groups = all});
        put_player(c.stand);
        // At 45 degrees the two outcomes can be told apart: bed 1 turns the player to 0, the other
        // beds leave the 45.
        player().set_rotation(engine::from_yaw_degrees(45));
        stay(c.zone);
        EXPECT_EQ(rules().kumbvoodi, c.bed);
        // The click lands in the frame's input step, the pass follows in the same frame: look
        // at the handler's placement by calling it directly first.
        rules().voodiallas();
        EXPECT_TRUE(near(player().position(), c.hiding, 1e-4f));
        EXPECT_LT(angle_between(player().rotation(), engine::from_yaw_degrees(c.turned ? 0.0f : 45.0f)), 0.01f);
        EXPECT_TRUE(shared::ontrigger.peidab);
        EXPECT_EQ(shared::ontrigger.kasvoodiall, c.bed);
        EXPECT_TRUE(body("Player").is_kinematic()) << "the camera's body is held still";
        EXPECT_FALSE(active("voodialla"));
        frames(1);
        EXPECT_TRUE(near(player().position(), c.held, 1e-4f)) << "from the next pass on the held point applies";
        EXPECT_TRUE(active("voodialtvalja"));
        // The player is still inside the bed's zone while hiding, so the zone keeps being touched
        // and must not offer the bed again.
        stay(c.zone);
        EXPECT_FALSE(active("voodialla")) << "no bed is offered under a bed";

        // Cleared so that the log checks below see only what coming out writes.
        engine.log.clear();
        press("voodialtvalja");
        EXPECT_TRUE(engine.log.contains("LOLSS"));
        // This relies on contains() comparing whole lines: for beds 2 and 3 the log holds LOLSS,
        // which begins with LOL, and the answer must still be no.
        EXPECT_EQ(engine.log.contains("LOL"), c.bed == 1);
        EXPECT_FALSE(shared::ontrigger.peidab);
        EXPECT_EQ(shared::ontrigger.kasvoodiall, 0.0f);
        EXPECT_EQ(rules().kumbvoodi, 0.0f) << "the next zone touched decides the next bed";
        EXPECT_FALSE(body("Player").is_kinematic());
        EXPECT_FALSE(active("voodialtvalja"));
        EXPECT_TRUE(near(player().position(), c.way_out, 1e-4f));
    }
}

TEST_F(Rules, HidingOrComingOutWithNoBedOfferedDoesNothing) {
    open({.groups = all});
    Vec3 at = player().position();
    rules().voodiallas();
    EXPECT_FALSE(shared::ontrigger.peidab);
    EXPECT_EQ(shared::ontrigger.kasvoodiall, 0.0f);
    EXPECT_TRUE(near(player().position(), at));
    // Hidden but with no bed number set, a state that the bed's handler alone does not produce.
    // Coming out then writes its log line and changes nothing else.
    shared::ontrigger.peidab = true;
    engine.log.clear();
    rules().voodiall();
    EXPECT_EQ(engine.log.lines(), std::vector<std::string>{"LOLSS"});
    EXPECT_TRUE(shared::ontrigger.peidab);
}

// The key need only be the last item offered: touching it, not picking it up, is enough.
TEST_F(Rules, PadlockComesOffWithTheKeyLastOffered) {
    open({.groups = all});
    // The key is touched and left again without a press, so it is the last item offered but never
    // in hand.
    stay("voti");
    leave("voti");
    stay("valisuks");
    ASSERT_TRUE(active("lukkmaha"));
    EXPECT_FALSE(shared::ontrigger.onkaes);
    engine::Object& button = object("lukkmaha");
    // The click and the pass of the same frame, taken apart.
    rules().lukkpeal();
    EXPECT_TRUE(sound("ukslahtilukk").is_playing());
    EXPECT_FALSE(shared::ontrigger.lukkonpeal);
    // The tolerance of 1 is small beside the distance: near 1000000 neighbouring float values are
    // already 0.0625 apart.
    EXPECT_TRUE(near(button.position(), {1000000.0f, 0.00001f, 0.00001f}, 1.0f)) << "moved out of sight";
    EXPECT_TRUE(button.is_active());
    frames(1);
    EXPECT_FALSE(button.is_active()) << "the pass hides it from then on";
    // Touching the door again must not bring the button back once the padlock is off.
    stay("valisuks");
    frames(1);
    EXPECT_FALSE(button.is_active());
}

TEST_F(Rules, HammerKnocksTheStickOutForGood) {
    open({.groups = all});
    stay("haamer");
    press("haameractive");
    stay("takistus");
    press("haamrigatoo");
    EXPECT_TRUE(sound("haamerkopsib").is_playing());
    EXPECT_FALSE(shared::ontrigger.kaspulkees);
    // The stored 1 is what later days read to keep the stick loose.
    EXPECT_EQ(engine.prefs.get_int("kaspulkees", 0), 1);
    EXPECT_FALSE(active("haamrigatoo"));
    // Read before any further frames, while the stick is still at its bracket; 30 frames then give
    // it half a second to fall.
    Vec3 bracket = object("pulkise").position();
    frames(30);
    EXPECT_FALSE(body("pulkise").is_kinematic());
    EXPECT_LT(object("pulkise").position().y, bracket.y - 0.3f) << "the stick falls";
    stay("takistus");
    frames(1);
    EXPECT_FALSE(active("haamrigatoo"));
    EXPECT_EQ(engine.prefs.get_int("kaspulkees", 0), 1);
}

TEST_F(Rules, LightsOutDarkensTheHouse) {
    open({.groups = all, .player = {0, 3.5f, 0}});
    ASSERT_TRUE(active("laser1"));
    // 1.7 is the slowed speed and 2.5 the normal one, so putting out the lights has to restore the
    // speed itself.
    shared::PlayerMoveController.speedMovements = 1.7f;
    stay("nupp");
    press("tuledkustu");
    EXPECT_FALSE(rules().tuledpolevads);
    EXPECT_FALSE(active("laser1"));
    EXPECT_FALSE(active("laserkaks"));
    EXPECT_FALSE(active("kood"));
    EXPECT_FALSE(active("tuledkustu"));
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f) << "even while a laser slows the player";
    EXPECT_EQ(engine.scene()->settings.ambient, Vec3(0.0f));
    put_player({0, 6, 0});
    // Two frames are needed: entering a floor still shows its laser for the rest of that pass, and
    // the first step of the next pass hides it.
    frames(2);
    EXPECT_FALSE(active("laserkaks")) << "the lasers stay hidden for the rest of the night";
}

}  // namespace
}  // namespace rules_test
