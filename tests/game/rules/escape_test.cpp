// The escape: its conditions at the outer door (the flashlight in hand among them), the three
// stages with their timing and log lines, the heartbeat once, the reset at the end and the
// victory screen followed by the menu.

#include "rules_fixture.h"

namespace rules_test {
namespace {

// The player starts 1.3 units from the point that stage 2 eases to, (5.7, y, -15), at the same z.
const SceneOptions escape_scene{.groups = bear | items | door, .player = {7.0f, 6.0f, -15.0f}};

// The helpers keep the flashlight apart from the other three conditions, so that a test can touch
// the door with only the flashlight missing and take it up later.
class RulesEscape : public Rules {
protected:
    // Everything done but the flashlight, as the escape needs it.
    void everything_but_the_flashlight() {
        // For all three values false means done: lights out, stick out, padlock off. They are set
        // directly, without playing through the steps.
        rules().tuledpolevads = false;
        shared::ontrigger.kaspulkees = false;
        shared::ontrigger.lukkonpeal = false;
    }
    // Goes through the zone and the button as a player would, so the pick-up's own effects take
    // place too. A failed ASSERT_TRUE leaves only this helper; the calling test carries on.
    void take_flashlight() {
        stay("taskulamp");
        press("haameractive");
        ASSERT_TRUE(shared::ontrigger.onkaes);
    }
    // Counts lines equal to the whole text, so that a stage that ran twice shows up as 2, which a
    // plain search for the line could not tell.
    int log_count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : engine.log.lines()) n += l == line;
        return n;
    }
};

