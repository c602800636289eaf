// Runs in the window: a run with touches sent through the window's own event queue and frames of
// uneven length as the real clock gives them is written as a scenario by the recorder, and
// replayed headless by the scenario runner it writes the very same trace and ends in the very
// same state; the built-in player plays in the window until a person touches it.

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/autoplay.h"
#include "app/recorder.h"
#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/display.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/registry.h"
#include "game/state/shared_state.h"

namespace {

struct Outcome {
    std::string trace;
    engine::Vec3 player{0.0f};
    engine::Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    std::string screen;
    double clock = 0.0;
};

engine::EngineConfig quiet(std::uint32_t seed) {
    engine::EngineConfig c;
    c.echo_log = false;
    c.seed = seed;
    return c;
}

Outcome outcome_of(engine::Engine& e, const std::ostringstream& trace) {
    Outcome o;
    o.trace = trace.str();
    if (engine::Object* p = e.scene() ? e.scene()->find("Player") : nullptr) {
        o.player = p->position();
        o.turn = p->rotation();
    }
    o.screen = e.screen();
    o.clock = e.time.now();
    return o;
}

TEST(Replay, ARunInTheWindowReplaysHeadlessFrameForFrame) {
    game::register_all(engine::registry());
    std::string why;
    std::unique_ptr<engine::Display> display = engine::Display::open({.width = 1280, .height = 720, .visible = false}, why);
    ASSERT_TRUE(display) << why;

    // The recorded run: the house, a thumb on the joystick walking the player east into the
    // bedroom's beam and a finger dragging the view, on frames of the lengths a busy window has.
    game::shared::reset_shared_state();
    std::ostringstream scenario, recorded_trace;
    Outcome recorded;
    std::int64_t frames = 0;
    {
        engine::Engine e(quiet(4242));
        e.trace.open(&recorded_trace);
        app::trace_prefs(e);
        app::Recorder recorder(e, scenario, "mang");
        std::string error;
        ASSERT_TRUE(e.open_screen_now("mang", &error)) << error;
        const engine::Rect stick = engine::screen_rect(*e.scene()->find("leftController"));
        const float sx = stick.center().x / 1920.0f, sy = stick.center().y / 1080.0f;
        const double steps[] = {1.0 / 60.0, 0.021, 1.0 / 75.0, 0.0173, 1.0 / 30.0, 0.016};
        using T = engine::Display::Touch;
        for (int i = 0; i < 300; ++i) {
            if (i == 4) display->send_touch(T::down, 3, sx, sy - 0.06f);  // forward
            if (i == 9) display->send_touch(T::down, 4, 0.75f, 0.5f);
            if (i > 9 && i < 50) display->send_touch(T::move, 4, 0.75f + 0.0013f * static_cast<float>(i - 9), 0.5f);
            if (i == 50) display->send_touch(T::up, 4, 0.75f + 0.0013f * 41.0f, 0.5f);
            if (i == 220) display->send_touch(T::up, 3, sx, sy - 0.06f);
            display->poll(e);
            e.run_frame(steps[i % std::size(steps)]);
        }
        frames = recorder.frames();
        recorded = outcome_of(e, recorded_trace);
    }
    EXPECT_EQ(frames, 300);
    const std::string text = scenario.str();
    EXPECT_NE(text.find("seed 4242\n"), std::string::npos);
    EXPECT_NE(text.find("start mang\n"), std::string::npos);
    EXPECT_NE(text.find("touch down 3 "), std::string::npos);
    EXPECT_NE(text.find("step 0.021\n"), std::string::npos);
    // The walk went on: the player left where the night starts, and the beam's burn was heard.
    EXPECT_GT(glm::distance(recorded.player, engine::Vec3(6.2f, 6.15f, -19.7f)), 1.0f);
    EXPECT_NE(recorded.trace.find("\"what\":\"unmute\""), std::string::npos) << "the burn sounded";

    // The replay, headless, in an engine seeded otherwise: the scenario seeds it.
    game::shared::reset_shared_state();
    app::ParsedScenario parsed = app::parse_scenario(text, "recorded.scn");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    std::ostringstream replayed_trace;
    engine::Engine e(quiet(1));
    e.trace.open(&replayed_trace);
    app::trace_prefs(e);
    app::RunResult r = app::run_scenario(e, parsed.scenario, {.fps = 60, .first_screen = "intro"});
    ASSERT_EQ(r.status, 0) << r.message;
    const Outcome replayed = outcome_of(e, replayed_trace);
    EXPECT_EQ(replayed.trace, recorded.trace);
    EXPECT_EQ(replayed.player, recorded.player);
    EXPECT_EQ(replayed.turn, recorded.turn);
    EXPECT_EQ(replayed.screen, recorded.screen);
    EXPECT_EQ(replayed.clock, recorded.clock);
    game::shared::reset_shared_state();
}

}  // namespace

namespace {

// The built-in player in the window: it passes the menu on its own, and a person's touch takes
// the game back at once, so the tutorial it had reached is where the run stays.
TEST(AutoplayInTheWindow, PlaysUntilAPersonTouchesTheScreen) {
    game::register_all(engine::registry());
    std::string why;
    std::unique_ptr<engine::Display> display = engine::Display::open({.width = 640, .height = 360, .visible = false}, why);
    ASSERT_TRUE(display) << why;
    game::shared::reset_shared_state();
    engine::Engine e(quiet(7));
    std::string error;
    ASSERT_TRUE(e.open_screen_now("avascene", &error)) << error;
    app::Options options;
    app::WindowRunOptions run;
    run.seconds = 3.0;
    bool touched = false;
    std::string screen_when_touched;
    run.before_frame = [&](engine::Engine& engine) {
        if (touched || engine.time.now() < 1.0) return;
        touched = true;
        screen_when_touched = engine.screen();
        display->send_touch(engine::Display::Touch::down, 9, 0.05f, 0.05f);
        display->send_touch(engine::Display::Touch::up, 9, 0.05f, 0.05f);
    };
    ASSERT_EQ(app::run_autoplay_window(e, *display, options, run), 0);
    EXPECT_EQ(screen_when_touched, "opetustseen") << "the player pressed play on its own";
    EXPECT_EQ(e.screen(), "opetustseen") << "and pressed nothing after the touch";
    const auto& lines = e.log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "autoplay: a real input took the game back"), lines.end());
    game::shared::reset_shared_state();
}

}  // namespace
