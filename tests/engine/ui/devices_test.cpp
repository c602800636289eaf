// The devices that stand in for a finger, through the engine's Input: the movement keys and
// the gamepad's left stick steering the joystick, the action keys clicking the shown button
// nearest the thumb, the gamepad's right stick and the locked mouse as look motion, and the
// cursor lock asked for frame by frame.

#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/joystick.h"
#include "support/engine_fixture.h"

namespace {

using engine::GamepadAxis;
using engine::PointerEvent;
using engine::Vec2;

// A joystick at the bottom left (centre (200, 880)), two buttons at the right and one
// covered by a panel.
constexpr const char* scene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "stick", "components": [
      {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "position": [200, -200], "size": [200, 200]},
      {"type": "Joystick"}]},
    {"name": "upper", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "position": [1700, 300], "size": [200, 100]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "lower", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "position": [1700, 800], "size": [200, 100]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "covered", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "position": [1000, 540], "size": [200, 100]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "panel", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "position": [1000, 540], "size": [400, 300]},
      {"type": "Image"}]}]}
]})";

// Events are pushed into engine.input and read back after frames(n), so a test chooses which
// events share a frame. The clicks string gathers button names in the order they were clicked.
class Devices : public test::EngineFixture {
protected:
    void SetUp() override {
        load(scene);
        // The covered button listens too, so a click that wrongly reaches it shows up in the
        // string. Capturing b by value keeps a pointer to a string literal, which outlives the
        // loop. Two clicks on one button would read "upper upper ".
        for (const char* b : {"upper", "lower", "covered"})
            object(b).get_component<engine::Button>()->on_click.add_listener([this, b] { clicks += b + std::string(" "); });
        frames(1);
    }
    engine::Joystick& stick() { return *object("stick").get_component<engine::Joystick>(); }
    void key(const char* name, bool down) { engine.input.push_key(name, down); }
    // Down and up are queued with no frame between them, so one frame takes in the whole tap.
    // Finger 2 keeps it apart from finger 0, which plays the thumb on the stick.
    void tap(Vec2 at) {
        engine.input.push_pointer({PointerEvent::Kind::down, 2, at});
        engine.input.push_pointer({PointerEvent::Kind::up, 2, at});
    }
    std::string clicks;
};

