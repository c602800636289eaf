// The canvas at any aspect: its size follows the window's, the anchors keep elements at their
// edges and centres, and what a pointer hits follows the same layout.

#include "engine/core/object.h"
#include "engine/ui/joystick.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vec2;

// The window is divided by the smaller of width / 1920 and height / 1080, so neither side of the
// canvas falls below the reference. For 3440x1440 that is min(1.79, 1.33), giving 2580x1080; for
// 1024x768 it is 0.533, giving 1920x1440.
TEST(CanvasLayout, CanvasKeepsTheReferenceAndGrowsAlongTheLongerSide) {
    struct Case {
        int width, height;
        Vec2 canvas;
    };
    const Case cases[] = {
        {1920, 1080, {1920, 1080}}, {1280, 720, {1920, 1080}}, {3840, 2160, {1920, 1080}},
        {1024, 768, {1920, 1440}},                                   // 4:3
        {2560, 1080, {2560, 1080}}, {3440, 1440, {2580, 1080}},      // 21:9
        {1080, 1920, {1920, 3413.333f}},                             // a portrait phone
        {0, 0, {1920, 1080}},                                        // minimised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Vec2 canvas = engine::canvas_size_for(c.width, c.height);
        EXPECT_NEAR(canvas.x, c.canvas.x, 0.01f);
        EXPECT_NEAR(canvas.y, c.canvas.y, 0.01f);
        // A minimised window has no aspect to compare, and 0 / 0 would give NaN.
        if (c.width > 0) {
            EXPECT_NEAR(canvas.x / canvas.y, static_cast<float>(c.width) / static_cast<float>(c.height), 1e-4f);
        }
    }
}

class CanvasAtAspect : public test::EngineFixture {};

TEST_F(CanvasAtAspect, HouseKeepsItsAnchorsAndHitsWhatItLaysOut) {
    std::string error;
    ASSERT_TRUE(engine.open_screen_now("mang", &error)) << error;
    frames(1);
    for (Vec2 canvas : {Vec2{1920, 1080}, Vec2{1920, 1440}, Vec2{2520, 1080}, Vec2{1920, 3413}}) {
        SCOPED_TRACE(std::to_string(canvas.x) + "x" + std::to_string(canvas.y));
        // Setting the size directly stands for a window of that shape. The rectangles below are
        // worked out from it at once, with no frame between.
        engine.ui.canvas_size = canvas;
        engine::Object& stick = object("leftController");
        engine::Rect s = engine::screen_rect(stick);
        EXPECT_NEAR(s.center().x, 260.0f, 0.01f) << "anchored to the left edge";
        // y grows downwards, so the distance to the bottom edge is the canvas height less the
        // centre's y.
        EXPECT_NEAR(canvas.y - s.center().y, 260.0f, 0.01f) << "and to the bottom";
        engine::Rect look = engine::screen_rect(object("touchfield"));
        EXPECT_NEAR(look.x, canvas.x / 2, 0.01f);
        EXPECT_NEAR(look.width, canvas.x / 2, 0.01f) << "the right half";
        EXPECT_NEAR(look.height, canvas.y, 0.01f);

        // A press where the stick is laid out reaches it, and deflects it by its offset.
        Vec2 at = s.center() + Vec2(60, 0);
        // The press is 60 units right of the stick's centre and must give a deflection of 0.5,
        // whatever the canvas size.
        engine.input.push_pointer({engine::PointerEvent::Kind::down, 4, at});
        frames(1);
        EXPECT_NEAR(stick.get_component<engine::Joystick>()->direction().x, 0.5f, 1e-4f);
        engine.input.push_pointer({engine::PointerEvent::Kind::up, 4, at});
        // Compared by address, so the hit must be this very object and not another one lying over
        // the same spot.
        EXPECT_EQ(engine.ui.hit_widget(*engine.scene(), look.center()), &object("touchfield"));
        // Lets the release take effect before the next canvas size moves the stick and pointer 4
        // presses again.
        frames(1);
    }
}

}  // namespace
