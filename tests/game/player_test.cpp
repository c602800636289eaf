// The player's walking and look: the joystick moving the body per physics step, the drag area
// measuring the pressing pointer, the look turning the body and tilting the camera within its
// limits, and myscript switching the look off during a capture or an escape.
//
// Sections: fixture; walking; drag area; look; switching the look off.

#include <cmath>
#include <string>

#include "engine/anim/anim_components.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/joystick.h"
#include "game/player/FirstPersonBody.h"
#include "game/player/player_registry.h"
#include "game/player/uus.h"
#include "game/state/shared_state.h"
#include "support/engine_fixture.h"

namespace {

using engine::PointerEvent;
using engine::screen_rect;
using engine::Vec2;
using engine::Vec3;
namespace shared = game::shared;

// ---------------------------------------------------------------------------------------------
// Fixture: a player with a body, a camera child, the joystick and the look area. The canvas
// comes first and myscript before the body, so a drag reaches the view in the frame it happens.

struct PlayerOptions {
    float yaw = 0.0f;                  // degrees about up
    std::string body_fields;           // extra FirstPersonBody fields, each starting with ", "
    bool gravity = false;
    bool floor = false;                // a floor 0.05 below the capsule's bottom
};

std::string player_scene(const PlayerOptions& o) {
    std::string floor = o.floor ? R"({"name": "floor", "position": [0, -0.05, 0], "components": [
                                        {"type": "BoxCollider", "size": [40, 0.1, 40]}]},)"
                                : "";
    return R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "lookarea", "components": [
          {"type": "RectTransform", "anchor_min": [0.5, 0], "anchor_max": [1, 1], "size": [0, 0]},
          {"type": "PointerArea"}, {"type": "uus"}]},
        {"name": "joystick", "components": [
          {"type": "RectTransform", "anchor_min": [0.1, 0.8], "anchor_max": [0.1, 0.8], "size": [200, 200]},
          {"type": "Joystick"}]}]},
      )" + floor + R"(
      {"name": "Player", "position": [0, 1.05, 0], "rotation": [0, )" + std::to_string(o.yaw) + R"(, 0],
       "components": [
         {"type": "Rigidbody", "use_gravity": )" + (o.gravity ? "true" : "false") + R"(, "freeze_rotation": true},
         {"type": "CapsuleCollider", "radius": 0.4, "height": 2},
         {"type": "PlayerMoveController", "leftController": "joystick"},
         {"type": "myscript", "touchfield": "lookarea"},
         {"type": "FirstPersonBody", "camera": "Player/MainCamera")" + o.body_fields + R"(}],
       "children": [{"name": "MainCamera", "position": [0, 0.6, 0], "components": [{"type": "Camera"}]}]}
    ]})";
}

class Player : public test::EngineFixture {
protected:
    Player() {
        shared::reset_shared_state();
    }
    ~Player() override { shared::reset_shared_state(); }

    void open(const PlayerOptions& o = {}) {
        load(player_scene(o));
        frames(6);                     // start, and whole physics steps behind us (0.1 s)
    }

    engine::Object& player() { return object("Player"); }
    engine::Object& camera() { return object("MainCamera"); }
    game::uus& area() { return *object("lookarea").get_component<game::uus>(); }
    game::FirstPersonBody& body() { return *player().get_component<game::FirstPersonBody>(); }
    engine::Joystick& joystick() { return *object("joystick").get_component<engine::Joystick>(); }

    void pointer(PointerEvent::Kind kind, int id, Vec2 p) { engine.input.push_pointer({kind, id, p}); }

    // One frame of drag by `d` over the look area with finger 0, then its release.
    void drag(Vec2 d, Vec2 from = {1400, 500}) {
        pointer(PointerEvent::Kind::down, 0, from);
        pointer(PointerEvent::Kind::move, 0, from + d);
        frames(1);
        pointer(PointerEvent::Kind::up, 0, from + d);
        frames(2);
    }