::testing::AssertionResult near(Vec2 a, Vec2 b) {
    // Compared per axis with a small tolerance for float rounding. A NaN fails as well, since its
    // comparison with the limit is false.
    if (std::abs(a.x - b.x) <= 1e-4f && std::abs(a.y - b.y) <= 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

TEST_F(Devices, MovementKeysSteerTheJoystickWithDiagonalsNormalised) {
    // About 0.7071, the component of a unit vector at 45 degrees: two keys together must not push
    // further than one.
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<const char*> keys;
        Vec2 direction;
    };
    const Case cases[] = {
        {{"w"}, {0, 1}},           {{"s"}, {0, -1}},        {{"a"}, {-1, 0}},     {{"right"}, {1, 0}},
        {{"w", "d"}, {d, d}},      {{"up", "left"}, {-d, d}}, {{"s", "a"}, {-d, -d}},
        {{"w", "s"}, {0, 0}},      {{"w", "up"}, {0, 1}},   // opposite keys cancel; two of one way are one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        // The whole chord goes down before the frame runs, so the joystick meets both keys at once
        // and not one after the other.
        for (const char* k : c.keys) key(k, true);
        frames(1);
        EXPECT_TRUE(near(stick().direction(), c.direction));
        // Direction has y up and the canvas has y down, hence the sign change: "w" gives direction
        // (0, 1) and a knob offset of (0, -handle_range).
        EXPECT_TRUE(near(stick().knob_offset(), Vec2(c.direction.x, -c.direction.y) * stick().handle_range))
            << "the knob drawn where the keys push it";
        // Letting go is checked, and it also clears the keys for the next case, as the cases share
        // one fixture.
        for (const char* k : c.keys) key(k, false);
        frames(1);
        EXPECT_TRUE(near(stick().direction(), {0, 0})) << "let go with the keys";
        EXPECT_FALSE(stick().is_held());
    }
}

TEST_F(Devices, GamepadStickSteersAndPointersAndToolsKeepTheirHold) {
    // The axes 0.6 and -0.8 make a vector of length 1, a full push. The y sign is turned on the
    // way to the joystick, so -0.8 is read as 0.8.
    engine.input.push_gamepad_axis(GamepadAxis::left_x, 0.6f);
    engine.input.push_gamepad_axis(GamepadAxis::left_y, -0.8f);   // pushed away: forward
    frames(1);
    EXPECT_TRUE(near(stick().direction(), {0.6f, 0.8f}));
    // A deflection of about 0.14 in length, small enough to be read as none.
    engine.input.push_gamepad_axis(GamepadAxis::left_x, 0.1f);
    engine.input.push_gamepad_axis(GamepadAxis::left_y, 0.1f);
    frames(1);
    EXPECT_TRUE(near(stick().direction(), {0, 0})) << "inside the dead zone";
    // An axis keeps its last value until another is pushed, so both go back to zero before the
    // thumb and the keys are tried.
    engine.input.push_gamepad_axis(GamepadAxis::left_x, 0.0f);
    engine.input.push_gamepad_axis(GamepadAxis::left_y, 0.0f);

    // A thumb on the stick wins over the keys while it holds it.
    engine.input.push_pointer({PointerEvent::Kind::down, 0, {250, 880}});
    // The thumb is 50 right of the centre at x 200, and the 0.5 expected below means a reach of
    // 100. With "w" down in the same frame, a mix of the two would show as a y other than 0.
    key("w", true);
    frames(1);
    EXPECT_TRUE(near(stick().direction(), {0.5f, 0})) << "the thumb's deflection";
    // The key gets no new press here: its held state alone has to take the stick over once the
    // finger is gone.
    engine.input.push_pointer({PointerEvent::Kind::up, 0, {250, 880}});
    frames(1);
    EXPECT_TRUE(near(stick().direction(), {0, 1})) << "the held key takes over when the thumb lifts";
    // The key's hold has to end before the tool's begins, or the check below could pass on the
    // key's account, as both point to (0, 1).
    key("w", false);
    frames(1);

    // A tool's hold is left alone by idle keys.
    stick().hold({0, 1});
    // Several frames without events, because the devices must release just the hold they took
    // themselves and leave one made through hold() standing.
    frames(3);
    EXPECT_TRUE(near(stick().direction(), {0, 1}));
}

TEST_F(Devices, ActionKeysClickTheShownButtonNearestTheThumb) {
    struct Case {
        const char* what;
        const char* key;
        Vec2 thumb;                   // where a tap landed last (on nothing)
        const char* clicked;
    };
    // Worked by centres: from (1500, 700) "lower" is about 224 away and "upper" about 447. From
    // (1000, 500) the covered button is only 40 away but out of reach under the panel, so "upper"
    // at about 728 beats "lower" at about 762.
    const Case cases[] = {
        {"E, thumb high", "e", {1700, 100}, "upper "},
        {"space, thumb low", "space", {1700, 1000}, "lower "},
        {"enter", "return", {1500, 700}, "lower "},
        {"gamepad A", "gamepad_a", {1500, 200}, "upper "},
        {"beside the covered one", "e", {1000, 500}, "upper "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        // The tap gets a frame of its own before the key, so the thumb's place is known when the
        // key asks for the nearest button. It lands on no reachable button and adds no click
        // itself.
        tap(c.thumb);
        frames(1);
        key(c.key, true);
        frames(1);
        key(c.key, false);
        // Extra frames after the release give a repeated or late click time to appear in the
        // string.
        frames(3);
        EXPECT_EQ(clicks, c.clicked) << "one click, on the nearest; never the covered one";
    }
    clicks.clear();
    // With one button inactive, one not interactable and one under the panel, the key has no
    // candidate left and must click nothing.
    object("upper").set_active(false);
    object("lower").get_component<engine::Button>()->interactable = false;
    key("e", true);
    frames(1);
    EXPECT_EQ(clicks, "") << "hidden and disabled buttons are not pressed";
}

TEST_F(Devices, LookMotionFromTheLockedMouseAndTheRightStick) {
    // Two motions inside one frame are summed: 3 + 4 = 7 and -2 + 1 = -1.
    engine.input.push_mouse_motion({3, -2});
    engine.input.push_mouse_motion({4, 1});
    frames(1);
    EXPECT_TRUE(near(engine.input.look_motion(), {7, -1})) << "a frame's motion adds up";
    // No motion came in since the last frame, so the sum has to start again from zero instead of
    // carrying over.
    frames(1);
    EXPECT_TRUE(near(engine.input.look_motion(), {0, 0}));
    engine.input.push_gamepad_axis(GamepadAxis::right_x, 1.0f);
    engine.input.push_gamepad_axis(GamepadAxis::right_y, -0.5f);
    frames(1);
    // The speed is per second and a frame here lasts a sixtieth of one. The y sign is kept, unlike
    // the left stick's when it steers.
    Vec2 per_frame = Vec2(1.0f, -0.5f) * engine.input.gamepad_look_speed / 60.0f;
    EXPECT_TRUE(near(engine.input.look_motion(), per_frame));
    frames(1);
    EXPECT_TRUE(near(engine.input.look_motion(), per_frame)) << "a held stick looks on, frame after frame";
}

TEST_F(Devices, CursorLockIsAskedForFrameByFrame) {
    EXPECT_FALSE(engine.input.locked_cursor_wanted());
    // The request can be read back at once, before a frame runs. The frame then drops it, so
    // whoever wants the lock must ask again in every frame.
    engine.input.request_cursor_lock();
    EXPECT_TRUE(engine.input.locked_cursor_wanted());
    frames(1);
    EXPECT_FALSE(engine.input.locked_cursor_wanted()) << "a frame that does not ask frees it";
}

// The settings screen by hand: reached from the menu by a tap, its sliders dragged by a finger
// and by the mouse, the value following the pointer along the track while it is held.
class SettingsByHand : public test::EngineFixture {};

TEST_F(SettingsByHand, SlidersFollowAFingerOrTheMouseAlongTheirTrack) {
    std::string error;
    ASSERT_TRUE(engine.open_screen_now("avascene", &error)) << error;
    frames(1);
    // The tap goes to wherever the layout put the button, so the test does not depend on fixed
    // coordinates.
    Vec2 settings = engine::screen_rect(object("seaded")).center();
    engine.input.push_pointer({PointerEvent::Kind::down, 0, settings});
    engine.input.push_pointer({PointerEvent::Kind::up, 0, settings});
    frames(2);
    ASSERT_EQ(engine.screen(), "settings");
    // One more frame runs on the new screen before its rectangles are read for the drags.
    frames(1);
    // Pointer -1 is the mouse, other ids are fingers. The second pass starts from the 0.35 the
    // first one left behind.
    for (int pointer : {0, -1}) {
        SCOPED_TRACE(pointer < 0 ? "mouse" : "finger");
        engine::Slider& volume = *object("volume").get_component<engine::Slider>();
        engine::Rect track = engine::screen_rect(object("volume"));
        // The point a fraction f along the track, at mid height. On a track 400 wide starting at x
        // 100, f = 0.6 gives x = 340; an f above 1 lies past the right end.
        auto at = [&](float f) { return Vec2(track.x + f * track.width, track.center().y); };
        // Pressing on the track sets the value there straight away, without first catching the
        // knob.
        engine.input.push_pointer({PointerEvent::Kind::down, pointer, at(0.1f)});
        frames(1);
        EXPECT_NEAR(volume.value(), 0.1f, 1e-4f);
        engine.input.push_pointer({PointerEvent::Kind::move, pointer, at(0.6f) + Vec2(0, 200)});
        frames(1);
        EXPECT_NEAR(volume.value(), 0.6f, 1e-4f) << "a drag off the track still slides";
        engine.input.push_pointer({PointerEvent::Kind::move, pointer, at(1.4f)});
        frames(1);
        EXPECT_NEAR(volume.value(), 1.0f, 1e-4f) << "held at the end";
        // The last move and the release share a frame, and the value must still take in that move
        // before the hold ends.
        engine.input.push_pointer({PointerEvent::Kind::move, pointer, at(0.35f)});
        engine.input.push_pointer({PointerEvent::Kind::up, pointer, at(0.35f)});
        frames(1);
        // The pointer moves on after its release, and the slider must ignore it.
        engine.input.push_pointer({PointerEvent::Kind::move, pointer, at(0.9f)});
        frames(1);
        EXPECT_NEAR(volume.value(), 0.35f, 1e-4f) << "released, it stays";
    }
}

}  // namespace
