// Every screen drawn offscreen and looked at: not blank, each unlike the others, the menu's
// labels legible inside their rectangles, the joystick drawn in the house; and a touch sent
// through the window's own event queue onto the play button where it is drawn reaches the
// tutorial, so what is drawn and what is hit agree.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/platform/display.h"
#include "support/engine_fixture.h"

namespace {

constexpr int width = 1280, height = 720;

struct Picture {
    std::vector<std::uint8_t> rgba;
    // Pixels lie row by row, four bytes each, so (1, 1) starts at byte (1280 + 1) * 4 = 5124.
    // Nothing checks the range; callers keep x and y inside the picture.
    const std::uint8_t* at(int x, int y) const { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
    float luminance(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        // The three weights add up to 1, so the result stays on the bytes' own scale, 0 for black
        // to 255 for white. The thresholds in the tests below are on that scale.
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
};

// The share of pixels that differ from the picture's most common colour.
float busy_share(const Picture& p) {
    // Each colour is packed into one integer as the map's key. Alpha is left out, so two pixels
    // that differ only in alpha count as the same colour.
    std::map<std::uint32_t, int> counts;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        ++counts[p.rgba[i] | p.rgba[i + 1] << 8 | p.rgba[i + 2] << 16];
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    // The most common colour counts as the background. The 0.003 asked for below is about 2,765 of
    // the 921,600 pixels.
    return 1.0f - static_cast<float>(most) / static_cast<float>(width * height);
}

// Mean absolute difference over all channels, 0..255.
float difference(const Picture& a, const Picture& b, int x0 = 0, int y0 = 0, int x1 = width, int y1 = height) {
    double sum = 0;
    // The box is half open, x1 and y1 excluded, and must hold at least one pixel because the sum
    // is divided by its area. The bytes become int before the subtraction, so a darker pixel minus
    // a brighter one does not wrap.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return static_cast<float>(sum / (3.0 * (x1 - x0) * (y1 - y0)));
}

// One hidden display serves the whole suite, opened before its first test and deleted after its
// last. Tests draw the fixture's engine through it and compare the pictures.
class Drawn : public test::EngineFixture {
protected:
    static void SetUpTestSuite() {
        std::string why;
        // The raw static pointer takes ownership here, and TearDownTestSuite deletes it. A failure
        // leaves it null and keeps the reason, which SetUp then reports for each test instead of
        // letting it run on a null display.
        display_ = engine::Display::open({.width = width, .height = height, .visible = false}, why).release();
        if (!display_) why_ = why;
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(display_) << why_; }

    void open(const std::string& screen, double seconds = 0.5) {
        std::string error;
        ASSERT_TRUE(engine.open_screen_now(screen, &error)) << error;
        // The parameter hides the fixture's method of the same name, hence the this->.
        this->seconds(seconds);
    }
    Picture capture() {
        Picture p;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns a Picture.
        EXPECT_TRUE(display_->capture(engine, width, height, p.rgba, error)) << error;
        return p;
    }
    // An object's rectangle in the picture's pixels (16:9: one scale for both axes).
    struct Box {
        int x0, y0, x1, y1;
    };
    Box box(const std::string& name) {
        engine::Rect r = engine::screen_rect(object(name), engine::reference_resolution);
        // Scales from the reference canvas to picture pixels. The width alone gives the factor,
        // which holds only while both have the same shape.
        float s = static_cast<float>(width) / engine::reference_resolution.x;
        return {static_cast<int>(r.x * s), static_cast<int>(r.y * s), static_cast<int>((r.x + r.width) * s),
                static_cast<int>((r.y + r.height) * s)};
    }

    static engine::Display* display_;
    static std::string why_;
};

engine::Display* Drawn::display_ = nullptr;
std::string Drawn::why_;

TEST_F(Drawn, EveryScreenIsDrawnAndUnlikeTheOthers) {
    struct Shot {
        const char* screen;
        double seconds;
    };
    const Shot shots[] = {{"intro", 0.5},       {"avascene", 0.5}, {"settings", 0.5}, {"opetustseen", 0.5},
                          {"difficultyscene", 0.5}, {"surnud", 0.5},   {"mang", 0.5},     {"voitnud", 0.5},
                          {"countdown", 0.5}};
    std::vector<std::pair<std::string, Picture>> pictures;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.screen);
        open(s.screen, s.seconds);
        // A screen that moved on by itself during the half second would be pictured under the
        // wrong name, so the test stops here.
        ASSERT_EQ(engine.screen(), s.screen);
        Picture p = capture();
        EXPECT_GT(busy_share(p), 0.003f) << "not one flat colour";
        // Each picture is compared with all those before it, so the nine screens make 36 pairs. It
        // is moved into the list only after its own comparisons are done.
        for (const auto& [other, q] : pictures) EXPECT_GT(difference(p, q), 1.0f) << "looks like " << other;
        pictures.emplace_back(s.screen, std::move(p));
    }
}

TEST_F(Drawn, MenuLabelsStandOutInsideTheirRectangles) {
    open("avascene");
    Picture p = capture();
    for (const char* label : {"mangu_label", "seaded_label", "insta_label", "youtube_label"}) {
        SCOPED_TRACE(label);
        Box b = box(label);
        // The button behind the label is dark; its text is white: many bright pixels, many
        // dark ones, inside the label's own rectangle.
        int bright = 0, dark = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                float l = p.luminance(x, y);
                bright += l > 180.0f;
                dark += l < 60.0f;
            }
        // For a label of 200 by 50 pixels the area is 10,000: more than 50 pixels must be bright
        // and more than 5,000 dark.
        int area = (b.x1 - b.x0) * (b.y1 - b.y0);
        EXPECT_GT(bright, area / 200) << "text drawn";
        EXPECT_GT(dark, area / 2) << "on its button, not a filled block";
    }
}

