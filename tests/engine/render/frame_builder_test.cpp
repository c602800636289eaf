// What a frame draws, gathered on the CPU (FrameBuilder): switched-off renderers, lights and
// objects are gone in the same frame; a lamp lights its own room and not the next one through
// the wall; what lies wholly behind a near wall is left out; long boxes go in pieces that
// cover exactly the box; world poses are those the engine gives; the shadow light and the
// see-through kinds go where they belong, and the part of the picture the shadow light can
// reach holds its cone, as each run it reaches knows its own part; runs come nearest first.
//
// Sections: fixture; switched off; lights and walls; hidden behind a wall; pieces and poses;
// kinds and order.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/frame_builder.h"
#include "engine/render/render_components.h"
#include "engine/render/render_list.h"
#include "support/engine_fixture.h"

namespace {

using engine::FrameBuilder;
using engine::Vec3;

// ---------------------------------------------------------------------------------------------
// Fixture: two rooms side by side along x, split by a wall at x 0 (4 m high, 8 m long), each
// with a lamp at its middle; the eye in the west room looking east at the wall; a box on the
// west room's floor, one behind the wall in the east room, and a turned bar through the wall.

const char* const two_rooms = R"({"objects": [
  {"name": "eye", "position": [-4, 1.5, 0], "rotation": [0, 90, 0], "components": [{"type": "Camera"}]},
  {"name": "wall", "position": [0, 2, 0], "scale": [0.2, 4, 8], "components": [
    {"type": "MeshRenderer", "shape": "box", "color": [0.8, 0.8, 0.8, 1]}]},
  {"name": "floor", "position": [0, -0.1, 0], "scale": [16, 0.2, 8], "components": [
    {"type": "MeshRenderer", "shape": "box", "color": [0.5, 0.4, 0.3, 1]}]},
  {"name": "west_lamp", "position": [-3, 3, 0], "components": [
    {"type": "Light", "light_type": "point", "range": 8}]},
  {"name": "east_lamp", "position": [3, 3, 0], "components": [
    {"type": "Light", "light_type": "point", "range": 8}]},
  {"name": "west_box", "position": [-2, 0.5, 1], "components": [
    {"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0, 1]}]},
  {"name": "east_box", "position": [2, 0.5, 1], "components": [
    {"type": "MeshRenderer", "shape": "box", "color": [0, 0, 1, 1]}]},
  {"name": "through", "position": [0, 1, -2], "rotation": [0, 45, 0], "scale": [1.5, 0.3, 0.3], "components": [
    {"type": "MeshRenderer", "shape": "box", "color": [0, 1, 0, 1]}]}
]})";

class DrawnFrame : public test::EngineFixture {
protected:
    FrameBuilder& build(const std::string& scene_text = two_rooms) {
        if (!engine.scene() || loaded_ != scene_text) {
            load(scene_text);
            loaded_ = scene_text;
        }
        builder.build(*engine.scene(), *engine.scene()->find_module<engine::RenderList>(), 16.0f / 9.0f);
        return builder;
    }
    void rebuild() {
        builder.build(*engine.scene(), *engine.scene()->find_module<engine::RenderList>(), 16.0f / 9.0f);
    }

    // The drawn instances (any list) whose centre lies inside the box of `name`'s object.
    std::vector<std::size_t> instances_of(const std::string& name) {
        engine::Object& o = object(name);
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < builder.instances.size(); ++i) {
            const Vec3 local = o.inverse_transform_point(Vec3(builder.instances[i].model[3]));
            if (glm::all(glm::lessThanEqual(glm::abs(local), Vec3(0.5001f)))) found.push_back(i);
        }
        return found;
    }
    // The run that holds instance `i`.
    const FrameBuilder::Run* run_of(std::size_t i) const {
        for (const auto* runs : {&builder.opaque, &builder.glow, &builder.blended})
            for (const FrameBuilder::Run& r : *runs)
                if (static_cast<int>(i) >= r.first && static_cast<int>(i) < r.first + r.count) return &r;
        return nullptr;
    }
    // The positions of the lights (by table entry) that light instance `i`.
    std::vector<Vec3> lights_of(std::size_t i) const {
        std::vector<Vec3> out;
        const FrameBuilder::Run* r = run_of(i);
        for (int k = 0; r && k < r->light_count; ++k)
            out.push_back(Vec3(builder.lights[r->lights[static_cast<std::size_t>(k)]].position_range));
        return out;
    }

