// The audio pass and its backends on small fixture scenes: a muted loop keeping its place in
// the recorded mix, where a source is heard from, the captions, and the SDL2_mixer device
// (on SDL's dummy driver).

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip_bank.h"
#include "engine/audio/device_backend.h"
#include "support/engine_fixture.h"
#include "support/recording.h"

namespace {

using engine::AudioSource;

class Mix : public test::EngineFixture {
protected:
    AudioSource& source(const std::string& name) { return *object(name).get_component<AudioSource>(); }
    engine::HeardSource heard(const std::string& name) {
        auto h = engine.audio.heard(source(name));
        EXPECT_TRUE(h) << name << " has no voice";
        return h.value_or(engine::HeardSource{});
    }
};

// A looping hum muted for half a second: its samples are exactly silent meanwhile, and once
// unmuted it goes on where it would have been, sample for sample, as if it had never stopped.
TEST_F(Mix, AMutedLoopIsSilentAndResumesInStep) {
    const std::string path = test::temp_wav("muted_loop");
    test::record(engine, path);
    load(R"({"objects": [{"name": "hum", "components": [
        {"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]}]})");
    frames(30);
    source("hum").set_mute(true);
    frames(30);
    EXPECT_TRUE(source("hum").is_playing());
    source("hum").set_mute(false);
    frames(30);
    const engine::WavData w = test::finish(engine, path);
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 44100);
    ASSERT_EQ(w.frames(), 90 * 735);

    EXPECT_GT(test::levels(w, 0.05, 0.45).left, 0.1);
    // Muted from the frame after the mute (its block fades out) to the block of the unmute.
    for (std::int64_t i = 32 * 735; i < 61 * 735; ++i) {
        ASSERT_EQ(w.samples[2 * i], 0) << "at sample " << i;
        ASSERT_EQ(w.samples[2 * i + 1], 0) << "at sample " << i;
    }
    // The hum began at the first frame's pass (the clock at 1/60 s): past the unmute's fade-in,
    // each sample is the clip's at the place the loop has kept counting.
    const engine::Clip* clip = engine.audio.clips().clip_at("laser_hum", 44100);
    ASSERT_TRUE(clip);
    const auto length = static_cast<std::int64_t>(clip->samples.size());
    for (std::int64_t i = 62 * 735; i < w.frames(); ++i) {
        const float x = clip->samples[static_cast<std::size_t>((i - 735) % length)];
        const auto expected = static_cast<std::int16_t>(std::lround(x * 32767.0f));
        ASSERT_EQ(w.samples[2 * i], expected) << "at sample " << i;
        ASSERT_EQ(w.samples[2 * i + 1], expected) << "at sample " << i;
    }
}

// The camera stands at the origin facing +z (its right is +x). Gains fall with distance to
// silence at the range and favour the near ear; the camera's own tree and the canvas are
// heard as they are.
TEST_F(Mix, ASourceIsAttenuatedByDistanceAndPannedByDirectionFromTheCamera) {
    load(R"({"objects": [
      {"name": "Player", "children": [
        {"name": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "own", "position": [3, 0, 0], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]}]},
      {"name": "ahead2", "position": [0, 0, 2], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "ahead8", "position": [0, 0, 8], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "left", "position": [-3, 0, 0], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "right", "position": [3, 0, 0.001], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "behind", "position": [0, 0, -4], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "beyond", "position": [0, 0, 20], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "short", "position": [0, 0, 2], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true, "range": 2.5, "volume": 0.5}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "ui", "position": [50, 0, 0], "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]}]}
    ]})");
    frames(1);
    // inverse distance from 1 m, brought to silence at the range (15 m by default)
    EXPECT_NEAR(heard("ahead2").left, 0.5 * (1.0 - 2.0 / 15.0), 1e-5);
    EXPECT_NEAR(heard("short").left, 0.5 * 0.5 * (1.0 - 2.0 / 2.5), 1e-5);
    EXPECT_GT(heard("ahead2").left, 3.0f * heard("ahead8").left);
    EXPECT_FLOAT_EQ(heard("ahead2").left, heard("ahead2").right);
    EXPECT_EQ(heard("beyond").left, 0.0f);
    EXPECT_EQ(heard("beyond").right, 0.0f);

    struct Case {
        const char* name;
        const char* direction;
        float left_over_right;
    };
    for (const Case& c : {Case{"left", "left", 4.0f}, Case{"right", "right", 0.25f}, Case{"ahead2", "ahead", 1.0f},
                          Case{"behind", "behind", 1.0f}}) {
        SCOPED_TRACE(c.name);
        const engine::HeardSource h = heard(c.name);
        EXPECT_TRUE(h.positional);
        EXPECT_STREQ(h.direction, c.direction);
        EXPECT_NEAR(h.left / h.right, c.left_over_right, 1e-3);
    }
    for (const char* flat : {"own", "ui"}) {
        SCOPED_TRACE(flat);
        EXPECT_FALSE(heard(flat).positional);
        EXPECT_EQ(heard(flat).left, 1.0f);
        EXPECT_EQ(heard(flat).right, 1.0f);
    }
}

