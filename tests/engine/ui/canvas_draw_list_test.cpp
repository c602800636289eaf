// What the canvas draws, read from its quads without GL: buttons' three looks, the joystick's
// knob at its deflection, a slider's fill, a toggle's tick, texts inside their rectangles at
// the window's pixel size, and the overlay's panels drawn last.

#include <algorithm>
#include <optional>

#include "engine/core/object.h"
#include "engine/ui/canvas_draw_list.h"
#include "engine/ui/joystick.h"
#include "support/engine_fixture.h"

namespace {

using engine::CanvasVertex;
using engine::Vec2;

// The rectangles are picked so that expected pixels can be worked out by hand at 1920x1080, where
// one canvas unit is one pixel. Anchors and positions count from the top left with y growing
// downwards, so the stick, anchored at y 1 with position -300, has its centre at 1080 - 300 = 780.
// The button's label is the one Text here, which lets the tests take every glyph quad as part of
// it.
constexpr const char* scene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "button", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "position": [100, 100], "size": [400, 100]},
      {"type": "Image", "color": [0.5, 0.2, 0.1, 1.0]}, {"type": "Button"}],
     "children": [{"name": "label", "components": [
       {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
       {"type": "Text", "text": "PLAY AGAIN", "font_size": 44}]}]},
    {"name": "slider", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "position": [100, 300], "size": [800, 60]},
      {"type": "Image", "color": [0.2, 0.2, 0.2, 1.0]}, {"type": "Slider", "min_value": 0, "max_value": 2, "value": 0.5}]},
    {"name": "toggle", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "position": [100, 500], "size": [800, 90]},
      {"type": "Image", "color": [0.1, 0.1, 0.1, 1.0]}, {"type": "Toggle", "is_on": true}]},
    {"name": "stick", "components": [
      {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "position": [300, -300], "size": [300, 300]},
      {"type": "Image", "sprite": "joystick", "color": [1, 1, 1, 0.35]}, {"type": "Joystick", "handle_range": 120}]},
    {"name": "look", "components": [
      {"type": "RectTransform", "anchor_min": [0.5, 0], "anchor_max": [1, 1], "size": [0, 0]}, {"type": "PointerArea"}]}]}
]})";

// One drawn rectangle in window pixels, with y0 above y1. The colour is packed with red in the
// lowest byte and alpha in the highest, so alpha() shifts by 24 and red() only masks.
struct Quad {
    float x0, y0, x1, y1;
    std::uint32_t rgba;
    bool glyph;
    Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    float alpha() const { return static_cast<float>(rgba >> 24) / 255.0f; }
    float red() const { return static_cast<float>(rgba & 0xff) / 255.0f; }
};

class DrawList : public test::EngineFixture {
protected:
    void SetUp() override {
        load(scene);
        frames(1);
    }
    // Rebuilds the list from the current state on each call, so a test sees a changed component or
    // overlay at once. Six vertices make one quad, two triangles, and vertices 0 and 2 are its
    // opposite corners; the colour and the glyph flag are read from vertex 0 for the whole quad.
    std::vector<Quad> build(int w = 1920, int h = 1080) {
        list.build(engine.scene(), engine.ui, engine.overlay, w, h);
        std::vector<Quad> quads;
        const auto& v = list.vertices();
        for (std::size_t i = 0; i + 5 < v.size(); i += 6)
            quads.push_back({v[i].x, v[i].y, v[i + 2].x, v[i + 2].y, v[i].rgba, v[i].glyph > 0.5f});
        return quads;
    }
    // The sprite quad covering exactly `r` (window pixels), if any.
    static std::optional<Quad> covering(const std::vector<Quad>& quads, float x0, float y0, float x1, float y1) {
        // Half a pixel of slack absorbs float rounding in the layout. Quads are searched in
        // drawing order, so the lowest one wins when several cover the same rectangle.
        for (const Quad& q : quads)
            if (!q.glyph && std::abs(q.x0 - x0) < 0.5f && std::abs(q.y0 - y0) < 0.5f && std::abs(q.x1 - x1) < 0.5f &&
                std::abs(q.y1 - y1) < 0.5f)
                return q;
        return std::nullopt;
    }
    engine::CanvasDrawList list;
};

TEST_F(DrawList, ButtonLooksNormalPressedAndDisabled) {
    // Each call builds afresh, so every look() reads the button as it is at that moment, not as it
    // was when the test began.
    auto look = [&] { return covering(build(), 100, 100, 500, 200); };
    ASSERT_TRUE(look());
    const float normal = look()->red();
    EXPECT_NEAR(normal, 0.5f, 0.01f);
    // The press lands at the button's centre, and a frame runs before the colour is read so that
    // the button has taken the event. With a normal red of 0.5, held must come out below 0.4.
    engine.input.push_pointer({engine::PointerEvent::Kind::down, 0, {300, 150}});
    frames(1);
    EXPECT_LT(look()->red(), normal * 0.8f) << "darker while held";
    engine.input.push_pointer({engine::PointerEvent::Kind::up, 0, {300, 150}});
    frames(1);
    EXPECT_NEAR(look()->red(), normal, 0.01f);
    // No frame is run after this: the draw list reads interactable itself while building.
    object("button").get_component<engine::Button>()->interactable = false;
    EXPECT_LT(look()->alpha(), 0.7f) << "disabled: faint";
    for (const Quad& q : build())
        if (q.glyph) {
            EXPECT_LT(q.alpha(), 0.5f) << "and so is its label";
        }
}

