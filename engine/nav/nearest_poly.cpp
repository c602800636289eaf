// The nearest-polygon search behind the mesh's snaps.
//
// Detour weighs every candidate polygon the box touches, in the order its tree gives them:
// it finds the candidate's closest point and keeps the first candidate of the least weight.
// The weight is the squared distance to that point, or, for a polygon right under or over
// the point, the squared height beyond climbing reach (zero within it). Here the candidates
// are weighed the same way and the same one is kept, but the polygons the point stands over
// are weighed first, and a polygon that lies farther across than the least weight found is
// not weighed at all. Finding a closest point is most of the cost.

#include "engine/nav/detail/nearest_poly.h"

#include <cfloat>

#include <DetourCommon.h>

namespace engine::detail {

namespace {

class NearestPolyQuery final : public dtPolyQuery {
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const PolygonOutlines& outlines, const float* center)
        : query_(query), outlines_(outlines), center_(center) {}

    void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
        for (int first = 0; first < count; first += batch) {
            const int n = count - first < batch ? count - first : batch;
            weigh(tile, refs + first, n);
            seen_ += n;
        }
    }

    dtPolyRef nearest_ref() const { return best_ref_; }
    const float* nearest_point() const { return best_point_; }

private:
    static constexpr int batch = 32;
    // Metres taken off a distance across to a polygon against rounding: in the distance itself
    // (products of coordinates of tens of metres) and in the detail edges, which lie on the
    // polygon's edges only to within a little.
    static constexpr float rounding = 1e-2f;

    struct Candidate {
        float key;      // see order_key: no more than the candidate's weight
        int index;      // in the order given
        dtPolyRef ref;
    };

    // The candidates are weighed least key first, and one whose key exceeds the least weight
    // found so far is not weighed at all, as it cannot weigh less. Of the least weight, the
    // first in the order given is kept, as Detour keeps it.
    void weigh(const dtMeshTile* tile, const dtPolyRef* refs, int count) {
        if (best_weight_ == 0.0f) return;  // the candidates still to come all come later
        Candidate order[batch];
        for (int i = 0; i < count; ++i) {
            Candidate c{order_key(refs[i]), seen_ + i, refs[i]};
            int at = i;
            for (; at > 0 && order[at - 1].key > c.key; --at) order[at] = order[at - 1];
            order[at] = c;
        }
        for (int k = 0; k < count; ++k) {
            const Candidate c = order[k];
            if (c.key > best_weight_) break;
            if (dtMax(c.key, 0.0f) == best_weight_ && c.index > best_index_) continue;
            float closest[3], diff[3];
            bool over = false;
            query_.closestPointOnPoly(c.ref, center_, closest, &over);
            dtVsub(diff, center_, closest);
            float d;
            if (over) {
                d = dtAbs(diff[1]) - tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            if (d < best_weight_ || (d == best_weight_ && c.index < best_index_)) {
                dtVcopy(best_point_, closest);
                best_weight_ = d;
                best_index_ = c.index;
                best_ref_ = c.ref;
            }
        }
    }

    // The order key of a candidate: -1 for a polygon the point stands over or on (those come
    // first and weigh zero when within climbing reach); else the squared distance across from
    // the point to the polygon, less rounding, which no point of the polygon comes nearer than.
    float order_key(dtPolyRef ref) const {
        const float outside = outlines_.outside(ref, center_);
        if (outside <= 0.0f) return -1.0f;
        const float across = dtMax(outside - rounding, 0.0f);
        return across * across;
    }

    const dtNavMeshQuery& query_;
    const PolygonOutlines& outlines_;
    const float* center_;
    float best_point_[3] = {0, 0, 0};
    float best_weight_ = FLT_MAX;
    int best_index_ = 0;
    int seen_ = 0;  // candidates given before this batch
    dtPolyRef best_ref_ = 0;
};

}  // namespace

PolygonOutlines::PolygonOutlines(const dtNavMesh& mesh) : mesh_(&mesh) {
    first_of_tile_.assign(static_cast<std::size_t>(mesh.getMaxTiles()), 0);
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        first_of_tile_[static_cast<std::size_t>(t)] = static_cast<int>(outlines_.size());
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            const int nv = poly.vertCount;
            auto corner = [&](int i) { return &tile->verts[poly.verts[(i + nv) % nv] * 3]; };
            // Twice the area, positive when the corners run anticlockwise in the (x, z) plane:
            // the inside lies then to the left of each edge.
            float twice_area = 0.0f;
            for (int i = 0; i < nv; ++i) twice_area += corner(i - 1)[0] * corner(i)[2] - corner(i)[0] * corner(i - 1)[2];
            const float winding = twice_area < 0.0f ? -1.0f : 1.0f;
            Outline& outline = outlines_.emplace_back();
            outline.count = nv;
            for (int i = 0; i < nv; ++i) {
                const float* from = corner(i - 1);
                const float* to = corner(i);
                const float ex = to[0] - from[0], ez = to[2] - from[2];
                const float length = dtMathSqrtf(ex * ex + ez * ez);
                Edge& e = outline.edges[i];
                e.x = from[0];
                e.z = from[2];
                e.nx = length > 0.0f ? winding * ez / length : 0.0f;
                e.nz = length > 0.0f ? -winding * ex / length : 0.0f;
            }
        }
    }
}

float PolygonOutlines::outside(dtPolyRef ref, const float* point) const {
    unsigned int salt = 0, tile = 0, poly = 0;
    mesh_->decodePolyId(ref, salt, tile, poly);
    const Outline& outline = outlines_[static_cast<std::size_t>(first_of_tile_[tile]) + poly];
    float farthest = -FLT_MAX;
    for (int i = 0; i < outline.count; ++i) {
        const Edge& e = outline.edges[i];
        farthest = dtMax(farthest, e.nx * (point[0] - e.x) + e.nz * (point[2] - e.z));
    }
    return farthest;
}

dtStatus find_nearest_poly(const dtNavMeshQuery& query, const PolygonOutlines& outlines, const float* center,
                           const float* half_extents, const dtQueryFilter& filter, dtPolyRef& ref, float* point) {
    ref = 0;
    NearestPolyQuery nearest(query, outlines, center);
    const dtStatus status = query.queryPolygons(center, half_extents, &filter, &nearest);
    if (dtStatusFailed(status)) return status;
    ref = nearest.nearest_ref();
    if (ref && point) dtVcopy(point, nearest.nearest_point());
    return status;
}

}  // namespace engine::detail
