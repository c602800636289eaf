#pragma once
// The nearest mesh polygon to a point, among those whose bounds touch a box around it: Detour's
// findNearestPoly, answer for answer, for less. Not for scripts.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::detail {

// As dtNavMeshQuery::findNearestPoly(center, half_extents, &filter, &ref, point): the polygon
// (0 when none) and, when there is one, its nearest point.
dtStatus find_nearest_poly(const dtNavMeshQuery& query, const float* center, const float* half_extents,
                           const dtQueryFilter& filter, dtPolyRef& ref, float* point);

}  // namespace engine::detail