TEST_F(DrawList, KnobFollowsTheDeflectionAndTheLookAreaDrawsNothing) {
    engine::Joystick& j = *object("stick").get_component<engine::Joystick>();
    const Vec2 centre{300, 1080 - 300};
    auto knob = [&] {
        // The knob is the small quad drawn right after the joystick's base.
        std::vector<Quad> quads = build();
        // The width is what tells the base apart, as the button's centre is also at x 300 but it
        // is 400 wide. Stopping one short of the end keeps quads[i + 1] in range.
        for (std::size_t i = 0; i + 1 < quads.size(); ++i)
            if (std::abs(quads[i].x1 - quads[i].x0 - 300) < 0.5f && std::abs(quads[i].centre().x - centre.x) < 0.5f)
                return quads[i + 1];
        ADD_FAILURE() << "no joystick base";
        // ADD_FAILURE records the failure but does not leave the lambda, so an empty quad is
        // returned for the callers to go on with.
        return Quad{};
    };
    EXPECT_NEAR(knob().centre().x, centre.x, 0.01f);
    EXPECT_NEAR(knob().centre().y, centre.y, 0.01f);
    // Full deflection to the right moves the knob by the whole handle_range of 120, from x 300 to
    // 420.
    j.hold({1, 0});
    EXPECT_NEAR(knob().centre().x, centre.x + 120, 0.01f);
    // The key goes down before the hold is released, and the frame then lets the stick read the
    // keys. Down the screen is +y, so the knob's centre goes from 780 to 900.
    engine.input.push_key("s", true);
    j.release();
    frames(1);
    EXPECT_NEAR(knob().centre().y, centre.y + 120, 0.01f) << "the keys push it down the screen";
    EXPECT_FALSE(covering(build(), 960, 0, 1920, 1080)) << "the look area is invisible";
}

TEST_F(DrawList, SliderFillsToItsValueAndToggleShowsItsTick) {
    std::vector<Quad> quads = build();
    // The value 0.5 in the range 0 to 2 is a quarter, so the fill spans x 100 to 300. It is a bar
    // 24 pixels high in the middle of the 60 high slider, hence 318 to 342.
    EXPECT_TRUE(covering(quads, 100, 300 + 18, 100 + 800 * 0.25f, 300 + 42)) << "a quarter of the way";
    std::size_t on = build().size();
    object("toggle").get_component<engine::Toggle>()->set_is_on(false);
    EXPECT_EQ(build().size(), on - 1) << "the tick goes with the state";
}

TEST_F(DrawList, TextsStayInsideTheirRectanglesAtTheWindowsPixelSize) {
    float glyph_height_1080 = 0;
    // The order matters: 1080 comes before 2160 so that its glyph height is known when the doubled
    // one is compared with it.
    for (int h : {720, 1080, 2160}) {
        SCOPED_TRACE(h);
        const int w = h * 16 / 9;
        const float s = static_cast<float>(h) / 1080.0f;
        float tallest = 0;
        int glyphs = 0;
        for (const Quad& q : build(w, h)) {
            if (!q.glyph) continue;
            ++glyphs;
            // The button's rectangle scales with the window: at 720 high, s is 2/3 and x runs from
            // about 67 to 333. One pixel of slack allows for glyph edges.
            EXPECT_GE(q.x0, 100 * s - 1);
            EXPECT_LE(q.x1, 500 * s + 1);
            EXPECT_GE(q.y0, 100 * s - 1);
            EXPECT_LE(q.y1, 200 * s + 1);
            tallest = std::max(tallest, q.y1 - q.y0);
        }
        EXPECT_EQ(glyphs, 9) << "PLAY AGAIN without its space";
        if (h == 1080) glyph_height_1080 = tallest;
        if (h == 2160) {
            EXPECT_NEAR(tallest, 2 * glyph_height_1080, 2.0f) << "baked at twice the size, not stretched";
        }
    }
}

TEST_F(DrawList, OverlayPanelsComeLast) {
    std::size_t screen_quads = build().size();
    engine.overlay.pause = {true, "Paused", "Click, tap or press a key to go on"};
    engine.overlay.caption = "A door creaks";
    std::vector<Quad> quads = build();
    // This has to stop the test on failure, as front() and back() below need at least one added
    // quad.
    ASSERT_GT(quads.size(), screen_quads);
    // The screen's own quads keep their count and come first, so everything from index
    // screen_quads on belongs to the overlay.
    std::vector<Quad> added(quads.begin() + static_cast<long>(screen_quads), quads.end());
    EXPECT_FALSE(added.front().glyph) << "the caption's bar";
    auto shade = covering(added, 0, 0, 1920, 1080);
    ASSERT_TRUE(shade) << "the pause panel covers the window";
    // The caption has only 11 characters besides spaces, so passing 30 takes the pause panel's
    // title and hint, which have 32 between them.
    EXPECT_GT(std::count_if(added.begin(), added.end(), [](const Quad& q) { return q.glyph; }), 30);
    EXPECT_TRUE(added.back().glyph) << "its text over everything";
}

}  // namespace