TEST_F(Drawn, JoystickIsDrawnInTheHouse) {
    open("mang");
    Picture with = capture();
    // The test runs no frame between the two captures, so the joystick is the only thing it
    // changes in the scene.
    object("leftController").set_active(false);
    Picture without = capture();
    Box b = box("leftController");
    EXPECT_GT(difference(with, without, b.x0, b.y0, b.x1, b.y1), 10.0f) << "its base and knob";
    // The right half is compared because the joystick lies on the left; a difference there would
    // mean that hiding it disturbed something else.
    EXPECT_LT(difference(with, without, width / 2, 0, width, height), 0.01f) << "and nothing else";
}

TEST_F(Drawn, ATouchOnThePlayButtonWhereItIsDrawnReachesTheTutorial) {
    open("avascene");
    Picture p = capture();
    // Find the play button by its colour (a dark red no other element of the menu has).
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (c[0] > 90 && c[0] < 140 && c[1] < 40 && c[2] < 40) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // This must stop the test before the averages below, which divide by n.
    ASSERT_GT(n, 1000) << "the play button is drawn";
    // The mean of the matching pixels is the button's centre. Half a pixel moves from the pixel's
    // corner to its middle, and the division gives the window fraction that send_touch takes: a
    // mean of 639.5 gives 640 / 1280 = 0.5.
    const float x = (static_cast<float>(sx) / static_cast<float>(n) + 0.5f) / width;
    const float y = (static_cast<float>(sy) / static_cast<float>(n) + 0.5f) / height;
    display_->send_touch(engine::Display::Touch::down, 7, x, y);
    display_->send_touch(engine::Display::Touch::up, 7, x, y);
    // Both touch events are already queued. The loop gives them up to five frames to take effect
    // and ends as soon as the screen changes.
    for (int i = 0; i < 5 && engine.screen() == "avascene"; ++i) {
        display_->poll(engine);
        engine.run_frame(1.0 / 60.0);
    }
    EXPECT_EQ(engine.screen(), "opetustseen");
}

