#pragma once
// The mesh build behind NavWorld, apart from the scene so that tests and the benchmark can
// drive it with plain triangles. Not for scripts.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav.h"

namespace engine {
class Collider;
}

namespace engine::detail {

// Triangles in world space, each either walkable (if not too steep) or an obstacle.
struct NavGeometry {
    std::vector<float> verts;   // x, y, z per vertex
    std::vector<int> walkable;  // three vertex indices per triangle
    std::vector<int> obstacles;

    // A box given by its 8 corners, corner i at the local signs (bit 0: +x, bit 1: +y,
    // bit 2: +z). Faces are wound so that their normals point out of the box.
    void add_box(const Vec3 corners[8], bool is_walkable);
    bool empty() const { return walkable.empty(); }
};

// The colliders of `colliders` that take part in the mesh (static, solid, switched on, not
// carried by an agent), as boxes.
void collect_geometry(const std::vector<Collider*>& colliders, NavGeometry& out);

// Builds one Detour tile from the geometry. False with `error` set when nothing walkable
// comes out of it or a build stage fails.
bool build_tile(const NavGeometry& geometry, const NavMeshParams& params, std::vector<unsigned char>& tile,
                std::string& error);

}  // namespace engine::detail
