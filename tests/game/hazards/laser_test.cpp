// The laser traps of both kinds on a small fixture: a player with a kinematic body, beams with
// their trigger volumes, meshes and sounds, and a bear whose child "karukoht" is the marker.
// Where the two kinds differ, a test runs both and states what each must do.
//
// Sections: fixture; burning and the slow-down; dark beams; the marker; restart requests,
// accumulating sequences and deactivation; several beams of one kind.

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/render/render_components.h"
#include "game/hazards/hazards_registry.h"
#include "game/hazards/laser.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vec3;
namespace shared = game::shared;

// ---------------------------------------------------------------------------------------------
// Fixture

// The shared variables of one kind of beam.
struct Kind {
    const char* script;
    bool* lit;
    float* slow;
    int* restart;
    bool* kind_burning;            // null for `laser`, whose burning flag belongs to each beam
};

const Kind first_kind{"laser", &shared::laser.kaslaser1tootab, &shared::laser.mitusekunditaeglane,
                      &shared::laser.algabuuesti, nullptr};
const Kind second_kind{"laser2", &shared::laser2.kaslaser1tootab, &shared::laser2.mitusekunditaeglane,
                       &shared::laser2.nullid, &shared::laser2.kaskorbeb};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.script; }

const Vec3 outside{0.0f, 1.0f, -10.0f};
const Vec3 bear_home{0.0f, 1.0f, 20.0f};
Vec3 beam_at(int i) { return {5.0f * static_cast<float>(i), 1.0f, 0.0f}; }

// Beams "beam0", "beam1", ... along x, each a trigger box 1 x 2 x 1 with its mesh and its own
// hum; the hum "norm" and the burning sound "korbeb" loop from the start. The player and the
// bear stand well away from every beam.
std::string trap_scene(const Kind& kind, int beams) {
    std::string s = R"({"objects": [
      {"name": "Player", "tag": "Player", "position": [0, 1, -10], "components": [
        {"type": "Rigidbody", "is_kinematic": true, "use_gravity": false},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]},
      {"name": "karu", "position": [0, 1, 20], "components": [
        {"type": "Rigidbody", "is_kinematic": true, "use_gravity": false},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}],
       "children": [{"name": "karukoht", "components": [{"type": "SphereCollider", "radius": 0.2}]}]},
      {"name": "norm", "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "korbeb", "components": [{"type": "AudioSource", "clip": "laser_korb", "loop": true, "play_on_awake": true}]})";
    for (int i = 0; i < beams; ++i) {
        Vec3 p = beam_at(i);
        s += R"(,
      {"name": "beam)" + std::to_string(i) + R"(", "position": [)" + std::to_string(p.x) + ", " + std::to_string(p.y) +
             ", " + std::to_string(p.z) + R"(], "components": [
        {"type": "BoxCollider", "is_trigger": true, "size": [1, 2, 1]},
        {"type": "MeshRenderer"},
        {"type": "AudioSource", "clip": "laser_surin", "loop": true, "play_on_awake": true},
        {"type": ")" + kind.script + R"(", "pohimangija": "Player", "korbeb": "korbeb", "norm": "norm"}]})";
    }
    return s + "]}";
}

class HazardLasers : public test::EngineFixture, public ::testing::WithParamInterface<Kind> {
protected:
    HazardLasers() {
        shared::reset_shared_state();
    }
    ~HazardLasers() override { shared::reset_shared_state(); }

    // Loads the traps and runs two frames: every beam is initialised and the kind is lit.
    void open(const Kind& kind, int beams = 1) {
        shared::reset_shared_state();
        load(trap_scene(kind, beams));
        frames(2);
    }

    void place(const std::string& name, Vec3 p) { object(name).set_position(p); }
    engine::AudioSource& sound(const std::string& name) { return *object(name).get_component<engine::AudioSource>(); }
    bool burning_audible() { return !sound("korbeb").mute(); }
    bool hum_audible() { return !sound("norm").mute(); }
    bool mesh_shown(int beam = 0) {
        return object("beam" + std::to_string(beam)).get_component<engine::MeshRenderer>()->enabled();
    }
    std::size_t sequences() { return engine.scene()->routines().size(); }