    FrameBuilder builder;
    std::string loaded_;
};

// ---------------------------------------------------------------------------------------------
// Switched off: a renderer, a light or an object is gone in the frame built after the switch,
// and back in the one after it is switched on again.

TEST_F(DrawnFrame, SwitchedOffRenderersLightsAndObjectsAreGoneInThatFrame) {
    build();
    ASSERT_EQ(instances_of("west_box").size(), 1u);
    ASSERT_EQ(builder.light_count, 2);

    auto* mesh = object("west_box").get_component<engine::MeshRenderer>();
    mesh->set_enabled(false);
    rebuild();
    EXPECT_TRUE(instances_of("west_box").empty());
    mesh->set_enabled(true);
    object("west_lamp").get_component<engine::Light>()->set_enabled(false);
    rebuild();
    EXPECT_EQ(instances_of("west_box").size(), 1u);
    EXPECT_EQ(builder.light_count, 1);
    object("west_lamp").set_active(false);
    object("west_lamp").get_component<engine::Light>()->set_enabled(true);
    object("west_box").set_active(false);
    rebuild();
    EXPECT_EQ(builder.light_count, 1) << "a light on an inactive object";
    EXPECT_TRUE(instances_of("west_box").empty()) << "a renderer on an inactive object";
    object("west_box").set_active(true);
    rebuild();
    EXPECT_EQ(instances_of("west_box").size(), 1u);

    // No camera: nothing at all.
    object("eye").get_component<engine::Camera>()->set_enabled(false);
    rebuild();
    EXPECT_FALSE(builder.view.has_camera);
    EXPECT_TRUE(builder.instances.empty());
}

// ---------------------------------------------------------------------------------------------
// Lights and walls: each lamp's reach ends at the wall, so the box in the west room is lit by
// the west lamp only, and the floor under both rooms is lit by each lamp in its own room.