// Captions on: a cue's caption is up while it plays, with its direction, held long enough to
// be read, then gone; a muted or out-of-range cue has none, and the master volume does not
// matter (a player who hears nothing still reads them).
TEST_F(Mix, ACaptionShowsWhileItsCueIsHeardAndGoesAfter) {
    engine.prefs.set_int("captions", 1);
    engine.listener.volume = 0.0f;
    load(R"({"objects": [
      {"name": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "padlock", "position": [-2, 0, 0.5], "components": [{"type": "AudioSource", "clip": "lukk_lahti"}]},
      {"name": "steps", "position": [0, 0, 6], "components": [{"type": "AudioSource", "clip": "karu_sammud", "loop": true}]},
      {"name": "hum", "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true, "mute": true}]},
      {"name": "far", "position": [0, 0, 40], "components": [{"type": "AudioSource", "clip": "laser_korb", "loop": true, "play_on_awake": true}]}
    ]})");
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "");
    source("padlock").play();
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "[padlock opens, left]");
    source("steps").play();
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "[padlock opens, left]  [heavy steps, ahead]");
    source("steps").stop();
    // The padlock's 0.8 s are over and the steps have stopped, but each caption stays up
    // 1.5 s from the start of its cue.
    seconds(1.2);
    EXPECT_FALSE(source("padlock").is_playing());
    EXPECT_EQ(engine.overlay.caption, "[padlock opens, left]  [heavy steps, ahead]");
    seconds(0.35);
    EXPECT_EQ(engine.overlay.caption, "");

    engine.prefs.set_int("captions", 0);
    source("padlock").play();
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "");
}

// A caption follows the clip its source names now, and the bank in use now: a script that
// renames a playing source's clip, or clips loaded anew, change what the caption says (the
// old bank's captions go with it).
TEST_F(Mix, ACaptionFollowsTheClipNamedNowAndTheBankInUse) {
    engine.prefs.set_int("captions", 1);
    load(R"({"objects": [
      {"name": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "steps", "position": [0, 0, 6], "components": [{"type": "AudioSource", "clip": "karu_sammud", "loop": true, "play_on_awake": true}]}
    ]})");
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "[heavy steps, ahead]");
    source("steps").clip = "laser_hum";
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "[laser hum, ahead]  [heavy steps, ahead]");
    seconds(1.6);
    EXPECT_EQ(engine.overlay.caption, "[laser hum, ahead]");

    std::string error;
    auto bank = engine::ClipBank::parse(R"({"clips": {"laser_hum": {"length": 1.0, "loops": true, "caption": "a new hum",
      "layers": [{"wave": "sine", "freq": 60, "gain": 0.3}]}}})", "test clips", &error);
    ASSERT_TRUE(bank) << error;
    engine.audio.use_clips(bank);
    frames(1);
    EXPECT_EQ(engine.overlay.caption, "[a new hum, ahead]");
}

// The device backend through SDL2_mixer, on the dummy driver (no sound card needed): a
// playing source holds a mixer channel at its gain, a muted one keeps the channel at volume
// 0, and a stopped one lets it go.
TEST_F(Mix, TheDeviceGivesEachPlayingSourceAChannelAtItsGain) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(engine.audio.open_device([](std::string_view) {}, &error)) << error;
    auto* device = dynamic_cast<engine::DeviceBackend*>(&engine.audio.backend());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->rate(), 44100);
    load(R"({"objects": [{"name": "hum", "components": [
        {"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true, "volume": 0.5}]}]})");
    frames(1);
    EXPECT_TRUE(device->is_voice_playing(0));
    EXPECT_EQ(device->voice_volume(0), 64);
    source("hum").set_mute(true);
    frames(1);
    EXPECT_TRUE(device->is_voice_playing(0));
    EXPECT_EQ(device->voice_volume(0), 0);
    source("hum").stop();
    frames(1);
    engine.audio.use_backend(std::make_unique<engine::NullBackend>());
}

// With a driver that cannot open, the device falls back to SDL's dummy driver with one line.
TEST_F(Mix, ADeviceThatCannotOpenFallsBackToTheDummyDriverWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    std::vector<std::string> lines;
    std::string error;
    auto device = engine::DeviceBackend::open([&](std::string_view l) { lines.emplace_back(l); }, &error);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->driver(), "dummy");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("audio: no sound device (", 0), 0u) << lines[0];
}

}  // namespace
