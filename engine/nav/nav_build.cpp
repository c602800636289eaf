#include "engine/nav/detail/nav_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace engine::detail {

namespace {

// Recast's cells: a grid this wide on a side is past what one tile should hold.
constexpr int max_grid_side = 4096;
constexpr float no_detail_samples = 1e9f;  // metres: longer than any edge, wider than any polygon

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// The regions of the eroded area, cut as the settings ask. Watershed and layers regions that
// are too small are dropped; watershed and monotone ones also merge small neighbours.
bool build_regions(rcContext& ctx, rcCompactHeightfield& chf, const rcConfig& cfg, NavPartition partition) {
    switch (partition) {
        case NavPartition::monotone:
            return rcBuildRegionsMonotone(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
        case NavPartition::layers:
            return rcBuildLayerRegions(&ctx, chf, 0, cfg.minRegionArea);
        case NavPartition::watershed:
            break;
    }
    return rcBuildDistanceField(&ctx, chf) && rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
}

}  // namespace

void NavGeometry::add_box(const Vec3 corners[8], bool is_walkable) {
    int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) verts.insert(verts.end(), {corners[i].x, corners[i].y, corners[i].z});
    std::vector<int>& tris = is_walkable ? walkable : obstacles;
    for (int axis = 0; axis < 3; ++axis) {
        int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            int bit = side << axis;
            int quad[4] = {bit, bit | (1 << a), bit | (1 << a) | (1 << b), bit | (1 << b)};
            // Outwards: from the opposite face's centre to this one's. A box with no thickness
            // along the axis has both faces in one plane; they then point either way along it.
            Vec3 out(0.0f);
            for (int q : quad) out += (corners[q] - corners[q ^ (1 << axis)]) * 0.25f;
            if (glm::dot(out, out) < 1e-12f)
                out = (side ? 1.0f : -1.0f) * glm::cross(corners[1 << a] - corners[0], corners[1 << b] - corners[0]);
            for (int t = 0; t < 2; ++t) {
                int i0 = quad[0], i1 = quad[1 + t], i2 = quad[2 + t];
                Vec3 n = glm::cross(corners[i1] - corners[i0], corners[i2] - corners[i0]);
                if (glm::dot(n, n) < 1e-12f) continue;
                if (glm::dot(n, out) < 0.0f) std::swap(i1, i2);
                tris.insert(tris.end(), {base + i0, base + i1, base + i2});
            }
        }
    }
}

void collect_geometry(const std::vector<Collider*>& colliders, NavGeometry& out) {
    for (Collider* c : colliders) {
        if (!c->is_active_and_enabled() || c->is_trigger() || c->attached_body()) continue;
        // An agent's own colliders walk with it; they are no part of the level.
        if (c->object().get_component_in_parent<NavAgent>()) continue;
        Vec3 center, half;
        if (!c->local_box(center, half)) continue;
        const Object& o = c->object();
        Vec3 position = o.position();
        Quat rotation = o.rotation();
        Vec3 scale = o.lossy_scale();
        Vec3 corners[8];
        for (int i = 0; i < 8; ++i) {
            Vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            corners[i] = position + rotation * (scale * (center + sign * half));
        }
        out.add_box(corners, c->walkable);
    }
}