TEST_F(DrawnFrame, ALampLightsItsOwnRoomAndNotTheNextThroughTheWall) {
    build();
    const Vec3 west = object("west_lamp").position(), east = object("east_lamp").position();
    const std::vector<std::size_t> box = instances_of("west_box");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(lights_of(box[0]), std::vector<Vec3>{west});

    // The 16 m floor is drawn in pieces, cut where each lamp's reach ends (at the wall's far
    // side): those west of the wall take the west lamp alone, those east of it the east lamp,
    // those under the wall both; each wholly inside the reach of its lamps, so that its pixels
    // need not ask.
    int west_pieces = 0;
    for (std::size_t i : instances_of("floor")) {
        const Vec3 centre{builder.instances[i].model[3]};
        SCOPED_TRACE(testing::Message() << "piece at x " << centre.x);
        std::vector<Vec3> lit = lights_of(i);
        std::sort(lit.begin(), lit.end(), [](Vec3 p, Vec3 q) { return p.x < q.x; });
        if (std::abs(centre.x) < 0.1f)
            EXPECT_EQ(lit, (std::vector<Vec3>{west, east}));
        else
            EXPECT_EQ(lit, std::vector<Vec3>{centre.x < 0.0f ? west : east});
        EXPECT_EQ(run_of(i)->reach_tested, 0);
        west_pieces += centre.x < -0.1f;
    }
    EXPECT_GE(west_pieces, 2) << "at least the two in front of the eye";

    // A turned bar through the wall is not cut along the reach: lit by both lamps, each asked
    // for at its pixels.
    const std::vector<std::size_t> bar = instances_of("through");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(lights_of(bar[0]).size(), 2u);
    EXPECT_EQ(run_of(bar[0])->reach_tested, 2);

    // Without the wall's renderer (nothing between the rooms) both lamps reach the box.
    object("wall").get_component<engine::MeshRenderer>()->set_enabled(false);
    // A light that moved has its reach worked out again.
    for (const char* lamp : {"west_lamp", "east_lamp"}) object(lamp).set_local_position(object(lamp).local_position() + Vec3(0, 0.5f, 0));
    rebuild();
    EXPECT_EQ(lights_of(instances_of("west_box")[0]).size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Hidden behind a wall: the box in the east room is left out while the eye looks at the wall,
// and drawn once the eye stands where it sees past the wall's end.

TEST_F(DrawnFrame, WhatLiesWhollyBehindANearWallIsLeftOut) {
    build();
    EXPECT_TRUE(instances_of("east_box").empty());
    EXPECT_GT(builder.culled, 0);
    EXPECT_EQ(instances_of("west_box").size(), 1u);
    // Farther north, where the look at the box passes the wall's north end (z 4).
    object("eye").set_local_position(Vec3(-4, 1.5f, 14));
    object("eye").set_local_rotation(engine::from_yaw_degrees(155));
    rebuild();
    EXPECT_EQ(instances_of("east_box").size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Pieces and poses: a long box is drawn as pieces that together fill exactly its box; an
// object under rotated, scaled parents is drawn where the engine says it is.

TEST_F(DrawnFrame, LongBoxesGoInPiecesAndWorldPosesAreTheEngines) {
    build(R"({"objects": [
      {"name": "eye", "position": [0, 2, -12], "components": [{"type": "Camera"}]},
      {"name": "slab", "position": [0, 0, 0], "scale": [10, 0.2, 4], "components": [
        {"type": "MeshRenderer", "shape": "box"}]},
      {"name": "arm", "position": [1, 2, 0], "rotation": [0, 30, 10], "scale": [2, 1, 1], "children": [
        {"name": "hand", "position": [0.5, 0.5, 0], "rotation": [20, 0, 0], "scale": [0.5, 0.5, 0.5], "children": [
          {"name": "finger", "position": [0, 1, 0.2], "scale": [0.2, 0.6, 0.2], "components": [
            {"type": "MeshRenderer", "shape": "sphere"}]}]}]}
    ]})");
    const std::vector<std::size_t> pieces = instances_of("slab");
    ASSERT_EQ(pieces.size(), 8u) << "10 m by 4 m in pieces of at most 3 m";
    Vec3 lo(1e9f), hi(-1e9f);
    float volume = 0;
    for (std::size_t i : pieces) {
        const glm::mat4& m = builder.instances[i].model;
        const Vec3 half = 0.5f * Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        lo = glm::min(lo, Vec3(m[3]) - half);
        hi = glm::max(hi, Vec3(m[3]) + half);
        volume += 8.0f * half.x * half.y * half.z;
    }
    EXPECT_NEAR(volume, 10 * 0.2f * 4, 1e-4f);
    EXPECT_LT(glm::length(lo - Vec3(-5, -0.1f, -2)), 1e-5f);
    EXPECT_LT(glm::length(hi - Vec3(5, 0.1f, 2)), 1e-5f);

    engine::Object& finger = object("finger");
    std::vector<std::size_t> drawn = instances_of("finger");
    ASSERT_EQ(drawn.size(), 1u);
    const glm::mat4& m = builder.instances[drawn[0]].model;
    EXPECT_LT(glm::length(Vec3(m[3]) - finger.position()), 1e-5f);
    const Vec3 scale = finger.lossy_scale();
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 unit(0.0f);
        unit[axis] = 1.0f;
        EXPECT_LT(glm::length(Vec3(m[axis]) - finger.rotation() * unit * scale[axis]), 1e-5f) << "axis " << axis;
    }
}

// ---------------------------------------------------------------------------------------------
// Kinds and order: the shadow light is not in the table and marks the runs it reaches; see-
// through emissive meshes glow, other see-through meshes and sprites blend, farthest first;
// opaque runs come nearest first; a small sphere far away is coarse.

TEST_F(DrawnFrame, ShadowLightGlowBlendAndOrderGoWhereTheyBelong) {
    build(R"({"objects": [
      {"name": "eye", "position": [0, 1, 0], "components": [{"type": "Camera"}]},
      {"name": "torch", "position": [0, 1, 0.2], "components": [
        {"type": "Light", "light_type": "spot", "spot_angle": 30, "range": 20, "shadows": true}]},
      {"name": "lamp", "position": [0, 3, 10], "components": [{"type": "Light", "range": 30}]},
      {"name": "ahead", "position": [0, 1, 6], "components": [{"type": "MeshRenderer", "shape": "box"}]},
      {"name": "aside", "position": [6, 1, 8], "components": [{"type": "MeshRenderer", "shape": "box"}]},
      {"name": "far", "position": [-3, 1, 30], "scale": [4, 4, 4], "components": [{"type": "MeshRenderer", "shape": "box"}]},
      {"name": "beam", "position": [0, 1, 4], "components": [
        {"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0, 0.4], "emission": [0.9, 0, 0]}]},
      {"name": "glass_near", "position": [1, 1, 3], "components": [
        {"type": "MeshRenderer", "shape": "quad", "color": [1, 1, 1, 0.5]}]},
      {"name": "glass_far", "position": [1, 1, 9], "components": [
        {"type": "MeshRenderer", "shape": "quad", "color": [1, 1, 1, 0.5]}]},
      {"name": "sign", "position": [-1, 1, 5], "components": [{"type": "SpriteRenderer", "color": [1, 1, 0, 1]}]},
      {"name": "pebble", "position": [8, 0, 60], "scale": [0.1, 0.1, 0.1], "components": [
        {"type": "MeshRenderer", "shape": "sphere"}]}
    ]})");
    ASSERT_TRUE(builder.shadow.on);
    for (const char* name : {"ahead", "aside", "beam", "pebble"}) ASSERT_EQ(instances_of(name).size(), 1u) << name;
    EXPECT_EQ(builder.light_count, 1) << "the shadow light is not in the table";
    EXPECT_TRUE(run_of(instances_of("ahead")[0])->shadow_light);
    EXPECT_FALSE(run_of(instances_of("aside")[0])->shadow_light) << "outside the torch's cone";

    ASSERT_EQ(builder.glow.size(), 1u);
    EXPECT_EQ(instances_of("beam"), std::vector<std::size_t>{static_cast<std::size_t>(builder.glow[0].first)});
    // Blended: farthest first, the sprite a quad among them.
    std::vector<float> z;
    for (const FrameBuilder::Run& r : builder.blended) {
        EXPECT_EQ(r.kind, engine::MeshKind::quad);
        for (int i = r.first; i < r.first + r.count; ++i) z.push_back(builder.instances[static_cast<std::size_t>(i)].model[3].z);
    }
    EXPECT_EQ(z, (std::vector<float>{9, 5, 3}));
    // Opaque: each run's nearest instance leads it, and the runs go nearest first.
    float last = 0;
    for (const FrameBuilder::Run& r : builder.opaque) {
        const float d = glm::length(Vec3(builder.instances[static_cast<std::size_t>(r.first)].model[3]) - builder.view.eye);
        EXPECT_GE(d, last);
        last = d;
    }
    EXPECT_EQ(run_of(instances_of("pebble")[0])->kind, engine::MeshKind::sphere_coarse);
}

// The torch's part of the picture holds every point its cone lights in front of the eye, is
// no larger than the cone makes it, and is empty when the torch points away behind the eye.
TEST_F(DrawnFrame, ShadowLightsPartOfThePictureHoldsItsCone) {
    struct Case {
        const char* torch;                 // its position and rotation
        float most_area;                   // of the picture's area (4), at most
        bool empty;
    };
    const Case cases[] = {
        {R"("position": [0.1, 0.95, 0.5], "rotation": [0, 0, 0])", 1.2f, false},       // held out ahead
        {R"("position": [0, 1, 3], "rotation": [0, -90, 0])", 4.0f, false},           // across the view
        {R"("position": [0, 1, 3], "rotation": [10, 180, 0])", 4.0f, false},          // at the eye
        {R"("position": [0, 1, -0.5], "rotation": [0, 180, 0])", 0.0f, true},         // away behind
    };
    for (const Case& c : cases) {
        build(std::string(R"({"objects": [
          {"name": "eye", "position": [0, 1, 0], "components": [{"type": "Camera"}]},
          {"name": "torch", )") + c.torch + R"(, "components": [
            {"type": "Light", "light_type": "spot", "spot_angle": 40, "range": 12, "shadows": true}]}]})");
        ASSERT_TRUE(builder.shadow.on) << c.torch;
        const engine::Vec4 box = builder.shadow.screen;
        const bool empty = box.z < box.x || box.w < box.y;
        EXPECT_EQ(empty, c.empty) << c.torch;
        if (!empty) {
            EXPECT_LE((box.z - box.x) * (box.w - box.y), c.most_area) << c.torch;
        }
        // Points of the cone, across its width and out to its range.
        const engine::FrameLight& light = builder.shadow.light;
        const Vec3 apex{light.position_range}, forward{light.direction_cos};
        const Vec3 side = glm::normalize(glm::cross(forward, std::abs(forward.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
        const Vec3 up = glm::cross(forward, side);
        const float tan_half = std::tan(glm::radians(20.0f));
        int seen = 0;
        for (float along = 0.1f; along < 12.0f; along += 0.7f)
            for (float turn = 0.0f; turn < 6.28f; turn += 0.4f)
                for (float out : {0.0f, 0.5f, 0.999f}) {
                    const Vec3 p = apex + along * (forward + out * tan_half * (std::cos(turn) * side + std::sin(turn) * up));
                    const engine::Vec4 clip = builder.view.view_proj * engine::Vec4(p, 1.0f);
                    if (clip.w < 0.1f) continue;
                    const float x = clip.x / clip.w, y = clip.y / clip.w;
                    if (std::abs(x) > 1.0f || std::abs(y) > 1.0f) continue;
                    ++seen;
                    EXPECT_TRUE(x >= box.x && x <= box.z && y >= box.y && y <= box.w)
                        << c.torch << ": (" << x << ", " << y << ") lit outside the box";
                }
        EXPECT_EQ(seen > 0, !c.empty) << c.torch;
    }
}

// A run the torch reaches knows its own part of the picture: all of a box ahead, and nothing
// for a box behind the eye that only casts a shadow into the view.
TEST_F(DrawnFrame, RunsTheShadowLightReachesKnowTheirPartOfThePicture) {
    build(R"({"objects": [
      {"name": "eye", "position": [0, 1, 0], "components": [{"type": "Camera"}]},
      {"name": "torch", "position": [0, 1, -3], "components": [
        {"type": "Light", "light_type": "spot", "spot_angle": 60, "range": 20, "shadows": true}]},
      {"name": "behind", "position": [0, 1, -1.5], "scale": [0.4, 0.4, 0.4], "components": [{"type": "MeshRenderer", "shape": "sphere"}]},
      {"name": "ahead", "position": [0.5, 0.8, 5], "rotation": [0, 30, 20], "scale": [1, 0.5, 0.3], "components": [
        {"type": "MeshRenderer", "shape": "box"}]}
    ]})");
    ASSERT_EQ(instances_of("behind").size(), 1u);
    ASSERT_EQ(instances_of("ahead").size(), 1u);
    const FrameBuilder::Run* behind = run_of(instances_of("behind")[0]);
    ASSERT_TRUE(behind->shadow_light);
    EXPECT_LT(behind->screen.z, behind->screen.x) << "behind the eye: no part of the picture";
    const FrameBuilder::Run* ahead = run_of(instances_of("ahead")[0]);
    ASSERT_TRUE(ahead->shadow_light);
    const engine::Vec4 box = ahead->screen;
    EXPECT_LT((box.z - box.x) * (box.w - box.y), 0.5f);
    const glm::mat4& model = builder.instances[static_cast<std::size_t>(instances_of("ahead")[0])].model;
    for (int c = 0; c < 8; ++c) {
        const engine::Vec4 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.0f);
        const engine::Vec4 clip = builder.view.view_proj * (model * corner);
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        EXPECT_TRUE(x >= box.x - 1e-5f && x <= box.z + 1e-5f && y >= box.y - 1e-5f && y <= box.w + 1e-5f)
            << "corner " << c << " at (" << x << ", " << y << ") outside its box";
    }
}

}  // namespace
