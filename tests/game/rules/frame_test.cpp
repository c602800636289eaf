// The per-frame pass: the lasers by floor, the lights out, the stick across days, holding the
// player under a bed and in the rusty box, the drop button, the doors turning open.

#include "rules_fixture.h"

namespace rules_test {
namespace {

// Walking between the floors: each laser is shown once, and its restart asked for once, per
// stay in its band; the bands are open, so standing exactly on a bound is outside.
TEST_F(Rules, LasersFollowTheFloorThePlayerIsOn) {
    open({.groups = house});
    struct Step {
        float y;
        bool laser1, laserkaks;
        int algabuuesti, nullid;       // the restart requests this step makes
    };
    const Step walk[] = {
        {1.0f, false, false, 0, 0},  {3.5f, true, false, 1, 0},  {3.6f, true, false, 0, 0},
        {4.1f, false, false, 0, 0},  {4.0f, true, false, 1, 0},  {3.0f, false, false, 0, 0},
        {5.1f, false, false, 0, 0},  {6.0f, false, true, 0, 1},  {6.5f, false, true, 0, 0},
        {7.0f, false, false, 0, 0},  {6.9f, false, true, 0, 1},  {3.5f, true, false, 1, 0},
    };
    for (const Step& s : walk) {
        SCOPED_TRACE(s.y);
        shared::laser.algabuuesti = 0;
        shared::laser2.nullid = 0;
        put_player({0, s.y, 0});
        frames(1);
        EXPECT_EQ(active("laser1"), s.laser1);
        EXPECT_EQ(active("laserkaks"), s.laserkaks);
        EXPECT_EQ(shared::laser.algabuuesti, s.algabuuesti);
        EXPECT_EQ(shared::laser2.nullid, s.nullid);
    }
}

TEST_F(Rules, WhileSlowedCrossingFloorsChangesNeitherLaser) {
    open({.groups = house, .player = {0, 3.5f, 0}});
    ASSERT_TRUE(active("laser1"));
    shared::PlayerMoveController.speedMovements = 1.7f;
    shared::laser2.nullid = 0;
    put_player({0, 6, 0});
    frames(3);
    EXPECT_TRUE(active("laser1"));
    EXPECT_FALSE(active("laserkaks"));
    EXPECT_EQ(shared::laser2.nullid, 0);
    EXPECT_TRUE(rules().tehtud1);
    shared::PlayerMoveController.speedMovements = 2.5f;
    frames(1);
    EXPECT_FALSE(active("laser1"));
    EXPECT_TRUE(active("laserkaks"));
    EXPECT_EQ(shared::laser2.nullid, 1);
}

// With the lights out the first step hides both lasers every pass; entering a floor still
// shows its laser for the rest of that one pass.
TEST_F(Rules, LightsOutKeepsTheLasersHidden) {
    open({.groups = house});
    rules().tuledpolevads = false;
    put_player({0, 3.5f, 0});
    frames(1);
    EXPECT_TRUE(active("laser1")) << "shown by its floor after the first step";
    EXPECT_EQ(shared::laser.algabuuesti, 1);
    frames(1);
    EXPECT_FALSE(active("laser1"));
    frames(5);
    EXPECT_FALSE(active("laser1"));
}

TEST_F(Rules, KnockedOutStickStaysLooseOnLaterDays) {
    shared::ontrigger.mitmespaev = 3;
    shared::ontrigger.kaspulkees = false;
    engine.prefs.set_int("kaspulkees", 1);
    open({.groups = door});
    EXPECT_FALSE(body("pulkise").is_kinematic());
    rules().asikatte = 3;
    stay("takistus");
    EXPECT_TRUE(active("haamrigatoo")) << "the obstacle's zone offers the hammer";
    frames(1);
    EXPECT_FALSE(active("haamrigatoo")) << "the pass hides it every frame";
    EXPECT_FALSE(shared::ontrigger.kaspulkees);
}

TEST_F(Rules, StickInPlaceIsHeldAtItsBracket) {
    open({.groups = door});
    object("pulkise").set_position({0, 0, 0});
    object("pulkise").set_active(false);
    frames(1);
    EXPECT_TRUE(near(object("pulkise").position(), {4.89f, 5.751f, -15.09f}));
    EXPECT_TRUE(active("pulkise"));
    EXPECT_TRUE(body("pulkise").is_kinematic());
    EXPECT_EQ(engine.prefs.get_int("kaspulkees", -1), 0);
}

TEST_F(Rules, UnderABedThePlayerIsHeldAtTheBedsPoint) {
    open({.groups = house});
    struct Case {
        float bed;
        Vec3 held;
    };
    for (const Case& c : {Case{1, {10.8f, 5.2f, -17.9f}}, Case{2, {8.043f, 7.75f, -22.061f}},
                          Case{3, {8.043f, 7.75f, -18.81f}}}) {
        SCOPED_TRACE(c.bed);
        object("voodialtvalja").set_active(false);
        shared::ontrigger.kasvoodiall = c.bed;
        frames(1);
        EXPECT_TRUE(near(player().position(), c.held, 1e-4f));
        EXPECT_TRUE(active("voodialtvalja"));
        body("Player").set_velocity({3, 0, 0});
        frames(1);
        EXPECT_TRUE(near(player().position(), c.held, 1e-4f)) << "a push is undone on the next frame";
        put_player(c.held + Vec3(0.5f, 0, 0));
        frames(1);
        EXPECT_TRUE(near(player().position(), c.held, 1e-4f));
    }
}

// The drop button: shown while something is carried, unless the player hides or is being
// caught; those stop it from being shown but do not hide it. Nothing carried hides it.
TEST_F(Rules, DropButtonFollowsTheCarriedItem) {
    open({});
    struct Case {
        const char* what;
        bool shown_before, onkaes, peidab;
        bool shown_after;
    };
    const Case cases[] = {
        {"carried", false, true, false, true},
        {"carried while hidden, was hidden", false, true, true, false},
        {"carried while hidden, was shown", true, true, true, true},
        {"nothing carried", true, false, false, false},
        {"nothing carried while hidden", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object("asimaha").set_active(c.shown_before);
        shared::ontrigger.onkaes = c.onkaes;
        shared::ontrigger.peidab = c.peidab;
        frames(1);
        EXPECT_EQ(active("asimaha"), c.shown_after);
    }
}

// The cabinet turns for 1.7 s, the microwave for 1.8 s, at 50 degrees a second about their
// hinges' vertical axes; then they stay open.
TEST_F(Rules, DoorsTurnOpenAboutTheirHinges) {
    struct Case {
        const char* button;
        const char* door;
        const char* hinge;
        float seconds;
    };
    for (const Case& c : {Case{"koogikapplahti", "koogiuks", "koogiukskeerleb", 1.7f},
                          Case{"mikrolahti", "mirkokaas", "mikrokeerleb", 1.8f}}) {
        SCOPED_TRACE(c.door);
        open({.groups = house});
        object(c.button).set_active(true);
        engine::Quat closed = object(c.door).rotation();
        Vec3 hinge = object(c.hinge).position();
        float radius = glm::distance(object(c.door).position(), hinge);
        press(c.button);
        EXPECT_FALSE(active(c.button));
        double started = now();
        double last_turn = started;
        float angle = 0;
        while (now() < started + 3.0) {
            frames(1);
            float a = angle_between(closed, object(c.door).rotation());
            if (a > angle + 1e-3f) last_turn = now();
            angle = a;
        }
        // Every frame from the press to the end of the first sequence turns by 50/60 degrees.
        EXPECT_NEAR(angle, 50.0f * c.seconds, 50.0f / 60.0f * 1.5f);
        EXPECT_NEAR(last_turn - started, c.seconds, 1.5 / 60.0);
        EXPECT_NEAR(glm::distance(object(c.door).position(), hinge), radius, 1e-4f);
        EXPECT_NEAR(object(c.door).position().y, hinge.y, 1e-4f) << "about the vertical axis";
    }
}

TEST_F(Rules, RustyBoxHoldsThePlayerEveryFrame) {
    open({.groups = house});
    object("roosteskastopen").set_active(true);
    rules().roosteskastis = 1;
    for (int i = 0; i < 3; ++i) {
        put_player({0, 1, 0});
        player().set_rotation(engine::from_yaw_degrees(10));
        frames(1);
        EXPECT_TRUE(near(player().position(), {15.7f, 3.206f, -23.63f}, 1e-4f));
        EXPECT_LT(angle_between(player().rotation(), engine::from_yaw_degrees(90)), 0.01f);
        EXPECT_TRUE(body("Player").is_kinematic());
        EXPECT_TRUE(active("kastistvalja"));
        EXPECT_FALSE(active("roosteskastopen"));
    }
}

}  // namespace
}  // namespace rules_test