    // Runs frames until `done` holds (at most `limit` seconds); false when it never did.
    template <typename Done>
    bool run_until(Done done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    // The player walks into beam `beam`, stays `stay` seconds and walks out. Returns the clocks
    // of the frames in which the burning sound came on and went off again (-1 if it never did).
    struct Visit {
        double burn_from = -1.0;
        double burn_until = -1.0;
    };
    Visit visit(double stay, int beam = 0) {
        Visit v;
        place("Player", beam_at(beam));
        for (int i = 0; i < static_cast<int>(stay * 60.0 + 0.5); ++i) {
            frames(1);
            if (v.burn_from < 0 && burning_audible()) v.burn_from = engine.time.now();
        }
        place("Player", outside);
        for (int i = 0; i < 6; ++i) {
            frames(1);
            if (v.burn_until < 0 && v.burn_from >= 0 && !burning_audible()) v.burn_until = engine.time.now();
        }
        return v;
    }
};

// ---------------------------------------------------------------------------------------------
// Burning and the slow-down

TEST_P(HazardLasers, TimeInsideALitBeamSetsTheSlowDownTenTimesOverBetweenTenAndThirtySeconds) {
    struct Case {
        double stay;               // seconds the player stands in the beam
        float slow;                // seconds slowed
        float tolerance;           // the stay is measured between physics steps
    };
    const Case cases[] = {{0.5, 10.0f, 0.0f}, {1.5, 15.0f, 0.4f}, {2.0, 20.0f, 0.4f}, {3.1, 30.0f, 0.0f},
                          {6.0, 30.0f, 0.0f}};
    const Kind& kind = GetParam();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stay) + " s inside");
        open(kind);
        ASSERT_TRUE(*kind.lit);
        Visit v = visit(c.stay);
        ASSERT_GE(v.burn_from, 0.0) << "the player never burnt";
        ASSERT_GE(v.burn_until, 0.0) << "the burning sound stayed on after leaving";
        const float slow = *kind.slow;
        EXPECT_NEAR(slow, c.slow, c.tolerance);
        // Slowed and dark from the step of leaving on, for as long as the slow-down lasts.
        EXPECT_EQ(shared::PlayerMoveController.speedMovements, 1.7f);
        EXPECT_FALSE(*kind.lit);
        EXPECT_FALSE(mesh_shown());
        EXPECT_FALSE(hum_audible());
        const double slowed_from = v.burn_until;
        ASSERT_TRUE(run_until([] { return shared::PlayerMoveController.speedMovements != 1.7f; }, 40.0));
        EXPECT_NEAR(engine.time.now() - slowed_from, slow, 2.5 / 60.0);
        EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
        EXPECT_TRUE(*kind.lit);
        EXPECT_EQ(*kind.slow, 0.0f);
        EXPECT_TRUE(mesh_shown());
        frames(1);
        EXPECT_TRUE(hum_audible());
    }
}

TEST_P(HazardLasers, ABurnSendsTheBearAfterThePlayerAndOnlyMutesTheSounds) {
    const Kind& kind = GetParam();
    open(kind);
    EXPECT_FALSE(burning_audible());
    EXPECT_TRUE(hum_audible());
    shared::enemychase.kuhulahed = 1;
    shared::ontrigger.misasi = 2;
    place("Player", beam_at(0));
    frames(3);
    EXPECT_EQ(shared::enemychase.kuhulahed, 4.0f);
    EXPECT_EQ(shared::ontrigger.misasi, 0.0f);
    EXPECT_TRUE(burning_audible());
    EXPECT_FALSE(hum_audible());
    EXPECT_TRUE(mesh_shown());
    // The bear may have changed its mind meanwhile; leaving sends it once more.
    shared::enemychase.kuhulahed = 2;
    frames(30);
    place("Player", outside);
    frames(3);
    EXPECT_EQ(shared::enemychase.kuhulahed, 4.0f);
    EXPECT_FALSE(burning_audible());
    // Muted and unmuted only: both loops still play.
    EXPECT_TRUE(sound("norm").is_playing());
    EXPECT_TRUE(sound("korbeb").is_playing());
}

// ---------------------------------------------------------------------------------------------
// Dark beams

TEST_P(HazardLasers, WalkingThroughADarkBeamDoesNothing) {
    const Kind& kind = GetParam();
    open(kind);
    *kind.lit = false;
    shared::enemychase.kuhulahed = 1;
    shared::ontrigger.misasi = 2;
    frames(1);
    EXPECT_FALSE(mesh_shown());
    EXPECT_FALSE(hum_audible());
    visit(0.5);                            // well before any switching sequence ends its wait
    EXPECT_FALSE(burning_audible());
    EXPECT_EQ(shared::enemychase.kuhulahed, 1.0f);
    EXPECT_EQ(shared::ontrigger.misasi, 2.0f);
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
    EXPECT_EQ(*kind.slow, 0.0f);
}

