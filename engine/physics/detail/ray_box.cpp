/*
 * Works in the box's own frame: finds the one axis the ray runs nearly along, then tests where it
 * crosses the face on that axis.
 */
#include "engine/physics/detail/ray_box.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

bool ray_surely_enters_box(const btTransform& pose, const btBoxShape& box, const btVector3& a, const btVector3& b) {
    const btVector3 full = box.getHalfExtentsWithMargin();
    const btVector3 core = box.getHalfExtentsWithoutMargin();
    const btVector3 s = pose.invXform(a), d = pose.invXform(b) - s;
    const btScalar length = d.length();
    // Negated so that a NaN length is refused too.
    if (!(length > 2 * ray_tolerance)) return false;
    const btScalar away = std::max(ray_start_least, ray_start_per_extent * std::max({full.x(), full.y(), full.z()}));
    for (int k = 0; k < 3; ++k) {
        // At most one axis gets past this, as two would need 0.81 + 0.81 of the squared length; so
        // the returns below are final.
        if (std::fabs(d[k]) < ray_steepness * length) continue;
        const btScalar face = d[k] > 0 ? -full[k] : full[k];            // the face the ray goes at
        if (!(std::fabs(s[k]) > full[k] + away) || (s[k] > 0) != (face > 0)) return false;
        const btScalar enter = (face - s[k]) / d[k];
        // With d[k] = -4, going 0.02 deeper adds 0.005 to the fraction.
        const btScalar deep = enter + ray_tolerance / std::fabs(d[k]);
        if (!(deep <= 1)) return false;
        // The stretch between is straight, so checking its two ends covers it all.
        for (const btScalar at : {enter, deep}) {
            const btVector3 p = s + d * at;
            for (int i = 0; i < 3; ++i)
                if (i != k && !(std::fabs(p[i]) < core[i] - ray_tolerance)) return false;
        }
        return true;
    }
    return false;
}

}  // namespace engine::detail
