// The touch joystick (pointer ownership, the frame-by-frame direction, tools holding it), the
// render components as scene files set them, and when a sound source plays by itself.

#include <cmath>
#include <string>

#include "engine/anim/anim_components.h"
#include "engine/audio/audio_source.h"
#include "engine/render/render_components.h"
#include "engine/ui/joystick.h"
#include "support/engine_fixture.h"

namespace {

using engine::PointerEvent;
using engine::Vec2;

class StateComponents : public test::EngineFixture {
protected:
    // A 200 px joystick centred at (480, 540), and beside it a plain button.
    engine::Joystick& stick(const std::string& fields = "") {
        // Extra fields are pasted straight after the component's type, so a text that is not empty
        // must begin with a comma.
        load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "stick", "components": [
              {"type": "RectTransform", "anchor_min": [0.25, 0.5], "anchor_max": [0.25, 0.5], "size": [200, 200]},
              {"type": "Joystick")" + fields + R"(}]}]}]})");
        return *object("stick").get_component<engine::Joystick>();
    }

    void pointer(PointerEvent::Kind kind, int id, Vec2 p) {
        // The event is only queued here; the frame that follows lets the joystick take it before
        // the test looks.
        engine.input.push_pointer({kind, id, p});
        frames(1);
    }

    // The anchor's share of the canvas: 0.25 of a width of 1920 and 0.5 of a height of 1080. Tests
    // place pointers as offsets from this point.
    static constexpr Vec2 centre{480.0f, 540.0f};
};

