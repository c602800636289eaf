// The engine's nearest-polygon search gives Detour's own answer, polygon and point to the bit,
// wherever the point is: on a floor, over an obstacle, on the ramp, between floors, off the mesh.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/detail/nav_build.h"
#include "engine/nav/detail/nearest_poly.h"

namespace {

using engine::Vec3;
using engine::detail::NavGeometry;

// A box given by its centre and half extents, turned by `pitch` radians about x.
void add_box(NavGeometry& g, Vec3 centre, Vec3 half, float pitch, bool walkable) {
    Vec3 corners[8];
    const float c = std::cos(pitch), s = std::sin(pitch);
    for (int i = 0; i < 8; ++i) {
        Vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        corners[i] = centre + Vec3(local.x, c * local.y - s * local.z, s * local.y + c * local.z);
    }
    g.add_box(corners, walkable);
}

// Two floors joined by a ramp, a crate and a low step on the lower one, and a gallery over
// one end of it, so that some points lie over two polygons at once.
NavGeometry two_floors() {
    NavGeometry g;
    add_box(g, {0, -0.25f, 0}, {10, 0.25f, 5}, 0, true);
    add_box(g, {0, 1.75f, 14}, {10, 0.25f, 5}, 0, true);
    add_box(g, {6, 0.91056f, 7.04472f}, {2, 0.1f, 2.23607f}, -0.463648f, true);
    add_box(g, {-4, 1, 0}, {1.5f, 1, 1.5f}, 0, false);
    add_box(g, {4, 0.15f, -2}, {1, 0.15f, 1}, 0, true);
    add_box(g, {-8, 2.55f, 0}, {2, 0.25f, 5}, 0, true);
    return g;
}

struct Mesh {
    struct Free {
        void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
        void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    };
    std::unique_ptr<dtNavMesh, Free> mesh{dtAllocNavMesh()};
    std::unique_ptr<dtNavMeshQuery, Free> query{dtAllocNavMeshQuery()};
};

void build(const engine::NavMeshParams& params, Mesh& out) {
    std::vector<unsigned char> tile;
    std::string error;
    ASSERT_TRUE(engine::detail::build_tile(two_floors(), params, tile, error)) << error;
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    std::memcpy(data, tile.data(), tile.size());
    ASSERT_TRUE(dtStatusSucceed(out.mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA)));
    ASSERT_TRUE(dtStatusSucceed(out.query->init(out.mesh.get(), 512)));
}

// The points asked about: a grid over the level at heights on, between and above its floors,
// and points round every corner of the mesh, where neighbouring polygons are equally near.
std::vector<Vec3> points_round(const dtNavMesh& mesh) {
    std::vector<Vec3> out;
    for (float y : {-0.6f, 0.0f, 0.05f, 0.3f, 0.35f, 0.7f, 1.3f, 2.0f, 2.4f, 2.6f, 3.5f})
        for (float x = -11.0f; x <= 11.0f; x += 0.37f)
            for (float z = -6.0f; z <= 20.0f; z += 0.41f) out.emplace_back(x, y, z);
    const dtMeshTile* tile = mesh.getTile(0);
    for (int i = 0; i < tile->header->vertCount; ++i) {
        const Vec3 corner(tile->verts[i * 3], tile->verts[i * 3 + 1], tile->verts[i * 3 + 2]);
        out.push_back(corner);
        for (float reach : {0.05f, 0.2f, 0.4f, 0.8f, 1.5f})
            for (int k = 0; k < 16; ++k) {
                const float angle = 0.392699f * static_cast<float>(k);
                for (float up : {0.0f, 0.5f})
                    out.push_back(corner + Vec3(reach * std::cos(angle), up, reach * std::sin(angle)));
            }
    }
    return out;
}

TEST(NavNearestPoly, FindsDetoursOwnPolygonAndPointToTheBit) {
    engine::NavMeshParams fine;                  // many small polygons, heights sampled
    engine::NavMeshParams coarse;                // few large ones, flat detail
    coarse.cell_size = 0.3f;
    coarse.cell_height = 0.2f;
    coarse.agent_max_climb = 0.9f;
    coarse.merge_region_size = 1000.0f;
    coarse.edge_max_length = 0.0f;
    coarse.detail_sample_distance = 0.0f;
    const float boxes[][3] = {{0.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, {3, 0.5f, 3}, {4, 3, 4}, {0.05f, 0.05f, 0.05f}};
    for (const engine::NavMeshParams& params : {fine, coarse}) {
        Mesh m;
        build(params, m);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        dtQueryFilter filter;
        const engine::detail::PolygonOutlines outlines(*m.mesh);
        int found = 0, over_floor = 0, compared = 0;
        for (Vec3 p : points_round(*m.mesh))
            for (const auto& box : boxes) {
                const float centre[3] = {p.x, p.y, p.z};
                dtPolyRef detours = 0, ours = 0;
                float detours_point[3] = {0, 0, 0}, our_point[3] = {0, 0, 0};
                bool over = false;
                ASSERT_TRUE(dtStatusSucceed(m.query->findNearestPoly(centre, box, &filter, &detours, detours_point, &over)));
                ASSERT_TRUE(dtStatusSucceed(engine::detail::find_nearest_poly(*m.query, outlines, centre, box, filter, ours, our_point)));
                ++compared;
                ASSERT_EQ(ours, detours) << "at " << p.x << ", " << p.y << ", " << p.z << " box " << box[0];
                if (!detours) continue;
                ++found;
                over_floor += over;
                ASSERT_EQ(std::memcmp(our_point, detours_point, sizeof detours_point), 0)
                    << "at " << p.x << ", " << p.y << ", " << p.z << " box " << box[0];
            }
        // The points reach every kind of place: many find a polygon, many of those right under
        // them, and some, off the mesh or far from it, none.
        EXPECT_GT(found, compared / 3);
        EXPECT_GT(over_floor, found / 4);
        EXPECT_LT(found, compared);
    }
}

}  // namespace