TEST_F(RulesEscape, DoorOpensOnlyWithEverythingDoneAndTheFlashlightInHand) {
    struct Case {
        const char* what;
        bool lights_on, stick_in, padlock_on, flashlight;
        bool escapes;
    };
    // Each row after the first breaks exactly one condition, so a failing row names the condition
    // that was ignored.
    const Case cases[] = {
        {"everything done", false, false, false, true, true},
        {"no flashlight", false, false, false, false, false},
        {"lights on", true, false, false, true, false},
        {"stick in", false, true, false, true, false},
        {"padlock on", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared::ontrigger.mitmespaev = 3;      // a later night: the setup keeps what we set
        shared::ontrigger.kaspulkees = c.stick_in;
        shared::ontrigger.lukkonpeal = c.padlock_on;
        open(escape_scene);
        // Set after open(), because it belongs to the scene's rules object, while the stick and
        // padlock flags are shared state and are set before it.
        rules().tuledpolevads = c.lights_on;
        if (c.flashlight) take_flashlight();
        stay("valisuks");
        EXPECT_EQ(rules().koikvaja, 0) << "only the beginning of a touch opens the door";
        enter("valisuks");
        EXPECT_EQ(rules().koikvaja, c.escapes ? 1 : 0);
        EXPECT_EQ(rules().onalustatud, c.escapes);
        // In the refused rows these must all stay enabled: a door that does not open must leave
        // the bear as it was.
        EXPECT_EQ(chase()->enabled(), !c.escapes) << "the bear's chase is switched off";
        EXPECT_EQ(sound("karu").enabled(), !c.escapes);
        EXPECT_EQ(sound("bearaudiosource2").enabled(), !c.escapes);
    }
}

TEST_F(RulesEscape, WalkingAwayAndBackWithTheFlashlightOpensTheDoor) {
    open(escape_scene);
    everything_but_the_flashlight();
    enter("valisuks");
    EXPECT_EQ(rules().koikvaja, 0);
    // Only the beginning of a touch counts, so the first touch has to end before another can open
    // the door.
    leave("valisuks");
    take_flashlight();
    enter("valisuks");
    EXPECT_EQ(rules().koikvaja, 1);
}

TEST_F(RulesEscape, SecondTouchOfTheDoorDoesNothing) {
    open(escape_scene);
    everything_but_the_flashlight();
    take_flashlight();
    enter("valisuks");
    ASSERT_TRUE(run_until([&] { return rules().koikvaja == 2; }, 4.0));
    // The first stage put the flashlight down; in hand again, every condition holds anew.
    stay("taskulamp");
    // The pick-up is called directly, so this step does not depend on its button being shown
    // during the escape.
    rules().haameraktiivseks();
    // Stage 1 leaves this body loose, so a kinematic one shows that the flashlight really is in
    // hand again.
    ASSERT_TRUE(body("taskulamp").is_kinematic());
    enter("valisuks");
    EXPECT_EQ(rules().koikvaja, 2) << "not sent back to the door opening";
    // Gives the pass a chance to act on a stage wrongly set back to 1, which would write the
    // door's log line a second time.
    frames(2);
    EXPECT_EQ(log_count("Ukslahti"), 1);
}

TEST_F(RulesEscape, HeartbeatPlaysOncePerScreen) {
    open(escape_scene);
    engine::AudioSource& heart = sound("rules");
    EXPECT_FALSE(heart.is_playing());
    rules().playheartbeat();
    EXPECT_TRUE(heart.is_playing());
    EXPECT_TRUE(rules().onmanginud);
    // Stopped by hand, since a source still playing would hide a second start. The two calls that
    // follow must leave it silent.
    heart.stop();
    rules().playheartbeat();
    rules().playheartbeat();
    EXPECT_FALSE(heart.is_playing());
}

// The whole escape, stage by stage, to the victory screen and the menu after it.
TEST_F(RulesEscape, WholeEscapeEndsOnTheVictoryScreenThenTheMenu) {
    open(escape_scene);
    // The 7 is neither of the usual values, so the 0 read at the end must have been written by the
    // escape.
    engine.prefs.set_int("lukkonpeal", 7);
    everything_but_the_flashlight();
    take_flashlight();
    frames(5);
    ASSERT_TRUE(active("taskulambilight"));
    // A value other than 0 serves two checks: stage 1 must leave it alone, and the end of the
    // escape must reset it.
    shared::ontrigger.misasi = 2;
    // Read before the touch, because the door starts turning in stage 1.
    engine::Quat door_closed = object("pogenemisuks").rotation();

    enter("valisuks");
    // The touch only sets the stage number; the steps of stage 1 are carried out by the next pass.
    frames(1);
    const double stage1 = now();
    // Stage 1: everything is stilled and the flashlight put down.
    EXPECT_FALSE(shared::ontrigger.canmove);
    EXPECT_EQ(shared::ontrigger.nuudlopeta, 1);
    EXPECT_FALSE(shared::ontrigger.onkaes);
    EXPECT_EQ(rules().asikatte, 0.0f);
    EXPECT_EQ(object("taskulamp").parent(), nullptr);
    EXPECT_FALSE(body("taskulamp").is_kinematic());
    EXPECT_FALSE(collider("taskulamp").is_trigger());
    EXPECT_FALSE(active("taskulambilight"));
    EXPECT_EQ(shared::ontrigger.misasi, 2.0f) << "the bear is not sent to the flashlight";
    EXPECT_EQ(engine.scene()->settings.ambient, Vec3(0.5f));
    EXPECT_FALSE(active("valgusnupp"));
    EXPECT_FALSE(object("karu").get_component<engine::NavAgent>()->enabled());
    EXPECT_FALSE(object("karu").get_component<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(animator("uksjalg").enabled());
    EXPECT_FALSE(animator("teinejalg").enabled());
    EXPECT_FALSE(sound("liigub").is_playing());
    EXPECT_FALSE(object("rules").get_component<engine::SpriteRenderer>()->enabled());
    EXPECT_FALSE(active("joystick"));
    EXPECT_FALSE(active("haameractive"));
    EXPECT_TRUE(sound("rules").is_playing()) << "the heartbeat";
    EXPECT_TRUE(engine.log.contains("Ukslahti"));

    // The door turns at 45 degrees a second until the second stage, 3.2 s on.
    ASSERT_TRUE(run_until([&] { return rules().koikvaja == 2; }, 4.0));
    const double stage2 = now();
    EXPECT_NEAR(stage2 - stage1, 3.2, 1.5 / 60.0);
    EXPECT_TRUE(engine.log.contains("koikvaja=2hakkabnuud"));
    // That is 144 degrees, still under 180, so the angle between the two rotations gives the whole
    // turn.
    EXPECT_NEAR(angle_between(door_closed, object("pogenemisuks").rotation()), 45.0f * 3.2f, 2.0f);

    // Stage 2: eased to (5.7, y, -15), 0.55 x the frame time of the way each frame, the camera
    // turning to where it looks out.
    Vec3 look = glm::normalize(object("kuhuvaatab").position() - camera().position());
    float facing_before = glm::dot(camera().forward(), look);
    Vec3 from = player().position();
    frames(1);
    // The height is kept and the first step is 1.3 x 0.55 / 60, about 0.012 units. Each step is a
    // share of what is left, so the player slows down on the way.
    EXPECT_TRUE(near(player().position(), from + (Vec3(5.7f, from.y, -15) - from) * (0.55f / 60.0f), 1e-5f));
    // From 1.3 units away, easing to within 0.2 takes about 3.4 s, well inside the limit of 10.
    ASSERT_TRUE(run_until([&] { return engine.log.contains("Jooksma"); }, 10.0));
    const double arrived = now();
    EXPECT_TRUE(engine.log.contains("koikvaja == 2"));
    EXPECT_LT(glm::distance(player().position(), Vec3(5.7f, 6.0f, -15.0f)), 0.2f);
    EXPECT_GT(glm::dot(camera().forward(), glm::normalize(object("kuhuvaatab").position() - camera().position())),
              facing_before);
    ASSERT_TRUE(run_until([&] { return rules().koikvaja == 3; }, 2.0));
    EXPECT_NEAR(now() - arrived, 1.0, 1.5 / 60.0);
    // With a kinematic body and no collider, collisions no longer act on the player during the run
    // out.
    EXPECT_TRUE(body("Player").is_kinematic());
    EXPECT_FALSE(player().get_component<engine::CapsuleCollider>()->enabled());

    // Stage 3: off towards (-18, y, -15), the frame time of the way each frame, the bear placed
    // behind; within 5 of the end point it waves.
    from = player().position();
    frames(1);
    // The way is nearly 24 units, so the first step is about 0.4. Coming within 5 units takes
    // roughly 1.6 s.
    EXPECT_TRUE(near(player().position(), from + (Vec3(-18, from.y, -15) - from) * (1.0f / 60.0f), 1e-5f));
    // This spot is about 1.2 units from the player, inside the bear's reach of 1.7, which is why a
    // catch is flagged during the escape.
    EXPECT_TRUE(near(object("karu").position(), {4.5f, 6.85f, -15.093f}, 1e-4f));
    bool bear_reached = false;
    float distance_before_wave = 0;
    ASSERT_TRUE(run_until(
        [&] {
            // Remembered from frame to frame, because the end of the escape sets the flag back to
            // 0.
            bear_reached = bear_reached || shared::ontrigger.kassureb == 1;
            // Tested before the distance is stored, so that distance_before_wave keeps the value
            // of the last frame without the wave. At least 5 there and under 5 in the waving frame
            // pin the limit to a single step.
            if (animator("lopuslehvitab").get_bool("seisab")) return true;
            distance_before_wave = glm::distance(player().position(), Vec3(-18, 6, -15));
            return false;
        },
        5.0));
    EXPECT_GE(distance_before_wave, 5.0f);
    const double waved = now();
    EXPECT_TRUE(bear_reached) << "the bear passed within reach; no capture runs during the escape";
    EXPECT_TRUE(near(object("karu").position(), {4.5f, 6.85f, -15.245f}, 1e-4f));
    EXPECT_LT(glm::distance(player().position(), Vec3(-18, 6, -15)), 5.0f);
    Vec3 to_player = glm::normalize(player().position() - object("karu").position());
    EXPECT_GT(glm::dot(object("karu").forward(), to_player), 0.999f) << "the bear faces the player";
    EXPECT_EQ(rules().koikvaja, 3);

    ASSERT_TRUE(run_until([&] { return engine.screen() == "voitnud"; }, 5.0));
    EXPECT_NEAR(now() - waved, 4.0, 1.5 / 60.0);
    EXPECT_EQ(shared::ontrigger.kassureb, 0.0f);
    // Padlock on and stick in are the values of a game not yet played, so nothing done in this one
    // carries over.
    EXPECT_TRUE(shared::ontrigger.lukkonpeal);
    EXPECT_TRUE(shared::ontrigger.kaspulkees);
    EXPECT_EQ(shared::ontrigger.misasi, 0.0f);
    EXPECT_EQ(shared::ontrigger.nuudlopeta, 0);
    // The default of -1 tells a key that was never written from one written as 0.
    for (const char* key : {"kaspulkees", "lukkonpeal", "tuledpolevad"}) EXPECT_EQ(engine.prefs.get_int(key, -1), 0) << key;

    const double victory = now();
    ASSERT_TRUE(run_until([&] { return engine.screen() == "avascene"; }, 5.0));
    EXPECT_NEAR(now() - victory, 4.0, 1.5 / 60.0);
}

}  // namespace
}  // namespace rules_test