TEST_P(HazardLasers, ABeamThatLightsAroundThePlayerBurnsAtOnceAndCountsFromThePreviousEntry) {
    const Kind& kind = GetParam();
    open(kind);
    *kind.lit = false;
    place("Player", beam_at(0));
    frames(12);
    EXPECT_FALSE(burning_audible());
    *kind.lit = true;                      // as a switching sequence would
    frames(2);
    EXPECT_TRUE(burning_audible());
    // No entry was ever stamped, so the stay counts from the clock's zero: 2 s give 20 s
    // although the beam burnt for less than 2 s.
    while (engine.time.now() < 2.0) frames(1);
    place("Player", outside);
    frames(3);
    EXPECT_NEAR(*kind.slow, 20.0f, 0.4f);
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 1.7f);
}

// ---------------------------------------------------------------------------------------------
// The marker

TEST_P(HazardLasers, TheMarkerHoldsTheBeamDarkWhileThePlayerWalksNormally) {
    const Kind& kind = GetParam();
    const bool first = kind.kind_burning == nullptr;
    open(kind);
    place("karu", beam_at(0));
    frames(2);
    EXPECT_FALSE(*kind.lit);
    EXPECT_FALSE(mesh_shown());
    EXPECT_FALSE(hum_audible());
    // Only the first kind switches the beam object's own sound off.
    EXPECT_EQ(object("beam0").get_component<engine::AudioSource>()->enabled(), !first);
    if (first) {
        EXPECT_TRUE(object("beam0").get_component<game::laser>()->alustatud);
    }
    // The player walks through the held beam and does not burn; the hold outlasts the 2 s
    // pause, as the marker is still inside.
    visit(0.5);
    EXPECT_FALSE(burning_audible());
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
    frames(150);
    EXPECT_FALSE(*kind.lit);
    EXPECT_FALSE(mesh_shown());
    // The bear walks on: the beam lights and the sounds' objects are active.
    object("norm").set_active(false);
    place("karu", bear_home);
    frames(2);
    EXPECT_TRUE(*kind.lit);
    EXPECT_TRUE(mesh_shown());
    EXPECT_TRUE(object("norm").active_self());
    EXPECT_TRUE(hum_audible());
}

TEST_P(HazardLasers, TheMarkerHasNoEffectWhileThePlayerIsSlowed) {
    const Kind& kind = GetParam();
    open(kind);
    shared::PlayerMoveController.speedMovements = 1.7f;
    place("karu", beam_at(0));
    frames(30);
    EXPECT_TRUE(*kind.lit);
    EXPECT_TRUE(mesh_shown());
    EXPECT_TRUE(object("beam0").get_component<engine::AudioSource>()->enabled());
    place("karu", bear_home);
    frames(2);
    // Nothing was started: at normal speed the marker holds the beam again.
    shared::PlayerMoveController.speedMovements = 2.5f;
    place("karu", beam_at(0));
    frames(2);
    EXPECT_FALSE(*kind.lit);
}

TEST_P(HazardLasers, TheEndOfTheMarkerPauseLightsOnlyTheFirstKind) {
    const Kind& kind = GetParam();
    const bool first = kind.kind_burning == nullptr;
    open(kind);
    place("karu", beam_at(0));
    frames(2);
    // The marker leaves while the player is slowed, so its leaving does not light the beam.
    shared::PlayerMoveController.speedMovements = 1.7f;
    place("karu", bear_home);
    frames(2);
    EXPECT_FALSE(*kind.lit);
    // 2 s after the marker came in, its pause ends.
    while (engine.time.now() < 2.2) frames(1);
    EXPECT_EQ(*kind.lit, first);
    if (first) {
        EXPECT_FALSE(object("beam0").get_component<game::laser>()->alustatud);
    }
    if (!first) {
        EXPECT_FALSE(*kind.kind_burning);
    }
}

TEST_P(HazardLasers, ASlowDownAndAMarkerPauseOfOneBeamExcludeEachOther) {
    const Kind& kind = GetParam();
    open(kind);
    place("karu", beam_at(0));
    frames(2);
    place("karu", bear_home);
    frames(2);
    ASSERT_TRUE(*kind.lit);
    // The pause still runs: a burn now starts no slow-down.
    visit(0.5);
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
    EXPECT_EQ(*kind.slow, 10.0f);          // worked out, but nothing waits on it
}

