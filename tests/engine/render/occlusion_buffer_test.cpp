// What the occlusion buffer calls hidden: a box wholly behind the faces drawn, also where a
// face is in pieces; never a box seen beside a face, through a gap, in front of it, reaching
// behind the eye, or past the view's edge unless asked; a face reaching behind the eye (the
// floor one stands on) still hides what lies under it.

#include <array>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/occlusion_buffer.h"

namespace {

using engine::OcclusionBuffer;
using engine::Vec3;

// The eye at the origin looking along +z with y up (the view mirrors z, as the renderer's).
glm::mat4 view_proj() {
    return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.05f, 100.0f) *
           glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
}

// A face across the look at distance z, from (x0, y0) to (x1, y1).
std::array<Vec3, 4> wall(float x0, float x1, float y0, float y1, float z) {
    return {Vec3(x0, y0, z), Vec3(x1, y0, z), Vec3(x1, y1, z), Vec3(x0, y1, z)};
}
// A level face at height y, from (x0, z0) to (x1, z1).
std::array<Vec3, 4> level(float x0, float x1, float z0, float z1, float y) {
    return {Vec3(x0, y, z0), Vec3(x1, y, z0), Vec3(x1, y, z1), Vec3(x0, y, z1)};
}

struct Case {
    std::string what;
    std::vector<std::array<Vec3, 4>> faces;
    Vec3 centre, half;
    bool off_view_hides;
    bool hidden;
};

TEST(OcclusionBuffer, HidesWhatLiesWhollyBehindTheFacesDrawnAndNothingElse) {
    const auto whole = wall(-20, 20, -12, 12, 5);                      // fills the view at 5 m
    const Case cases[] = {
        {"behind a wall", {whole}, {0, 0, 10}, {1, 1, 1}, false, true},
        {"in front of the wall", {whole}, {0, 0, 3}, {1, 1, 1}, false, false},
        {"through the wall", {whole}, {0, 0, 5}, {1, 1, 1}, false, false},
        {"just behind the wall", {whole}, {0, 0, 5.6f}, {0.5f, 0.5f, 0.5f}, false, true},
        {"beside a narrow wall", {wall(-1, 1, -1, 1, 5)}, {3, 0, 10}, {1, 1, 1}, false, false},
        {"partly behind a narrow wall", {wall(-1, 1, -1, 1, 5)}, {2, 0, 10}, {1, 1, 1}, false, false},
        {"behind two halves that meet", {wall(-20, 0.3f, -12, 12, 5), wall(0.3f, 20, -12, 12, 5)},
         {0.3f, 0, 10}, {0.5f, 0.5f, 0.5f}, false, true},
        {"behind a wall and a nearer face over its middle", {wall(-1, 1, -1, 1, 4), whole}, {0, 0, 10}, {2, 2, 2},
         false, true},
        {"through a door between two pieces", {wall(-20, -0.5f, -12, 12, 5), wall(0.5f, 20, -12, 12, 5)},
         {0, 0, 10}, {0.3f, 0.3f, 0.3f}, false, false},
        {"under the floor one stands on", {level(-30, 30, -30, 30, -1.5f)}, {0, -3, 10}, {1, 0.5f, 1}, false, true},
        {"above the floor one stands on", {level(-30, 30, -30, 30, -1.5f)}, {0, -1, 6}, {1, 0.4f, 1}, false, false},
        {"reaching behind the eye", {whole}, {0, 0, 10}, {1, 1, 12}, false, false},
        {"past the view's edge", {whole}, {9, 0, 10}, {1, 1, 1}, false, false},
        {"past the view's edge, asked", {whole}, {9, 0, 10}, {1, 1, 1}, true, true},
        {"nothing drawn", {}, {0, 0, 10}, {1, 1, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OcclusionBuffer buffer;
        buffer.begin(view_proj(), 0.05f, 213, 120);
        for (const auto& f : c.faces) buffer.add_face(f);
        EXPECT_EQ(buffer.hidden(c.centre, c.half, c.off_view_hides), c.hidden);
    }
}

TEST(OcclusionBuffer, FacesEdgeOnOrWhollyBehindTheEyeCoverNothing) {
    OcclusionBuffer buffer;
    buffer.begin(view_proj(), 0.05f, 213, 120);
    ASSERT_EQ(buffer.tiles_x() * 8, 216) << "whole tiles";
    buffer.add_face({Vec3(0, -10, 1), Vec3(0, 10, 1), Vec3(0, 10, 50), Vec3(0, -10, 50)});   // seen edge on
    buffer.add_face(wall(-20, 20, -12, 12, -5));                                          // behind the eye
    EXPECT_EQ(buffer.full_tiles(), 0);
    buffer.add_face(wall(-20, 20, -12, 12, 5));
    EXPECT_EQ(buffer.full_tiles(), buffer.tiles_x() * buffer.tiles_y());
}

}  // namespace
