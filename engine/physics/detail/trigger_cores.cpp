#include "engine/physics/detail/trigger_cores.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// A plain shape as Bullet sees it: its core (the shape less its margin: a box, the segment of
// a capsule, the centre of a sphere) grown by its margin in every direction. Compounds and
// empty shapes have no such view.
struct CoreView {
    btVector3 core;                     // half extents of the core about the shape's centre
    btScalar margin;
};

bool core_view(const btCollisionShape& shape, CoreView& view) {
    view.margin = shape.getMargin();
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // A box thinner than twice its margin has no core: Bullet keeps a negative extent
            // there, which is no box, and only Bullet's own test knows what it touches.
            view.core = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
            return view.core.x() >= 0 && view.core.y() >= 0 && view.core.z() >= 0;
        }
        case SPHERE_SHAPE_PROXYTYPE: view.core = btVector3(0, 0, 0); return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            view.core = btVector3(0, 0, 0);
            view.core[capsule.getUpAxis()] = capsule.getHalfHeight();
            return true;
        }
        default: return false;
    }
}

// The separating-axis test of two cores (boxes, which may be flat, segments or points), each
// grown by its margin: apart when some axis separates the cores by more than `margins` (what
// the two shapes reach beyond their cores) and `tol`, overlapping when every axis that can
// separate boxes shows the cores themselves overlapping by more than `tol`, else unsure.
// Growing by a margin widens a core's extent on any axis by exactly that margin, so "apart"
// holds for the grown shapes; overlapping cores mean shapes in contact at negative distance.
// Axes of edges that are parallel are left to the face axes, which decide such pairs.
Overlap core_overlap(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b,
                     btScalar margins, btScalar tol) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    btVector3 d = tb.getOrigin() - ta.getOrigin();
    btScalar R[3][3], absR[3][3], t[3];
    for (int i = 0; i < 3; ++i) {
        btVector3 ai = A.getColumn(i);
        t[i] = ai.dot(d);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = ai.dot(B.getColumn(j));
            absR[i][j] = std::fabs(R[i][j]);
        }
    }
    const btScalar gap = margins + tol;
    bool overlapping = true;
    // `distance`, `ra` and `rb` are in units of the axis's length `length` (at most 1).
    auto apart = [&](btScalar distance, btScalar ra, btScalar rb, btScalar length) {
        if (distance > ra + rb + gap * length) return true;
        if (!(distance + tol * length < ra + rb)) overlapping = false;
        return false;
    };
    for (int i = 0; i < 3; ++i)
        if (apart(std::fabs(t[i]), a[i], b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2], 1)) return Overlap::apart;
    for (int j = 0; j < 3; ++j)
        if (apart(std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]),
                  a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j], b[j], 1))
            return Overlap::apart;
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            btScalar length2 = 1 - R[i][j] * R[i][j];     // |A_i x B_j| squared
            if (length2 < 1e-10f) continue;
            btScalar distance = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            btScalar ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            btScalar rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            if (apart(distance, ra, rb, std::sqrt(length2))) return Overlap::apart;
        }
    }
    return overlapping ? Overlap::overlapping : Overlap::unsure;
}

// The point of a core of half extents `half` nearest to `local`, both in the core's frame.
btVector3 clamped_to(const btVector3& half, const btVector3& local) {
    return btVector3(std::clamp(local.x(), -half.x(), half.x()), std::clamp(local.y(), -half.y(), half.y()),
                     std::clamp(local.z(), -half.z(), half.z()));
}

// The point of a core (a box about its pose's origin, which may be flat, a segment or a point)
// nearest to `p`.
btVector3 nearest_in_core(const btTransform& pose, const btVector3& half, const btVector3& p) {
    return pose * clamped_to(half, pose.invXform(p));
}

// Whether two cores share a point with room to spare: the centre of one, or else its point
// nearest the other's centre, lies inside the other core by more than `tol` on each of that
// core's axes. Along any axis the shared point then sits more than `tol` inside the one core's
// extent and within the other's, so the cores overlap by more than `tol` on every axis, which
// is core_overlap's "overlapping", found without walking its fifteen axes (and without the
// edge axes of cores turned alike, nearly parallel, for which that test can only answer
// unsure). False says nothing.
bool cores_share_a_point(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b,
                         btScalar tol) {
    auto deep_inside = [tol](const btVector3& half, const btVector3& local) {
        return std::fabs(local.x()) < half.x() - tol && std::fabs(local.y()) < half.y() - tol &&
               std::fabs(local.z()) < half.z() - tol;
    };
    // Each centre in the other's frame, read for the centre itself and for the nearest point.
    const btVector3 b_centre_in_a = ta.invXform(tb.getOrigin());
    const btVector3 a_centre_in_b = tb.invXform(ta.getOrigin());
    if (deep_inside(a, b_centre_in_a) || deep_inside(b, a_centre_in_b)) return true;
    return deep_inside(b, tb.invXform(ta * clamped_to(a, b_centre_in_a))) ||
           deep_inside(a, ta.invXform(tb * clamped_to(b, a_centre_in_b)));
}