::testing::AssertionResult points(const engine::Joystick& j, Vec2 expected) {
    // Each axis may differ by 1e-4, which covers expected values rounded to five places, such as
    // 0.70711.
    Vec2 d = j.direction();
    if (std::abs(d.x - expected.x) <= 1e-4f && std::abs(d.y - expected.y) <= 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "direction (" << d.x << ", " << d.y << "), expected (" << expected.x << ", "
                                         << expected.y << ")";
}

TEST_F(StateComponents, JoystickFollowsThePointerThatPressedIt) {
    engine::Joystick& j = stick();
    EXPECT_TRUE(points(j, {0, 0}));
    // Without a handle_range of its own the stick reaches full deflection at 100 px, half its
    // size, so 50 px gives 0.5.
    pointer(PointerEvent::Kind::down, 0, centre + Vec2(50, 0));
    EXPECT_TRUE(j.is_held());
    EXPECT_TRUE(points(j, {0.5f, 0}));
    // Screen y grows downwards and the direction's y upwards, so the sign flips: -200 px would be
    // 2 and is cut to 1.
    pointer(PointerEvent::Kind::move, 0, centre + Vec2(0, -200));
    EXPECT_TRUE(points(j, {0, 1})) << "above the centre is forward, limited to full deflection";
    // (3, -3) has a length of about 4.24 and is scaled back to length 1; limiting each axis by
    // itself would give (1, -1).
    pointer(PointerEvent::Kind::move, 0, centre + Vec2(300, 300));
    EXPECT_TRUE(points(j, {0.70711f, -0.70711f})) << "a diagonal is limited to the circle, not the square";
    pointer(PointerEvent::Kind::move, 0, centre + Vec2(-30, 40));
    EXPECT_TRUE(points(j, {-0.3f, -0.4f}));
    pointer(PointerEvent::Kind::up, 0, centre + Vec2(-30, 40));
    EXPECT_FALSE(j.is_held());
    EXPECT_TRUE(points(j, {0, 0}));
}

TEST_F(StateComponents, JoystickIgnoresOtherPointersWhileHeld) {
    engine::Joystick& j = stick();
    // 50 px below the centre gives (0, -0.5), which must survive everything pointer 4 does next.
    pointer(PointerEvent::Kind::down, 3, centre + Vec2(0, 50));
    pointer(PointerEvent::Kind::down, 4, centre + Vec2(100, 0));
    pointer(PointerEvent::Kind::move, 4, centre + Vec2(0, -100));
    EXPECT_TRUE(points(j, {0, -0.5f}));
    // Only the pointer that took the stick can release it; the end of another touch changes
    // nothing.
    pointer(PointerEvent::Kind::up, 4, centre);
    EXPECT_TRUE(j.is_held());
    EXPECT_TRUE(points(j, {0, -0.5f}));
    pointer(PointerEvent::Kind::up, 3, centre);
    EXPECT_FALSE(j.is_held());

    // The mouse drives it as a finger does.
    pointer(PointerEvent::Kind::down, -1, centre + Vec2(0, 10));
    engine.input.push_mouse_move(centre + Vec2(-100, 0));
    frames(1);
    EXPECT_TRUE(points(j, {-1, 0}));
}

TEST_F(StateComponents, JoystickDeadZoneAndRange) {
    engine::Joystick& j = stick(R"(, "handle_range": 50, "dead_zone": 0.2)");
    // The offset is about 7.07 px long, and 7.07 / 50 = 0.14 stays under the dead zone of 0.2.
    pointer(PointerEvent::Kind::down, 0, centre + Vec2(5, 5));
    EXPECT_TRUE(points(j, {0, 0})) << "0.14 of the range is inside the dead zone";
    pointer(PointerEvent::Kind::move, 0, centre + Vec2(25, 0));
    // 25 / 50 is passed on unchanged: the dead zone cuts off small values but does not rescale the
    // rest, which would give (0.5 - 0.2) / 0.8 = 0.375.
    EXPECT_TRUE(points(j, {0.5f, 0}));
}

TEST_F(StateComponents, ToolsHoldTheJoystickUntilChanged) {
    engine::Joystick& j = stick();
    // (0.3, 1) is slightly longer than 1 and is kept as given: a held direction is not limited to
    // the circle as a pointer's is.
    j.hold({0.3f, 1});
    frames(10);
    EXPECT_TRUE(points(j, {0.3f, 1}));
    j.hold({2, -3});
    EXPECT_TRUE(points(j, {1, -1})) << "each axis limited to -1..1";
    // Holding a zero direction is how a tool lets go.
    j.hold({0, 0});
    EXPECT_FALSE(j.is_held());

    j.hold({0, 1});
    // No frame runs before the check, so hiding has to clear the hold within the call itself.
    object("stick").set_active(false);
    EXPECT_TRUE(points(j, {0, 0})) << "a hidden joystick lets go";
    object("stick").set_active(true);
    // Held afresh, so that the check below tests the disabling and not the earlier hiding.
    j.hold({0, 1});
    j.set_enabled(false);
    EXPECT_TRUE(points(j, {0, 0}));
}

TEST_F(StateComponents, RenderComponentsFromTheSceneFile) {
    // "type" already names the component, so the light's own kind is stored under "light_type".
    load(R"({"objects": [
        {"name": "lamp", "components": [{"type": "Light", "light_type": "spot", "intensity": 2, "spot_angle": 45}]},
        {"name": "box", "components": [{"type": "MeshRenderer", "shape": "cylinder", "color": [1, 0, 0, 1],
                                        "emission": [0, 0.5, 0]}]},
        {"name": "eye", "components": [{"type": "Camera"}, {"type": "SpriteRenderer", "sprite": "glow"}]}]})");
    const engine::Light& lamp = *object("lamp").get_component<engine::Light>();
    EXPECT_EQ(lamp.type, engine::Light::Type::spot);
    EXPECT_EQ(lamp.intensity, 2.0f);
    EXPECT_EQ(lamp.spot_angle, 45.0f);
    const engine::MeshRenderer& box = *object("box").get_component<engine::MeshRenderer>();
    EXPECT_EQ(box.shape, engine::MeshRenderer::Shape::cylinder);
    EXPECT_EQ(box.emission, engine::Vec3(0, 0.5f, 0));
    const engine::Camera& eye = *object("eye").get_component<engine::Camera>();
    // The scene gives the camera no fields, so this and the near clip are its defaults.
    EXPECT_EQ(eye.fov_degrees, 60.0f);
    EXPECT_EQ(eye.near_clip, 0.05f);
    EXPECT_EQ(object("eye").get_component<engine::SpriteRenderer>()->sprite, "glow");

    // Tools read and write a kind by its name.
    const engine::FieldInfo* kind = engine::registry().find("Light")->find_field("light_type");
    ASSERT_TRUE(kind);
    engine::Light& l = *object("lamp").get_component<engine::Light>();
    EXPECT_EQ(std::get<std::string>(*kind->read(l)), "spot");
    EXPECT_TRUE(kind->write(l, engine::ToolValue(std::string("point"))));
    EXPECT_EQ(l.type, engine::Light::Type::point);
    // An unknown word is refused through the return value, so a tool has to check it.
    EXPECT_FALSE(kind->write(l, engine::ToolValue(std::string("sun"))));
}

