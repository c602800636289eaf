// The night's setup: stored volume and mask, the first-day reset and its reach, the fresh
// state of every night, the bear's agent by difficulty, and the start step (speed, sounds,
// the "kood" object, the flashlight's light, every context button hidden and bound).

#include "rules_fixture.h"

namespace rules_test {
namespace {

TEST_F(Rules, SetupAppliesTheStoredVolumeAndMask) {
    struct Case {
        const char* what;
        bool store_volume;
        float volume;
        int ismaskon;           // -1: not stored
        bool mask_as_built;
        float listener;
        bool mask_after;
    };
    const Case cases[] = {
        {"empty store", false, 0, -1, true, 1.0f, false},
        {"volume 0.3, mask on", true, 0.3f, 1, false, 0.3f, true},
        {"mask off", true, 0.0f, 0, true, 0.0f, false},
        {"mask 2 leaves it shown", false, 0, 2, true, 1.0f, true},
        {"mask 2 leaves it hidden", false, 0, 2, false, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.prefs.clear();
        engine.listener.volume = 0.77f;
        if (c.store_volume) engine.prefs.set_float("volume", c.volume);
        if (c.ismaskon >= 0) engine.prefs.set_int("ismaskon", c.ismaskon);
        open({.mask_active = c.mask_as_built});
        EXPECT_FLOAT_EQ(engine.listener.volume, c.listener);
        EXPECT_EQ(active("mask"), c.mask_after);
    }
}

TEST_F(Rules, BearAgentIsTunedByTheChosenDifficulty) {
    struct Case {
        int midavajutab;
        float acceleration, angular_speed, speed;
    };
    // The scene's agent has 9, 99 and 9; no difficulty (or an unknown one) leaves those.
    const Case cases[] = {{0, 9, 99, 9}, {1, 1, 50, 1.5f}, {2, 12, 150, 2.5f}, {3, 12, 200, 3}, {4, 9, 99, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.midavajutab);
        shared::hardscene.midavajutab = c.midavajutab;
        open({.groups = bear});
        const auto& agent = *object("karu").get_component<engine::NavAgent>();
        EXPECT_FLOAT_EQ(agent.acceleration, c.acceleration);
        EXPECT_FLOAT_EQ(agent.angular_speed, c.angular_speed);
        EXPECT_FLOAT_EQ(agent.speed, c.speed);
    }
}

// A new game, started from the difficulty screen, reaches the house with the counter at 2 (the
// day screen showed "Day 1" and raised it as it asked for the house): it starts with the stick
// in place and the padlock on, whatever an earlier game left. Later nights (3 and on) keep the
// progress of the earlier ones; 1 is the house opened straight away.
TEST_F(Rules, FirstNightOfAGameResetsTheProgressLaterNightsKeepIt) {
    struct Case {
        float mitmespaev;
        bool reset;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{6, false}, Case{7, false}}) {
        SCOPED_TRACE(c.mitmespaev);
        engine.prefs.clear();
        engine.prefs.set_int("lukkonpeal", 5);
        engine.prefs.set_int("tuledpolevad", 5);
        engine.prefs.set_int("kaspulkees", 1);
        shared::ontrigger.mitmespaev = c.mitmespaev;
        shared::ontrigger.kaspulkees = false;
        shared::ontrigger.lukkonpeal = false;
        shared::ontrigger.misasi = 2;
        shared::ontrigger.nuudlopeta = 1;
        load(scene_text({.groups = door}));
        // The creation step alone, before any frame.
        EXPECT_EQ(shared::ontrigger.kaspulkees, c.reset);
        EXPECT_EQ(shared::ontrigger.lukkonpeal, c.reset);
        EXPECT_EQ(shared::ontrigger.misasi, c.reset ? 0.0f : 2.0f);
        EXPECT_EQ(shared::ontrigger.nuudlopeta, 0) << "every night starts with no escape under way";
        EXPECT_EQ(engine.prefs.get_int("lukkonpeal", -1), c.reset ? 0 : 5);
        EXPECT_EQ(engine.prefs.get_int("tuledpolevad", -1), c.reset ? 0 : 5);
        EXPECT_EQ(engine.prefs.get_int("kaspulkees", -1), c.reset ? 0 : 1);
        EXPECT_EQ(body("pulkise").is_kinematic(), true);
        frames(2);
        EXPECT_EQ(body("pulkise").is_kinematic(), c.reset) << "a knocked-out stick stays loose";
        EXPECT_EQ(engine.prefs.get_int("kaspulkees", -1), c.reset ? 0 : 1);
        EXPECT_EQ(shared::ontrigger.kaspulkees, c.reset);
    }
}

TEST_F(Rules, EveryNightStartsFreeWithNothingCarriedAndTheNormalSpeed) {
    shared::ontrigger.mitmespaev = 4;
    shared::ontrigger.onkaes = true;
    shared::ontrigger.canmove = false;
    shared::PlayerMoveController.speedMovements = 1.7f;
    shared::ontrigger.peidab = true;      // the last night ended with the player under bed 2
    shared::ontrigger.kasvoodiall = 2;
    open({.groups = all});
    EXPECT_FALSE(shared::ontrigger.peidab);
    EXPECT_EQ(shared::ontrigger.kasvoodiall, 0.0f);
    EXPECT_TRUE(near(player().position(), {0, 1, 0})) << "not held at the bed";
    EXPECT_FALSE(active("voodialtvalja"));
    EXPECT_FALSE(shared::ontrigger.onkaes);
    EXPECT_TRUE(shared::ontrigger.canmove);
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
    EXPECT_EQ(rules().asikatte, 0.0f);
    EXPECT_TRUE(sound("liigub").is_playing());
    EXPECT_EQ(rules().heartbeat.get(), object("rules").get_component<engine::AudioSource>());
    EXPECT_EQ(shared::ontrigger.koodpeal.get(), &object("kood"));
    EXPECT_FALSE(active("taskulambilight")) << "the flashlight's light is off until it is carried";
    EXPECT_FALSE(object("taskulambilight").get_component<engine::Light>()->enabled());
}

TEST_F(Rules, EveryContextButtonIsHiddenAtStartAndBoundOnce) {
    open({.groups = all});
    for (const char* b : buttons) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(active(b)) << "the scene left it shown";
        const std::string name = b;
        const bool never_shown = name == "kappi" || name == "kapistvalja" || name == "roostesuk3openas";
        EXPECT_EQ(object(b).get_component<engine::Button>()->on_click.listener_count(), never_shown ? 0u : 1u);
    }
}

}  // namespace
}  // namespace rules_test