    float yaw() { return std::fmod(engine::to_euler_degrees(player().rotation()).y + 180.0f, 360.0f) - 180.0f; }
    // The camera's tilt as the look limits it: 2 atan(x / w), degrees; positive looks down.
    float tilt() {
        engine::Quat q = camera().local_rotation();
        return 2.0f * glm::degrees(std::atan(q.x / q.w));
    }
};

::testing::AssertionResult near(Vec2 a, Vec2 b, float tolerance = 1e-4f) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

// ---------------------------------------------------------------------------------------------
// Walking

TEST_F(Player, WalksAlongItsFacingAtTheWalkingSpeed) {
    struct Case {
        const char* what;
        float yaw;
        Vec2 stick;
        float speed;
        bool canmove;
        Vec3 per_second;               // expected travel in one second
        bool on_floor = false;         // standing on a floor under gravity
    };
    const Case cases[] = {
        {"full forward", 0, {0, 1}, 2.5f, true, {0, 0, 2.5f}},
        {"full forward facing +x", 90, {0, 1}, 2.5f, true, {2.5f, 0, 0}},
        {"backwards and left", 0, {-0.5f, -1}, 2.5f, true, {-1.25f, 0, -2.5f}},
        {"diagonal, not normalised", 0, {1, 1}, 2.5f, true, {2.5f, 0, 2.5f}},
        {"diagonal facing -x", -90, {1, 1}, 2.5f, true, {-2.5f, 0, 2.5f}},
        {"slowed", 0, {0, 1}, 1.7f, true, {0, 0, 1.7f}},
        {"canmove false", 0, {0, 1}, 2.5f, false, {0, 0, 0}},
        {"on a floor under gravity", 0, {1, 1}, 2.5f, true, {2.5f, 0, 2.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shared::reset_shared_state();
        open({.yaw = c.yaw, .gravity = c.on_floor, .floor = c.on_floor});
        if (c.on_floor) frames(60);                        // settle onto the floor first
        shared::PlayerMoveController.speedMovements = c.speed;
        shared::ontrigger.canmove = c.canmove;
        Vec3 from = player().position();
        joystick().hold(c.stick);
        frames(60);                    // 1 s: 50 physics steps of 0.02 s
        Vec3 travelled = player().position() - from;
        EXPECT_NEAR(travelled.x, c.per_second.x, 0.01f);
        EXPECT_NEAR(travelled.y, 0.0f, 0.01f);
        EXPECT_NEAR(travelled.z, c.per_second.z, 0.01f);
        joystick().release();
    }
}

TEST_F(Player, WalkingSpeedDoesNotDependOnTheFrameRate) {
    open();
    Vec3 from = player().position();
    joystick().hold({0, 1});
    for (int i = 0; i < 20; ++i) engine.run_frame(1.0 / 20.0);   // 1 s in 20 long frames
    EXPECT_NEAR(player().position().z - from.z, 2.5f, 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Drag area

TEST_F(Player, DragAreaReportsTheMoveOfThePressingFingerEachFrame) {
    open();
    pointer(PointerEvent::Kind::down, 0, {1500, 500});
    pointer(PointerEvent::Kind::move, 0, {1530, 490});
    frames(1);
    EXPECT_TRUE(area().Pressed);
    EXPECT_EQ(area().PointerId, 0);
    EXPECT_TRUE(near(area().TouchDist, {30, -10})) << "the first frame gives the move since the press";
    frames(1);
    EXPECT_TRUE(near(area().TouchDist, {0, 0})) << "held still";
    pointer(PointerEvent::Kind::move, 0, {1520, 530});
    frames(1);
    EXPECT_TRUE(near(area().TouchDist, {-10, 40}));
    EXPECT_TRUE(near(area().PointerOld, {1520, 530}));
    pointer(PointerEvent::Kind::move, 0, {1600, 600});
    pointer(PointerEvent::Kind::up, 0, {1600, 600});
    frames(1);
    EXPECT_FALSE(area().Pressed);
    EXPECT_TRUE(near(area().TouchDist, {0, 0})) << "released: no drag, so the view stops";
}

// Two fingers on the glass at once: one holds the joystick forward while the other drags the
// view; each control follows its own finger in the same frames.
TEST_F(Player, TwoFingersWalkAndLookAtOnce) {
    open();
    const Vec2 stick = engine::screen_rect(object("joystick")).center();
    const Vec3 from = player().position();
    pointer(PointerEvent::Kind::down, 0, stick);
    pointer(PointerEvent::Kind::move, 0, stick + Vec2{0, -100});
    pointer(PointerEvent::Kind::down, 1, {1400, 500});
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        pointer(PointerEvent::Kind::move, 1, {1400.0f + 3.0f * static_cast<float>(i), 500});
        frames(1);
    }
    EXPECT_NEAR(yaw(), 60.0f, 1e-3f) << "30 px of the second finger, 2 degrees a pixel";
    EXPECT_EQ(area().PointerId, 1);
    const Vec3 walked = player().position() - from;
    EXPECT_GT(glm::length(walked), 0.3f) << "the first finger walks meanwhile";
    EXPECT_NEAR(player().position().y, from.y, 1e-3f);
    pointer(PointerEvent::Kind::up, 1, {1430, 500});
    pointer(PointerEvent::Kind::up, 0, stick + Vec2{0, -100});
    frames(1);
}

TEST_F(Player, DragAreaFollowsThePressingPointerById) {
    struct Case {
        const char* what;
        int pointer_id;
        Vec2 expected;                 // the frame's drag
    };
    const Case cases[] = {
        // The mouse presses at (1500, 500) and moves to (1510, 520).
        {"the mouse", -1, {10, 20}},
        // Finger 3 is the only touch: the area follows finger 3 itself, not the touch at index 3.
        {"finger 3 of one touch", 3, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        engine.input.push_mouse_move({1000, 200});
        pointer(PointerEvent::Kind::down, c.pointer_id, {1500, 500});
        pointer(PointerEvent::Kind::move, c.pointer_id, {1510, 520});
        frames(1);
        EXPECT_EQ(area().PointerId, c.pointer_id);
        EXPECT_TRUE(near(area().TouchDist, c.expected));
    }
}

TEST_F(Player, LiftingTheWalkingThumbDoesNotJumpTheView) {
    // Finger 0 walks, finger 1 looks; finger 0 lifts while finger 1 keeps dragging. With the
    // touch read by list index, finger 1 (now at index 0) was lost and the mouse position at
    // (0, 0) was read: a drag of about -1500 pixels, thousands of degrees.
    open();
    Vec2 stick = screen_rect(object("joystick")).center();
    pointer(PointerEvent::Kind::down, 0, stick + Vec2(0, -80));
    pointer(PointerEvent::Kind::down, 1, {1500, 500});
    frames(1);
    EXPECT_TRUE(joystick().is_held());
    float start_yaw = yaw();
    pointer(PointerEvent::Kind::up, 0, stick + Vec2(0, -80));
    pointer(PointerEvent::Kind::move, 1, {1505, 500});
    frames(1);
    EXPECT_FALSE(joystick().is_held());
    EXPECT_TRUE(near(area().TouchDist, {5, 0}));
    pointer(PointerEvent::Kind::move, 1, {1508, 500});
    frames(1);
    EXPECT_TRUE(near(area().TouchDist, {3, 0}));
    EXPECT_NEAR(yaw() - start_yaw, 16.0f, 1e-3f) << "8 pixels at 2 degrees a pixel";
    pointer(PointerEvent::Kind::up, 1, {1508, 500});
    frames(1);
    EXPECT_FALSE(area().Pressed);
}

TEST_F(Player, FingerGoneWithoutItsReleaseEndsTheDrag) {
    open();
    pointer(PointerEvent::Kind::down, 1, {1500, 500});
    frames(1);
    ASSERT_TRUE(area().Pressed);
    // The area stops hearing the finger (here: switched off while it was held, so the release
    // goes elsewhere); the touch is gone.
    object("lookarea").get_component<engine::PointerArea>()->set_enabled(false);
    pointer(PointerEvent::Kind::up, 1, {1500, 500});
    frames(1);
    EXPECT_FALSE(area().Pressed);
    EXPECT_TRUE(near(area().TouchDist, {0, 0}));
}

TEST_F(Player, KeysWalkAndTheLockedMouseAndRightStickLookAsADragWould) {
    open();
    engine::Vec3 from = player().position();
    engine.input.push_key("w", true);
    engine.input.push_key("d", true);
    seconds(1.0);
    engine.input.push_key("w", false);
    engine.input.push_key("d", false);
    frames(1);
    engine::Vec3 moved = player().position() - from;
    EXPECT_NEAR(moved.z, 2.5f * std::sqrt(0.5f), 0.05f) << "a diagonal of the keys is normalised";
    EXPECT_NEAR(moved.x, 2.5f * std::sqrt(0.5f), 0.05f);

    // The locked cursor's motion: the frame's drag, while the area itself is not pressed.
    float start = yaw();
    engine.input.push_mouse_motion({6, 0});
    frames(1);
    EXPECT_FALSE(area().Pressed);
    EXPECT_TRUE(near(area().TouchDist, {6, 0}));
    EXPECT_NEAR(yaw() - start, 12.0f, 1e-3f) << "6 pixels at 2 degrees a pixel";
    frames(1);
    EXPECT_TRUE(near(area().TouchDist, {0, 0}));

    engine.input.push_gamepad_axis(engine::GamepadAxis::right_x, -1.0f);
    frames(30);
    engine.input.push_gamepad_axis(engine::GamepadAxis::right_x, 0.0f);
    frames(1);
    EXPECT_NEAR(yaw() - start, 12.0f - 2.0f * engine.input.gamepad_look_speed * 0.5f, 0.01f)
        << "half a second of the stick held left";
}

TEST_F(Player, LockedLookAsksForTheCursorLockEachFrame) {
    open();
    EXPECT_TRUE(engine.input.locked_cursor_wanted());
    engine.input.push_key("escape", true);
    frames(1);
    engine.input.push_key("escape", false);
    frames(1);
    EXPECT_FALSE(engine.input.locked_cursor_wanted()) << "Escape frees it";
    pointer(PointerEvent::Kind::down, -1, {300, 300});
    pointer(PointerEvent::Kind::up, -1, {300, 300});
    frames(1);
    EXPECT_TRUE(engine.input.locked_cursor_wanted()) << "a click locks it again";
    body().set_enabled(false);
    frames(1);
    EXPECT_FALSE(engine.input.locked_cursor_wanted()) << "no body looking, no lock";
}

// ---------------------------------------------------------------------------------------------
// Look

TEST_F(Player, DragTurnsTheBodyAndTiltsTheCamera) {
    struct Case {
        const char* what;
        std::string body_fields;
        float stored_sensitivity;      // < 0: none stored
        Vec2 drag;
        float yaw;
        float tilt;
    };
    const Case cases[] = {
        {"right", "", -1, {10, 0}, 20, 0},
        {"left", "", -1, {-15, 0}, -30, 0},
        {"upwards looks up", "", -1, {0, -10}, 0, -20},
        {"downwards looks down", "", -1, {0, 5}, 0, 10},
        {"scene sensitivities", R"(, "XSensitivity": 1, "YSensitivity": 0.5)", -1, {10, 10}, 10, 5},
        {"stored default keeps them", "", 0.175f, {10, 10}, 20, 20},
        {"stored sensitivity doubled", "", 0.35f, {10, 10}, 40, 40},
        {"stored past the slider's end reads as its end, 1", "", 1e7f, {7, 7}, 80, 80},
        {"stored below the slider's start reads as its start, 0.05", "", 0.001f, {35, 35}, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.prefs.clear();
        if (c.stored_sensitivity >= 0) engine.prefs.set_float("sensitivity", c.stored_sensitivity);
        open({.body_fields = c.body_fields});
        drag(c.drag);
        EXPECT_NEAR(yaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(tilt(), c.tilt, 1e-3f);
        if (c.tilt < 0) {
            EXPECT_GT(camera().forward().y, 0.0f) << "the view points up";
        }
        EXPECT_NEAR(player().forward().y, 0.0f, 1e-5f) << "only the camera tilts";
    }
}

TEST_F(Player, TiltNeverPassesTheLimits) {
    struct Case {
        std::string body_fields;
        float minimum, maximum;
    };
    const Case cases[] = {
        {"", -90, 90},
        {R"(, "MinimumX": -30, "MaximumX": 60)", -30, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body_fields);
        open({.body_fields = c.body_fields});
        Vec2 at{1400, 540};
        pointer(PointerEvent::Kind::down, 0, at);
        for (float step : {-37.0f, 41.0f}) {               // a long drag up, then down
            for (int i = 0; i < 40; ++i) {
                at.y += step;
                pointer(PointerEvent::Kind::move, 0, at);
                frames(1);
                ASSERT_GE(tilt(), c.minimum - 1e-3f) << "frame " << i;
                ASSERT_LE(tilt(), c.maximum + 1e-3f) << "frame " << i;
                ASSERT_TRUE(std::isfinite(camera().local_rotation().w));
            }
            EXPECT_NEAR(tilt(), step < 0 ? c.minimum : c.maximum, 1e-3f);
        }
        pointer(PointerEvent::Kind::up, 0, at);
        frames(1);
    }
}

TEST_F(Player, FastSwipePastTheLimitStaysAtIt) {
    // From the upper limit, 45 px more (90 degrees) would read as a half turn and 90 px as
    // 270 degrees, which the limit's angle sees as looking down. The largest drags take no
    // longer than the small ones (applied in steps of 45 degrees they once took seconds), and
    // one whose tilt overflows a float still ends at the limit.
    for (float swipe : {-45.0f, -90.0f, -200.0f, -1e10f, -3e38f}) {
        SCOPED_TRACE(swipe);
        open();
        drag({0, -45});
        EXPECT_NEAR(tilt(), -90.0f, 1e-3f);
        drag({0, swipe});
        EXPECT_NEAR(tilt(), -90.0f, 1e-3f);
        EXPECT_GT(camera().forward().y, 0.99f);
        drag({0, 30});
        EXPECT_NEAR(tilt(), -30.0f, 1e-3f) << "and comes back down at once";
    }
}

TEST_F(Player, HugeTurnsLeaveTheBodyUprightAndFacingSomewhere) {
    for (float swipe : {1e10f, -3e38f}) {
        SCOPED_TRACE(swipe);
        open();
        drag({swipe, 0});
        const engine::Quat q = player().rotation();
        ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.y)) << "a finite rotation";
        EXPECT_NEAR(player().forward().y, 0.0f, 1e-5f) << "turned about the up axis only";
        drag({10, 0});
        EXPECT_TRUE(std::isfinite(yaw())) << "and it still turns";
    }
}

TEST_F(Player, SmoothLookEasesTowardsTheTarget) {
    open({.body_fields = R"(, "smooth": true, "smoothTime": 5)"});
    pointer(PointerEvent::Kind::down, 0, {1400, 500});
    pointer(PointerEvent::Kind::move, 0, {1410, 500});
    frames(1);
    EXPECT_NEAR(yaw(), 20.0f * 5.0f / 60.0f, 1e-3f) << "5 per second of the way in a 1/60 s frame";
    pointer(PointerEvent::Kind::up, 0, {1410, 500});
    frames(120);
    EXPECT_NEAR(yaw(), 20.0f, 1e-2f);
}

TEST_F(Player, NoLookWhileTimeStandsStill) {
    open();
    engine.time.time_scale = 0.0f;
    drag({30, 0});
    EXPECT_NEAR(yaw(), 0.0f, 1e-5f);
    engine.time.time_scale = 1.0f;
    drag({30, 0});
    EXPECT_NEAR(yaw(), 60.0f, 1e-3f);
}

TEST_F(Player, VelocityTurnsWithTheViewOnTheGround) {
    struct Case {
        const char* what;
        bool floor;
        bool air_control;
        Vec3 velocity;                 // after a 90 degree turn to the right from (0, 0, 2)
    };
    const Case cases[] = {
        {"on the ground", true, false, {2, 0, 0}},
        {"in the air", false, false, {0, 0, 2}},
        {"in the air with air control", false, true, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({.body_fields = c.air_control ? R"(, "airControl": true)" : "", .floor = c.floor});
        shared::ontrigger.canmove = false;                 // no walking moves in between
        frames(2);
        EXPECT_EQ(body().Grounded(), c.floor);
        engine::Rigidbody& rb = *player().get_component<engine::Rigidbody>();
        rb.set_velocity({0, 0, 2});
        // The drag reaches the view in the frame of the move, before that frame's steps end.
        pointer(PointerEvent::Kind::down, 0, {1400, 500});
        pointer(PointerEvent::Kind::move, 0, {1445, 500});
        frames(1);
        Vec3 v = rb.velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
        pointer(PointerEvent::Kind::up, 0, {1445, 500});
        frames(1);
    }
}

TEST_F(Player, DesktopCursorLock) {
    struct Case {
        engine::Platform platform;
        bool locked_after_escape;
    };
    for (const Case& c : {Case{engine::Platform::linux_desktop, false}, Case{engine::Platform::android, true}}) {
        SCOPED_TRACE(c.locked_after_escape ? "android" : "desktop");
        engine.input.platform = c.platform;
        open();
        EXPECT_TRUE(body().mouseLook.IsCursorLocked());
        engine.input.push_key("escape", true);
        frames(1);
        engine.input.push_key("escape", false);
        frames(1);
        EXPECT_EQ(body().mouseLook.IsCursorLocked(), c.locked_after_escape) << "releasing Escape frees it";
        pointer(PointerEvent::Kind::down, -1, {300, 300});
        pointer(PointerEvent::Kind::up, -1, {300, 300});
        frames(1);
        EXPECT_TRUE(body().mouseLook.IsCursorLocked()) << "a click locks it";
    }
}

// ---------------------------------------------------------------------------------------------
// Switching the look off

TEST_F(Player, CaptureOrEscapeSwitchesTheLookOffForTheRestOfTheScreen) {
    struct Case {
        const char* what;
        float kassureb;
        int nuudlopeta;
    };
    for (const Case& c : {Case{"capture", 1, 0}, Case{"escape", 0, 1}}) {
        SCOPED_TRACE(c.what);
        shared::reset_shared_state();
        open();
        drag({10, 0});
        EXPECT_NEAR(yaw(), 20.0f, 1e-3f);
        EXPECT_TRUE(body().enabled());

        shared::ontrigger.kassureb = c.kassureb;
        shared::ontrigger.nuudlopeta = c.nuudlopeta;
        frames(1);
        EXPECT_FALSE(body().enabled());
        shared::ontrigger.kassureb = 0;
        shared::ontrigger.nuudlopeta = 0;
        pointer(PointerEvent::Kind::down, 0, {1400, 500});
        pointer(PointerEvent::Kind::move, 0, {1410, 500});
        frames(1);
        EXPECT_TRUE(near(body().mouseLook.lookaxis, {10, 0})) << "the drag still reaches the body's look";
        pointer(PointerEvent::Kind::up, 0, {1410, 500});
        frames(2);
        EXPECT_FALSE(body().enabled()) << "nothing switches it on again";
        EXPECT_NEAR(yaw(), 20.0f, 1e-3f) << "the view no longer follows the finger";
    }
}

}  // namespace
