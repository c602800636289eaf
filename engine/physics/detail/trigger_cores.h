// The quick trigger test: whether two plain shapes touch, judged from their cores (the shapes
// less Bullet's margins) without Bullet's closest-points test where the cores settle it.

#pragma once

#include <btBulletCollisionCommon.h>

namespace engine::detail {

enum class Overlap { apart, overlapping, unsure };

// Whether two plain shapes (boxes, spheres, capsules) touch, decided without Bullet where their
// cores settle it: apart when some axis (a separating axis of the cores, or the line through
// the nearest points found between them) shows the cores farther apart than the margins,
// touching when the cores overlap or two of their points are nearer than the margins (a
// contact at negative distance, as contactPairTest would report), else unsure, which leaves
// the pair to Bullet. An empty shape touches nothing. A sphere is measured from its centre to
// the other's core. A millimetre keeps both answers clear of the closest-points test's own
// tolerances.
//
// `sharp_boxes`: the pair is one that Bullet judges with its box-box and sphere-box contact
// tests (the children of a compound), which take a box as the sharp box of its full size. On any
// axis a sharp box reaches beyond its rounded self by at most its margin times (sqrt 3 - 1), so
// "apart" then keeps that much more room; a capsule's or sphere's margin is its own radius and
// has no corners.
Overlap quick_touch(const btCollisionShape& x_shape, const btTransform& tx, const btCollisionShape& y_shape,
                    const btTransform& ty, bool sharp_boxes);

}  // namespace engine::detail