// Whether two cores (each a box about its pose's origin, which may be flat, a segment or a
// point) lie farther apart along `axis` than `gap`: their extents along it do not reach each
// other by that much, so no two of their points are nearer. False says nothing.
bool apart_along(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b, btVector3 axis,
                 btScalar gap) {
    const btScalar length = axis.length();
    if (!(length > 0)) return false;
    axis /= length;
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    btScalar ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
        ra += a[i] * std::fabs(axis.dot(A.getColumn(i)));
        rb += b[i] * std::fabs(axis.dot(B.getColumn(i)));
    }
    return std::fabs(axis.dot(tb.getOrigin() - ta.getOrigin())) > ra + rb + gap;
}

// For two cores that the separating axes leave undecided (edges and corners, where the shapes'
// rounding lies off every such axis): a point of each, found by projecting from one core onto
// the other in turn, which closes in on the nearest pair of points of two convex sets. Two
// points nearer than `near` show the cores are nearer than that: overlapping. The line through
// them, once near enough the line of the nearest pair, is an axis along which the cores lie
// farther apart than `far` when they are that far apart: apart. Else unsure.
Overlap nearest_points_decide(const btTransform& ta, const btVector3& a, const btTransform& tb, const btVector3& b,
                              btScalar near, btScalar far) {
    constexpr int rounds = 24;
    constexpr int axis_every = 4;  // rounds between tries of the line as an axis
    const btScalar near_sq = near > 0 ? near * near : -1;  // no distance is below a negative one
    btVector3 on_a = ta.getOrigin();
    for (int i = 1; i <= rounds; ++i) {
        const btVector3 on_b = nearest_in_core(tb, b, on_a);
        const btVector3 before = on_a;
        on_a = nearest_in_core(ta, a, on_b);
        if ((on_a - on_b).length2() < near_sq) return Overlap::overlapping;
        const bool settled = on_a == before;  // the points no longer move: more rounds find nothing
        if ((settled || i % axis_every == 0) && apart_along(ta, a, tb, b, on_b - on_a, far)) return Overlap::apart;
        if (settled) break;
    }
    return Overlap::unsure;
}

}  // namespace

Overlap quick_touch(const btCollisionShape& x_shape, const btTransform& tx, const btCollisionShape& y_shape,
                    const btTransform& ty, bool sharp_boxes) {
    // A body whose colliders are all triggers has Bullet's empty shape, which touches nothing.
    if (x_shape.getShapeType() == EMPTY_SHAPE_PROXYTYPE || y_shape.getShapeType() == EMPTY_SHAPE_PROXYTYPE)
        return Overlap::apart;
    CoreView vx, vy;
    if (!core_view(x_shape, vx) || !core_view(y_shape, vy)) return Overlap::unsure;
    constexpr btScalar tol = 1e-3f;
    constexpr btScalar sqrt3 = 1.7320508f;
    const btScalar margins = vx.margin + vy.margin;
    auto reach = [&](const btCollisionShape& shape, const CoreView& v) {
        return sharp_boxes && shape.getShapeType() == BOX_SHAPE_PROXYTYPE ? v.margin * sqrt3 : v.margin;
    };
    const btScalar apart_beyond = reach(x_shape, vx) + reach(y_shape, vy);
    bool x_sphere = x_shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    if (x_sphere || y_shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btTransform& box_pose = x_sphere ? ty : tx;
        const CoreView& box = x_sphere ? vy : vx;
        btVector3 p = box_pose.invXform((x_sphere ? tx : ty).getOrigin());
        btScalar distance = (p - clamped_to(box.core, p)).length();
        if (distance > apart_beyond + tol) return Overlap::apart;
        return distance < margins - tol ? Overlap::overlapping : Overlap::unsure;
    }
    if (cores_share_a_point(tx, vx.core, ty, vy.core, tol)) return Overlap::overlapping;
    Overlap o = core_overlap(tx, vx.core, ty, vy.core, apart_beyond, tol);
    if (o != Overlap::unsure) return o;
    return nearest_points_decide(tx, vx.core, ty, vy.core, margins - tol, apart_beyond + tol);
}

}  // namespace engine::detail
