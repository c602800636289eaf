// The program's pause between the devices and the engine: no frame runs while paused, the
// panel says how to go on, releases pass so nothing stays held, the press that resumes is
// held back, and the first frame after it does not make up for the time away.

#include "engine/input/input.h"
#include "engine/audio/backend.h"
#include "engine/ui/pause_layer.h"
#include "support/engine_fixture.h"

namespace {

using engine::PauseLayer;
using engine::PointerEvent;

class Pause : public test::EngineFixture {
protected:
    Pause() { load(R"({"objects": []})"); }

    // A device event through the layer, as the window sends it.
    void key(const char* name, bool down) {
        if (layer.admit(down, engine.overlay)) engine.input.push_key(name, down);
    }
    void touch(PointerEvent::Kind kind, int finger, engine::Vec2 at) {
        if (layer.admit(kind == PointerEvent::Kind::down, engine.overlay)) engine.input.push_pointer({kind, finger, at});
    }
    bool frame(double wall = 1.0 / 60.0) { return layer.run_frame(engine, wall); }

    PauseLayer layer;
};

TEST_F(Pause, NoGameTimePassesAndTheFirstPressResumes) {
    key("w", true);
    touch(PointerEvent::Kind::down, 1, {1500, 500});
    ASSERT_TRUE(frame());
    double clock = engine.time.now();
    EXPECT_FALSE(engine.overlay.pause.shown);

    layer.pause(engine.overlay);                                 // focus lost
    EXPECT_TRUE(engine.overlay.pause.shown);
    EXPECT_EQ(engine.overlay.pause.title, "Paused");
    EXPECT_FALSE(engine.overlay.pause.body.empty());
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(frame(0.1));
    EXPECT_EQ(engine.time.now(), clock) << "no frame of game time passed";

    // Releases while paused pass on, so nothing stays held once the game goes on.
    key("w", false);
    touch(PointerEvent::Kind::up, 1, {1500, 500});
    // The press that resumes is not the game's.
    key("space", true);
    EXPECT_FALSE(layer.is_paused());
    EXPECT_FALSE(engine.overlay.pause.shown);
    key("space", false);

    ASSERT_TRUE(frame(42.0));                      // the wall clock ran on while away
    EXPECT_NEAR(engine.time.now() - clock, layer.resume_frame_time, 1e-9) << "one ordinary frame";
    EXPECT_FALSE(engine.input.is_key_held("w"));
    EXPECT_FALSE(engine.input.was_key_pressed("space"));
    EXPECT_FALSE(engine.input.is_key_held("space"));
    EXPECT_EQ(engine.input.touch_count(), 0);
    ASSERT_TRUE(frame(0.05));
    EXPECT_NEAR(engine.time.now() - clock, layer.resume_frame_time + 0.05, 1e-9) << "then the measured time again";
}

TEST_F(Pause, ATapOrClickResumesToo) {
    for (int finger : {3, -1}) {
        SCOPED_TRACE(finger);
        layer.pause(engine.overlay);
        touch(PointerEvent::Kind::move, finger, {10, 10});
        EXPECT_TRUE(layer.is_paused()) << "moving is no press";
        touch(PointerEvent::Kind::down, finger, {10, 10});
        EXPECT_FALSE(layer.is_paused());
        touch(PointerEvent::Kind::up, finger, {10, 10});
        ASSERT_TRUE(frame());
        EXPECT_EQ(engine.input.touch_count(), 0);
        EXPECT_FALSE(engine.input.is_mouse_held());
    }
}

TEST_F(Pause, LosingTheWindowReleasesWhatWasHeld) {
    // A finger on the stick, a key, the mouse button and a stick pushed when the window goes;
    // nothing may stay held once the game goes on.
    touch(PointerEvent::Kind::down, 2, {200, 900});
    key("w", true);
    ASSERT_TRUE(frame());
    key("d", true);                                // pressed, not yet seen by a frame
    touch(PointerEvent::Kind::down, -1, {1500, 300});
    engine.input.push_gamepad_axis(engine::GamepadAxis::left_y, -1.0f);
    engine.input.push_release_all();
    layer.pause(engine.overlay);
    key("return", true);                           // resumes
    key("return", false);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(frame());
    EXPECT_EQ(engine.input.touch_count(), 0);
    EXPECT_FALSE(engine.input.is_mouse_held());
    for (const char* k : {"w", "d", "return"}) EXPECT_FALSE(engine.input.is_key_held(k)) << k;
    EXPECT_EQ(engine.input.movement_keys(), engine::Vec2(0.0f));
}

// The sound holds with the game: the backend is told on the first frame that does not run and
// again on the first that does.
struct CountingPauses : engine::AudioBackend {
    int rate() const override { return 0; }
    void play(int, const engine::Clip&, bool) override {}
    void stop(int) override {}
    void set_gains(int, float, float) override {}
    void set_master(float) override {}
    std::vector<bool>* calls = nullptr;
    void set_paused(bool paused) override {
        if (calls->empty() || calls->back() != paused) calls->push_back(paused);
    }
};

TEST_F(Pause, TheSoundHoldsWhilePaused) {
    std::vector<bool> calls;
    auto backend = std::make_unique<CountingPauses>();
    backend->calls = &calls;
    engine.audio.use_backend(std::move(backend));
    EXPECT_TRUE(frame());
    layer.pause(engine.overlay);
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    layer.resume(engine.overlay);
    EXPECT_TRUE(frame());
    EXPECT_EQ(calls, (std::vector<bool>{false, true, false}));
}

}  // namespace