// A source that plays on awake plays whenever it comes on again, as at creation: scripts hide
// and show objects whose looping sounds they only mute and unmute (a laser trap's floor).
TEST_F(StateComponents, APlayOnAwakeSourcePlaysWheneverItComesOnAgain) {
    // "hum" plays on awake, "quiet" differs from it only in lacking that flag, and "later" has the
    // flag but starts disabled.
    load(R"({"objects": [
      {"name": "hum", "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true, "play_on_awake": true}]},
      {"name": "quiet", "components": [{"type": "AudioSource", "clip": "laser_hum", "loop": true}]},
      {"name": "later", "components": [{"type": "AudioSource", "clip": "laser_hum", "play_on_awake": true, "enabled": false}]}]})");
    auto& hum = *object("hum").get_component<engine::AudioSource>();
    auto& quiet = *object("quiet").get_component<engine::AudioSource>();
    auto& later = *object("later").get_component<engine::AudioSource>();
    EXPECT_TRUE(hum.is_playing());
    EXPECT_FALSE(later.is_playing()) << "switched off in the file";
    EXPECT_FALSE(quiet.is_playing());
    // "quiet" goes through the same hiding and showing; its silence afterwards shows that the
    // flag, and not the showing alone, starts a sound.
    for (engine::Object* o : {&object("hum"), &object("quiet")}) o->set_active(false);
    EXPECT_FALSE(hum.is_playing());
    for (engine::Object* o : {&object("hum"), &object("quiet")}) o->set_active(true);
    EXPECT_TRUE(hum.is_playing()) << "shown again";
    EXPECT_FALSE(quiet.is_playing());
    // Disabling the component stops the sound just as hiding its object does, and no frame is
    // needed for either to take effect.
    hum.set_enabled(false);
    EXPECT_FALSE(hum.is_playing());
    hum.set_enabled(true);
    EXPECT_TRUE(hum.is_playing()) << "enabled again";
    later.set_enabled(true);
    EXPECT_TRUE(later.is_playing()) << "enabled for the first time";
}

TEST_F(StateComponents, RefusesAnUnknownKind) {
    struct Case {
        const char* component;
        const char* message;
    };
    // One row gives an unknown word and the other a value of the wrong type; both messages list
    // the accepted words and say what was found.
    const Case cases[] = {
        {R"({"type": "Light", "light_type": "sun"})",
         R"(scene "bad.json", object "a", component Light, field "light_type": expected point or spot, found the text "sun")"},
        {R"({"type": "MeshRenderer", "shape": 3})",
         R"(scene "bad.json", object "a", component MeshRenderer, field "shape": expected box, sphere, capsule, cylinder or quad, found the number 3)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine.open_scene_text(std::string(R"({"objects": [{"name": "a", "components": [)") + c.component + "]}]}",
                                            "bad.json", &error));
        // The whole message is compared here, so any change to its wording or to the list of kinds
        // must be made in the table too.
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
