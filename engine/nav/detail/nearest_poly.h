#pragma once
// The nearest mesh polygon to a point, among those whose bounds touch a box around it: Detour's
// findNearestPoly, answer for answer, for less. Not for scripts.

#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::detail {

// The edges of every polygon of a mesh as lines across the floor (x and z), taken once when the
// mesh is loaded, so that the search tells cheaply how far across a point lies from a polygon.
class PolygonOutlines {
public:
    PolygonOutlines() = default;
    explicit PolygonOutlines(const dtNavMesh& mesh);

    // How far the point lies outside the polygon's edge it is farthest outside, across the
    // floor; zero or less when it lies inside every edge. No point of the (convex) polygon is
    // nearer across than that, up to rounding.
    float outside(dtPolyRef ref, const float* point) const;

private:
    struct Edge {
        float x, z;    // a corner on it
        float nx, nz;  // its outward normal, of length one (zero for an edge of no length)
    };
    struct Outline {
        Edge edges[DT_VERTS_PER_POLYGON];
        int count = 0;
    };
    const dtNavMesh* mesh_ = nullptr;
    std::vector<int> first_of_tile_;  // where each tile's polygons start in outlines_
    std::vector<Outline> outlines_;
};

// As dtNavMeshQuery::findNearestPoly(center, half_extents, &filter, &ref, point): the polygon
// (0 when none) and, when there is one, its nearest point. `outlines` are those of the query's
// mesh.
dtStatus find_nearest_poly(const dtNavMeshQuery& query, const PolygonOutlines& outlines, const float* center,
                           const float* half_extents, const dtQueryFilter& filter, dtPolyRef& ref, float* point);

}  // namespace engine::detail
