// A night in the house as it sounds: the recorded mix (as --record-audio writes it) read back
// and measured, the bear's steps heard from where the bear stands, and the game's own mute of
// a dark beam's hum.

#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/nav/nav.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"
#include "support/recording.h"

namespace {

namespace shared = game::shared;

class NightAudio : public test::EngineFixture {
protected:
    NightAudio() { shared::reset_shared_state(); }
    ~NightAudio() override { shared::reset_shared_state(); }

    void open_night() {
        std::string error;
        ASSERT_TRUE(engine.open_screen_now("mang", &error)) << error;
    }
    engine::AudioSource& source(const std::string& name) { return *object(name).get_component<engine::AudioSource>(); }
};

// The first seconds of a night are a stereo mix, not silent; with the stored volume at 0 (the
// night applies it to the listener) every sample is 0.
TEST_F(NightAudio, ANightsFirstSecondsAreANonSilentStereoMixAndVolumeZeroSilencesIt) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "volume 0" : "volume 1");
        const std::string path = test::temp_wav(muted ? "night_volume_0" : "night_volume_1");
        if (muted) engine.prefs.set_float("volume", 0.0f);
        test::record(engine, path);
        open_night();
        seconds(3);
        const engine::WavData w = test::finish(engine, path);
        ASSERT_EQ(w.channels, 2);
        ASSERT_EQ(w.frames(), 3 * 44100);
        const test::Levels l = test::levels(w, 0.5, 3.0);
        bool channels_differ = false;
        for (std::size_t i = 0; i + 1 < w.samples.size() && !channels_differ; i += 2)
            channels_differ = w.samples[i] != w.samples[i + 1];
        if (muted) {
            EXPECT_EQ(l.left, 0.0);
            EXPECT_EQ(l.right, 0.0);
        } else {
            EXPECT_GT(l.left, 0.003);
            EXPECT_GT(l.right, 0.003);
            EXPECT_TRUE(channels_differ) << "both channels carry the same samples";
        }
    }
}

// A recording is made in game time: the same night, run again with the same seed, gives the
// same file sample for sample.
TEST_F(NightAudio, TheSameSeedRecordsTheSameNight) {
    std::vector<std::int16_t> first;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        shared::reset_shared_state();
        engine::Engine night(test::quiet_config());
        const std::string path = test::temp_wav("same_seed_" + std::to_string(run));
        test::record(night, path);
        std::string error;
        ASSERT_TRUE(night.open_screen_now("mang", &error)) << error;
        for (int i = 0; i < 240; ++i) night.run_frame(1.0 / 60.0);
        const engine::WavData w = test::finish(night, path);
        ASSERT_EQ(w.frames(), 4 * 44100);
        if (run == 0)
            first = w.samples;
        else
            EXPECT_TRUE(w.samples == first) << "the second run's mix differs";
    }
}

// The bear's steps alone (every other source switched off, the bear held where it is put): a full round of two steps measured with the bear at each place around the
// player's camera. Near is louder than far; on the left the left channel is louder, and the
// caption says from where.
TEST_F(NightAudio, TheBearsStepsAreLouderNearAndOnTheSideTheyComeFrom) {
    engine.prefs.set_int("captions", 1);
    const std::string path = test::temp_wav("bear_steps");
    const double origin = engine.time.now();
    test::record(engine, path);
    open_night();
    frames(2);
    ASSERT_TRUE(source("karu").is_playing());
    engine::Object& bear = object("karu");
    for (const auto& o : engine.scene()->objects())
        if (o.get() != &bear)
            if (auto* other = o->get_component<engine::AudioSource>()) other->set_enabled(false);
    // Their captions are held for reading until 1.5 s after they began.
    seconds(1.5);
    for (const auto& c : bear.components())
        if (c->type_name() == "enemychase" || dynamic_cast<engine::NavAgent*>(c.get())) c->set_enabled(false);
    const engine::Object& camera = object("MainCamera");

    struct Place {
        const char* name;
        float right, ahead;   // metres from the camera
        const char* caption;
        test::Levels heard;
    };
    Place places[] = {{"near", 0, 2, "[heavy steps, ahead]", {}},
                      {"far", 0, 9, "[heavy steps, ahead]", {}},
                      {"left", -3, 0.5, "[heavy steps, left]", {}},
                      {"right", 3, 0.5, "[heavy steps, right]", {}}};
    std::vector<std::pair<double, double>> windows;
    for (Place& p : places) {
        bear.set_position(camera.position() + camera.right() * p.right + camera.forward() * p.ahead);
        frames(2);
        const double from = engine.time.now() - origin;
        seconds(1.2);
        windows.emplace_back(from, engine.time.now() - origin);
        EXPECT_EQ(engine.overlay.caption, p.caption) << p.name;
    }
    const engine::WavData w = test::finish(engine, path);
    for (std::size_t i = 0; i < std::size(places); ++i)
        places[i].heard = test::levels(w, windows[i].first, windows[i].second);
    const Place &near = places[0], &far = places[1], &left = places[2], &right = places[3];
    EXPECT_GT(near.heard.left, 0.01);
    EXPECT_GT(near.heard.left, 3.0 * far.heard.left);
    EXPECT_GT(near.heard.right, 3.0 * far.heard.right);
    EXPECT_GT(far.heard.left, 0.0);
    EXPECT_GT(left.heard.left, 2.5 * left.heard.right);
    EXPECT_GT(right.heard.right, 2.5 * right.heard.left);
}

// A dark beam's hum is muted by the beams' script: its voice goes silent and keeps playing,
// so it comes back in step when the beam lights again.
TEST_F(NightAudio, TheHumOfADarkBeamIsSilentWhileItKeepsPlaying) {
    open_night();
    frames(2);
    ASSERT_TRUE(object("laserkaks").is_active());
    shared::laser2.kaslaser1tootab = true;
    frames(1);
    const auto lit = engine.audio.heard(source("laser2norm"));
    ASSERT_TRUE(lit);
    EXPECT_GT(lit->left + lit->right, 0.0f);
    shared::laser2.kaslaser1tootab = false;
    frames(1);
    EXPECT_TRUE(source("laser2norm").mute());
    EXPECT_TRUE(source("laser2norm").is_playing());
    const auto dark = engine.audio.heard(source("laser2norm"));
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->left, 0.0f);
    EXPECT_EQ(dark->right, 0.0f);
}

}  // namespace
