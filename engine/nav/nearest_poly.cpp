// The nearest-polygon search behind the mesh's snaps.
//
// Detour weighs every candidate polygon the box touches, in the order its tree gives them:
// it finds the candidate's closest point and keeps the first candidate of the least weight.
// The weight is the squared distance to that point, or, for a polygon right under or over
// the point, the squared height beyond climbing reach (zero within it). Here the candidates
// are weighed in the same order and the same way, but the search stops at the first that
// weighs zero, as none after it can weigh less. Points on a floor, most of what is asked,
// stop there, and finding a closest point is most of the cost.

#include "engine/nav/detail/nearest_poly.h"

#include <cfloat>

#include <DetourCommon.h>

namespace engine::detail {

namespace {

class NearestPolyQuery final : public dtPolyQuery {
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const float* center) : query_(query), center_(center) {}

    void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count && best_weight_ > 0.0f; ++i) {
            float closest[3], diff[3];
            bool over = false;
            query_.closestPointOnPoly(refs[i], center_, closest, &over);
            dtVsub(diff, center_, closest);
            float d;
            if (over) {
                d = dtAbs(diff[1]) - tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            if (d < best_weight_) {
                dtVcopy(best_point_, closest);
                best_weight_ = d;
                best_ref_ = refs[i];
            }
        }
    }

    dtPolyRef nearest_ref() const { return best_ref_; }
    const float* nearest_point() const { return best_point_; }

private:
    const dtNavMeshQuery& query_;
    const float* center_;
    float best_point_[3] = {0, 0, 0};
    float best_weight_ = FLT_MAX;
    dtPolyRef best_ref_ = 0;
};

}  // namespace

dtStatus find_nearest_poly(const dtNavMeshQuery& query, const float* center, const float* half_extents,
                           const dtQueryFilter& filter, dtPolyRef& ref, float* point) {
    ref = 0;
    NearestPolyQuery nearest(query, center);
    const dtStatus status = query.queryPolygons(center, half_extents, &filter, &nearest);
    if (dtStatusFailed(status)) return status;
    ref = nearest.nearest_ref();
    if (ref && point) dtVcopy(point, nearest.nearest_point());
    return status;
}

}  // namespace engine::detail
