// The house drawn offscreen (run with SDL's offscreen driver, set by the test's properties):
// the first frame of a night is a picture and the same again from the same seed; the lights
// out darken it and the flashlight lights the middle of the view; the bear in front fills the
// middle with its fur and far off does not; a renderer switched off is gone from the next
// frame and back with it switched on.
//
// Each test plays a scenario whose `screenshot NAME` commands keep the frame as a picture.
//
// Sections: fixture; start; lights out and the flashlight; the bear; a renderer switched off.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/scenario.h"
#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/platform/display.h"
#include "engine/render/render_components.h"
#include "engine/scene/registry.h"
#include "game/registry.h"
#include "support/engine_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Fixture: one hidden display for the program, pictures kept by name.

constexpr int width = 480, height = 270;

struct Picture {
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    static double luma(const std::uint8_t* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; }
    // Mean luminance (0..255) over a box given as fractions of the picture.
    double mean(double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) const {
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++n) sum += luma(at(x, y));
        return n ? sum / n : 0;
    }
    double spread() const {
        const double m = mean();
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) sum += (luma(at(x, y)) - m) * (luma(at(x, y)) - m);
        return std::sqrt(sum / (width * height));
    }
};

// The middle of the view: a box a tenth of each side.
constexpr double mid0 = 0.45, mid1 = 0.55;

// The share of the middle box's pixels for which `test(this, other)` holds.
template <typename Test>
double share_of_middle(const Picture& a, const Picture& b, Test test) {
    int n = 0, hits = 0;
    for (int y = static_cast<int>(mid0 * height); y < static_cast<int>(mid1 * height); ++y)
        for (int x = static_cast<int>(mid0 * width); x < static_cast<int>(mid1 * width); ++x, ++n)
            hits += test(a.at(x, y), b.at(x, y));
    return static_cast<double>(hits) / n;
}

bool differs(const std::uint8_t* p, const std::uint8_t* q) {
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 6;
}
// A teddy bear's brown: red over green over blue, well apart.
bool fur(const std::uint8_t* p) { return p[0] > p[1] && p[1] > p[2] && p[0] - p[2] > 20; }

class HouseDrawn : public test::EngineFixture {
protected:
    static engine::Display* display() {
        static std::unique_ptr<engine::Display> d = [] {
            engine::DisplayOptions o;
            o.width = width;
            o.height = height;
            o.visible = false;
            std::string why;
            auto opened = engine::Display::open(o, why);
            EXPECT_TRUE(opened) << why;
            return opened;
        }();
        return d.get();
    }

    // Plays `script` on `e` (the fixture's engine unless given); each `screenshot NAME` keeps
    // the frame in pictures[NAME].
    void play(const std::string& script, engine::Engine* e = nullptr) {
        engine::Display* d = display();
        ASSERT_NE(d, nullptr);
        engine::Engine& on = e ? *e : engine;
        const app::ParsedScenario parsed = app::parse_scenario(script, "drawn");
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        app::RunnerOptions options{60, "mang", {}};
        options.screenshot = [&](const std::string& name, std::string& error) {
            return d->capture(on, width, height, pictures[name].rgba, error);
        };
        const app::RunResult run = app::run_scenario(on, parsed.scenario, options);
        ASSERT_EQ(run.status, 0) << run.message;
    }
    // Runs one frame and keeps it as pictures[name].
    void frame_as(const std::string& name) {
        frames(1);
        std::string error;
        ASSERT_TRUE(display()->capture(engine, width, height, pictures[name].rgba, error)) << error;
    }

    std::map<std::string, Picture> pictures;
};

// The night's start, as the player first sees it, with the lasers out of the way.
const char* const start = R"(seed 1
start mang
frames 2
set laser2_magamistuba.active 0
set laser2_koridor.active 0
)";

// ---------------------------------------------------------------------------------------------
// Start: a picture with things in it, and the same picture from the same seed in a new run.

