// A quick rule for a ray against a box: whether Bullet's own ray cast surely reports a hit,
// without running it. Used by the physics world's ray_hits; Bullet's cast is the answer
// wherever the rule does not say yes.

#pragma once

#include <btBulletCollisionCommon.h>

namespace engine::detail {

// Distances within which Bullet's ray cast may settle on a box's surface (it stops within a
// centimetre of it), doubled: a ray that is surely in or out by more is decided the same way.
inline constexpr btScalar ray_tolerance = 0.02f;
// How nearly head-on a ray must meet a box's face to be decided here: within about 25 degrees
// of its normal. Bullet's cast misses some rays that glance into a face near its edge.
inline constexpr btScalar ray_steepness = 0.9f;
// How far from the face the ray must start: Bullet's cast misses some rays that start close to
// a long box (measured over 48 million rays at boxes up to 80 m long: up to 1.3% of the box's
// longest half extent away), so four times that, and never less than 10 cm.
inline constexpr btScalar ray_start_per_extent = 0.05f;
inline constexpr btScalar ray_start_least = 0.1f;

// Whether Bullet's cast of the ray from a to b against `box` (placed at `pose`) surely reports a
// hit: the ray meets one of the box's faces nearly head-on, from well outside the box, well
// within the face (away from its rounded edges: the box's shape is the box less its margin,
// grown by the margin, which holds the full face only there), and goes on into the box by more
// than the tolerance before it ends. False says nothing: Bullet's cast decides.
bool ray_surely_enters_box(const btTransform& pose, const btBoxShape& box, const btVector3& a, const btVector3& b);

}  // namespace engine::detail