bool build_tile(const NavGeometry& geometry, const NavMeshParams& p, std::vector<unsigned char>& tile,
                std::string& error) {
    tile.clear();
    if (geometry.walkable.empty()) {
        error = "no walkable static colliders";
        return false;
    }
    if (p.cell_size <= 0.0f || p.cell_height <= 0.0f) {
        error = "cell_size and cell_height must be above zero";
        return false;
    }
    rcContext ctx(false);
    const int nverts = static_cast<int>(geometry.verts.size() / 3);
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = p.cell_size;
    cfg.ch = p.cell_height;
    cfg.walkableSlopeAngle = p.agent_max_slope;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(p.agent_height / cfg.ch)));
    cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(p.agent_max_climb / cfg.ch)));
    cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(p.agent_radius / cfg.cs)));
    cfg.maxEdgeLen = static_cast<int>(p.edge_max_length / cfg.cs);
    cfg.maxSimplificationError = p.edge_max_error;
    cfg.minRegionArea = static_cast<int>(p.min_region_size * p.min_region_size);
    cfg.mergeRegionArea = static_cast<int>(p.merge_region_size * p.merge_region_size);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Under 0.9 cells the detail mesh takes no height samples. Recast's own way to say that (a
    // distance of 0) leaves its hull of the polygon empty and crashes the build, so the distance
    // is made too large for any sample instead: every polygon is then its own triangulation.
    cfg.detailSampleDist = p.detail_sample_distance < 0.9f ? no_detail_samples : cfg.cs * p.detail_sample_distance;
    cfg.detailSampleMaxError = cfg.ch * p.detail_sample_max_error;

    // Bounds of everything, so that obstacles standing past the floors still clip them. The
    // floor of the grid sits just under a whole number of cell heights, so that surfaces at
    // whole multiples of the cell height rasterise to exactly their height.
    rcCalcBounds(geometry.verts.data(), nverts, cfg.bmin, cfg.bmax);
    for (int i : {0, 2}) {
        cfg.bmin[i] -= cfg.cs;
        cfg.bmax[i] += cfg.cs;
    }
    cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1.0f + 0.001f) * cfg.ch;
    cfg.bmax[1] += cfg.ch * static_cast<float>(cfg.walkableHeight);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width > max_grid_side || cfg.height > max_grid_side) {
        error = "the level is " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells, too large for one tile; raise cell_size";
        return false;
    }

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return false;
    }
    // Walkable surfaces first, obstacles after: where an obstacle's voxels merge with a floor's,
    // the merged span then keeps the obstacle's top, which is not walkable (unless it is within
    // a climb of the floor, where Recast keeps the floor walkable).
    {
        const int nt = static_cast<int>(geometry.walkable.size() / 3);
        std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.verts.data(), nverts, geometry.walkable.data(),
                                nt, areas.data());
        if (!rcRasterizeTriangles(&ctx, geometry.verts.data(), nverts, geometry.walkable.data(), areas.data(), nt,
                                  *solid, cfg.walkableClimb)) {
            error = "rasterising the walkable colliders failed";
            return false;
        }
    }
    if (!geometry.obstacles.empty()) {
        const int nt = static_cast<int>(geometry.obstacles.size() / 3);
        std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, geometry.verts.data(), nverts, geometry.obstacles.data(), areas.data(), nt,
                                  *solid, cfg.walkableClimb)) {
            error = "rasterising the obstacles failed";
            return false;
        }
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "building the compact height field failed";
        return false;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !build_regions(ctx, *chf, cfg, p.partition)) {
        error = "building the regions failed";
        return false;
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        error = "building the contours failed";
        return false;
    }
    RecastPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
        error = "building the polygons failed";
        return false;
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        error = "building the height detail failed";
        return false;
    }
    if (mesh->npolys == 0) {
        error = "the walkable colliders leave no area wide enough for the agent";
        return false;
    }
    // Detour's default filter passes no polygon whose flags are 0.
    for (int i = 0; i < mesh->npolys; ++i) mesh->flags[i] = mesh->areas[i] != RC_NULL_AREA ? 1 : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = p.agent_height;
    params.walkableRadius = p.agent_radius;
    params.walkableClimb = p.agent_max_climb;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "packing the mesh for Detour failed (too many vertices for one tile?)";
        return false;
    }
    tile.assign(data, data + size);
    dtFree(data);
    return true;
}

}  // namespace engine::detail

namespace engine {

namespace {
void* (*nav_allocate)(std::size_t) = nullptr;
void (*nav_release)(void*) = nullptr;
void* detour_allocate(std::size_t size, dtAllocHint) { return nav_allocate(size); }
void* recast_allocate(std::size_t size, rcAllocHint) { return nav_allocate(size); }
void nav_free(void* p) { nav_release(p); }
}  // namespace

void set_nav_allocator(void* (*allocate)(std::size_t), void (*release)(void*)) {
    nav_allocate = allocate;
    nav_release = release;
    dtAllocSetCustom(detour_allocate, nav_free);
    rcAllocSetCustom(recast_allocate, nav_free);
}

}  // namespace engine