// ---------------------------------------------------------------------------------------------
// Restart requests, accumulating sequences and deactivation

TEST_P(HazardLasers, EachSlowDownAndMarkerPauseLeavesOneMoreSwitchingSequence) {
    const Kind& kind = GetParam();
    open(kind);
    EXPECT_EQ(sequences(), 1u);
    visit(0.5);
    EXPECT_EQ(sequences(), 2u);            // switching and the slow-down
    ASSERT_TRUE(run_until([] { return shared::PlayerMoveController.speedMovements == 2.5f; }, 12.0));
    EXPECT_EQ(sequences(), 2u);            // two switching sequences
    place("karu", beam_at(0));
    frames(2);
    place("karu", bear_home);
    EXPECT_EQ(sequences(), 3u);            // and the marker pause
    seconds(2.1);
    EXPECT_EQ(sequences(), 3u);            // three switching sequences
    *kind.restart = 1;
    frames(1);
    EXPECT_EQ(*kind.restart, 0);
    EXPECT_EQ(sequences(), 4u);
}

TEST_P(HazardLasers, ARestartRequestLightsTheKindAndClearsTheBurning) {
    const Kind& kind = GetParam();
    open(kind);
    *kind.lit = false;
    frames(1);
    EXPECT_FALSE(mesh_shown());
    *kind.restart = 1;
    frames(1);
    EXPECT_EQ(*kind.restart, 0);
    EXPECT_TRUE(*kind.lit);
    EXPECT_TRUE(mesh_shown());
    EXPECT_TRUE(hum_audible());
}

TEST_P(HazardLasers, DeactivationEndsTheSequencesAndLeavesTheSlowDownStarted) {
    const Kind& kind = GetParam();
    const bool first = kind.kind_burning == nullptr;
    open(kind);
    visit(0.5);
    ASSERT_EQ(shared::PlayerMoveController.speedMovements, 1.7f);
    // The floor rules hide the beam while the slow-down waits.
    object("beam0").set_active(false);
    frames(1);
    EXPECT_EQ(sequences(), 0u);
    seconds(12.0);
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 1.7f) << "the slow-down ended with its object";
    if (first) {
        EXPECT_TRUE(object("beam0").get_component<game::laser>()->alustatud);
    }
    // Shown again with a restart request: lit, with one switching sequence.
    object("beam0").set_active(true);
    *kind.restart = 1;
    frames(1);
    EXPECT_TRUE(*kind.lit);
    EXPECT_EQ(sequences(), 1u);
    // Something else sets the speed back (the lights going out); a burn in this beam now
    // starts neither a slow-down nor a marker pause until the next day's initialisation.
    shared::PlayerMoveController.speedMovements = 2.5f;
    visit(0.5);
    EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
    EXPECT_TRUE(*kind.lit);
    EXPECT_EQ(sequences(), 1u);
    place("karu", beam_at(0));
    frames(2);
    EXPECT_EQ(sequences(), 1u) << "a marker pause started";
}

// ---------------------------------------------------------------------------------------------
// Several beams of one kind

// The first kind's burning flag is each beam's own: another beam's switching can darken the kind
// while the player burns, and leaving then starts no slow-down and leaves the burning sound on.
// The second kind's flag is the kind's: no switching changes it while the player burns.
TEST_P(HazardLasers, AnotherBeamSwitchesTheKindWhileThePlayerBurnsOnlyForTheFirstKind) {
    const Kind& kind = GetParam();
    const bool first = kind.kind_burning == nullptr;
    open(kind, 2);
    place("Player", beam_at(0));
    frames(3);
    ASSERT_TRUE(burning_audible());
    bool darkened = run_until([&] { return !*kind.lit; }, 8.0);   // every first wait is at most 7 s
    EXPECT_EQ(darkened, first);
    place("Player", outside);
    frames(3);
    if (first) {
        EXPECT_EQ(shared::PlayerMoveController.speedMovements, 2.5f);
        EXPECT_TRUE(burning_audible());
    } else {
        EXPECT_EQ(shared::PlayerMoveController.speedMovements, 1.7f);
        EXPECT_FALSE(burning_audible());
    }
}

INSTANTIATE_TEST_SUITE_P(Hazard, HazardLasers, ::testing::Values(first_kind, second_kind),
                         [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.script); });

}  // namespace