TEST_F(Drawn, TwoFingersThroughTheWindowWalkAndLookByTheirIds) {
    open("mang");
    // Polling comes first so that touches queued since the last step are handed to the engine
    // before the frame that should use them.
    auto step = [&] {
        display_->poll(engine);
        engine.run_frame(1.0 / 60.0);
    };
    auto yaw = [&] { return engine::to_euler_degrees(object("Player").rotation()).y; };
    engine::Rect stick = engine::screen_rect(object("leftController"));
    // The stick's rectangle is in canvas units of 1920 by 1080, while touches are fractions of the
    // window.
    const float sx = stick.center().x / 1920.0f, sy = stick.center().y / 1080.0f;
    display_->send_touch(engine::Display::Touch::down, 11, sx, sy - 0.05f);   // the walking thumb
    display_->send_touch(engine::Display::Touch::down, 12, 0.75f, 0.5f);      // the looking one
    step();
    const float before = yaw();
    // The thumb lifts in the same step in which the other finger moves. If fingers were told apart
    // by their place in a list, the second would take the first one's place and the view would
    // jump.
    display_->send_touch(engine::Display::Touch::up, 11, sx, sy - 0.05f);
    display_->send_touch(engine::Display::Touch::move, 12, 0.755f, 0.5f);     // 9.6 canvas pixels
    step();
    step();                        // the body may turn a frame after the drag is measured
    // The finger moves 0.005 of 1920, or 9.6 canvas pixels, which makes 19.2 degrees. The
    // remainder handles a turn through north: from 350 to 9.2 the plain difference is -340.8, and
    // it becomes 19.2.
    EXPECT_NEAR(std::remainder(yaw() - before, 360.0f), 19.2f, 0.05f) << "2 degrees a canvas pixel, no jump";
    display_->send_touch(engine::Display::Touch::up, 12, 0.755f, 0.5f);
    step();
    step();
    EXPECT_EQ(engine.input.touch_count(), 0);
}

TEST_F(Drawn, OverlayLayersAreDrawnOverTheScreen) {
    open("avascene");
    Picture plain = capture();
    auto mean_luminance = [](const Picture& p, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += p.luminance(x, y);
        return sum / ((x1 - x0) * (y1 - y0));
    };
    engine.overlay.caption = "A floorboard creaks upstairs";
    Picture captioned = capture();
    EXPECT_GT(difference(captioned, plain, width / 4, height / 2, width * 3 / 4, height * 3 / 4), 1.0f)
        << "the caption bar over the lower middle";
    EXPECT_LT(difference(captioned, plain, 0, 0, width, height / 2), 0.01f) << "and nowhere else";
    EXPECT_LT(difference(captioned, plain, 0, height * 3 / 4, width, height), 0.01f);
    // Cleared so that the pause picture below differs from the plain one by the pause panel alone.
    engine.overlay.caption.clear();

    engine.overlay.pause = {true, "Paused", "Click, tap or press a key to go on"};
    Picture paused = capture();
    // The buttons below are dimmed under the panel; the panel's title is bright.
    Box photos = box("insta");
    EXPECT_LT(mean_luminance(paused, photos.x0, photos.y0, photos.x1, photos.y1),
              0.5 * mean_luminance(plain, photos.x0, photos.y0, photos.x1, photos.y1));
    int bright = 0;
    // The box is the 120 rows just above the middle, over the central third of the width: 51,240
    // pixels, of which about 4 percent must be bright.
    for (int y = height / 2 - 120; y < height / 2; ++y)
        for (int x = width / 3; x < width * 2 / 3; ++x) bright += paused.luminance(x, y) > 200.0f;
    EXPECT_GT(bright, 2000) << "\"Paused\" written in the middle";
}

}  // namespace