TEST_F(HouseDrawn, TheHouseAtStartIsAPictureAndTheSameSeedDrawsItAgain) {
    play("seed 1\nstart mang\nframes 30\nscreenshot first\n");
    const Picture& first = pictures["first"];
    EXPECT_GT(first.spread(), 12.0) << "a picture, not a flat colour";
    EXPECT_GT(first.mean(), 20.0);

    engine::registry().reset_variables();
    engine::Engine again(test::quiet_config());
    again.ads.manual = true;
    play("seed 1\nstart mang\nframes 30\nscreenshot again\n", &again);
    EXPECT_TRUE(pictures["again"].rgba == first.rgba);
}

// ---------------------------------------------------------------------------------------------
// Lights out and the flashlight: by the kitchen's switch, looking over the dining room.

TEST_F(HouseDrawn, LightsOutDarkenTheHouseAndTheFlashlightLightsTheMiddle) {
    play(R"(seed 1
start mang
frames 2
place Player 22.85 6.15 -20.3 0
frames 5
screenshot lit
press tuledkustu
frames 2
screenshot dark
place taskulamp 22.85 6.4 -19.9
frames 40
press haameractive
frames 3
expect ontrigger#asikatte == 2
screenshot torch
)");
    const Picture &lit = pictures["lit"], &dark = pictures["dark"], &torch = pictures["torch"];
    EXPECT_GT(lit.mean(), 30.0);
    EXPECT_LT(dark.mean(), 0.2 * lit.mean()) << "lit " << lit.mean() << ", out " << dark.mean();
    // The torch's spot lies about the middle, a little below; the sides stay dark.
    const double middle = torch.mean(0.35, 0.4, 0.65, 0.8);
    const double sides = (torch.mean(0.0, 0.0, 0.1, 1.0) + torch.mean(0.9, 0.0, 1.0, 1.0)) / 2;
    EXPECT_GT(middle, 40.0);
    EXPECT_GT(middle, 5.0 * sides) << "middle " << middle << ", sides " << sides;
    EXPECT_GT(torch.mean(), dark.mean());
}

// ---------------------------------------------------------------------------------------------
// The bear: 2.5 m in front of the player it fills the middle of the view with its fur (the
// pixels it changes against the same frame without it); 11 m down the hall and to one side it
// is in the picture but not in the middle.

TEST_F(HouseDrawn, TheBearInFrontFillsTheMiddleWithItsFurAndFarOffDoesNot) {
    play(std::string(start) + R"(place karu 8.7 6.85 -19.7 -90
frames 1
screenshot near
set karu.active 0
frames 1
screenshot near_without
place Player 13 6.15 -16.3 90
frames 1
screenshot far_without
set karu.active 1
place karu 24 6.85 -14.2 -90
frames 1
screenshot far
)");
    const Picture &near = pictures["near"], &near_without = pictures["near_without"];
    EXPECT_GT(share_of_middle(near, near_without, differs), 0.9);
    EXPECT_GT(share_of_middle(near, near_without, [](const std::uint8_t* p, const std::uint8_t*) { return fur(p); }),
              0.8);
    const Picture &far = pictures["far"], &far_without = pictures["far_without"];
    EXPECT_LT(share_of_middle(far, far_without, differs), 0.05);
    int changed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) changed += differs(far.at(x, y), far_without.at(x, y));
    EXPECT_GT(changed, 100) << "far off, the bear is still in the picture";
}

// ---------------------------------------------------------------------------------------------
// A renderer switched off: the wall ahead of the player (bedroom 1's east wall) is gone from
// the next frame, the living room showing through, and back when switched on again.

TEST_F(HouseDrawn, ASwitchedOffRendererIsGoneFromTheNextFrameAndBackWhenSwitchedOn) {
    play(start);
    auto* renderer = object("living_wall_west_3").get_component<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    frame_as("wall");
    renderer->set_enabled(false);
    frame_as("gone");
    renderer->set_enabled(true);
    frame_as("back");
    const Picture &wall = pictures["wall"], &gone = pictures["gone"], &back = pictures["back"];
    EXPECT_GT(share_of_middle(gone, wall, differs), 0.5);
    EXPECT_EQ(share_of_middle(back, wall, differs), 0.0);
}

}  // namespace
