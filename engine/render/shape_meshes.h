#pragma once
// The unit meshes of the MeshRenderer shapes, built on the CPU once: positions, normals and
// texture coordinates, indexed triangles wound counter-clockwise seen from outside (with the
// outward normal by the right-hand rule on the raw coordinates).
//
// Sizes as MeshRenderer documents them: a box of 1 m sides, a sphere of 1 m diameter, a capsule
// and a cylinder 2 m high and 1 m across along y, a 1 m quad in the x-y plane facing -z.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_components.h"

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// `coarse` gives the round shapes fewer segments (10 instead of 24 round), for the far ones.
MeshData make_shape_mesh(MeshRenderer::Shape shape, bool coarse = false);

}  // namespace engine
