#include "engine/render/shape_meshes.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// A square face of side `size` centred at `centre` with outward normal `n`; `u` runs along it
// and the third side is n x u, so that u x (n x u) = n winds it counter-clockwise.
void add_face(MeshData& m, Vec3 centre, Vec3 n, Vec3 u, float size) {
    const Vec3 v = glm::cross(n, u);
    const Vec3 origin = centre - (u + v) * (0.5f * size);
    u *= size;
    const Vec3 vs = v * size;
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, n, {0, 0}});
    m.vertices.push_back({origin + u, n, {1, 0}});
    m.vertices.push_back({origin + u + vs, n, {1, 1}});
    m.vertices.push_back({origin + vs, n, {0, 1}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData box() {
    MeshData m;
    add_face(m, {0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f);
    add_face(m, {-0.5f, 0, 0}, {-1, 0, 0}, {0, 1, 0}, 1.0f);
    add_face(m, {0, 0.5f, 0}, {0, 1, 0}, {0, 0, 1}, 1.0f);
    add_face(m, {0, -0.5f, 0}, {0, -1, 0}, {0, 0, 1}, 1.0f);
    add_face(m, {0, 0, 0.5f}, {0, 0, 1}, {1, 0, 0}, 1.0f);
    add_face(m, {0, 0, -0.5f}, {0, 0, -1}, {1, 0, 0}, 1.0f);
    return m;
}

// A surface of revolution about y: `profile` gives (radius, height, normal radial part, normal
// y part) for rings from the bottom (t = 0) to the top (t = 1).
template <typename Profile>
MeshData revolve(int segments, int rings, Profile profile) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec4 p = profile(t);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 radial{std::cos(a), 0.0f, std::sin(a)};
            m.vertices.push_back({radial * p.x + Vec3(0, p.y, 0), glm::normalize(radial * p.z + Vec3(0, p.w, 0)),
                                  {static_cast<float>(s) / static_cast<float>(segments), t}});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + row;
            // Going up the rings and round the segments (angle towards +z from +x) makes the
            // outward face counter-clockwise as a, b, a+1.
            for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
    return m;
}

void add_disc(MeshData& m, float y, float radius, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                              n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
        if (up)
            for (std::uint32_t i : {centre, a + 1, a}) m.indices.push_back(i);
        else
            for (std::uint32_t i : {centre, a, a + 1}) m.indices.push_back(i);
    }
}

MeshData sphere(int segments) {
    return revolve(segments, segments / 2, [](float t) {
        const float phi = pi * (t - 0.5f);    // -90 .. 90 degrees of latitude
        return glm::vec4(0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
}

MeshData cylinder(int segments) {
    MeshData m = revolve(segments, 1, [](float t) { return glm::vec4(0.5f, -1.0f + 2.0f * t, 1.0f, 0.0f); });
    add_disc(m, 1.0f, 0.5f, true, segments);
    add_disc(m, -1.0f, 0.5f, false, segments);
    return m;
}

MeshData capsule(int segments) {
    // Two hemispheres of radius 0.5 whose centres stand at y = -0.5 and 0.5, joined by the side.
    const int cap_rings = segments / 4;
    return revolve(segments, 2 * cap_rings + 1, [cap_rings](float t) {
        const float ring = t * static_cast<float>(2 * cap_rings + 1);
        if (ring <= cap_rings) {
            const float phi = -0.5f * pi + 0.5f * pi * ring / cap_rings;
            return glm::vec4(0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
        }
        const float phi = 0.5f * pi * (ring - cap_rings - 1) / cap_rings;
        return glm::vec4(0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi));
    });
}

MeshData quad() {
    MeshData m;
    add_face(m, {0, 0, 0}, {0, 0, -1}, {-1, 0, 0}, 1.0f);   // u = -x so that v runs up
    return m;
}

}  // namespace

MeshData make_shape_mesh(MeshRenderer::Shape shape, bool coarse) {
    const int segments = coarse ? 10 : 24;
    switch (shape) {
        case MeshRenderer::Shape::box: return box();
        case MeshRenderer::Shape::sphere: return sphere(segments);
        case MeshRenderer::Shape::capsule: return capsule(segments);
        case MeshRenderer::Shape::cylinder: return cylinder(segments);
        case MeshRenderer::Shape::quad: return quad();
    }
    return box();
}

}  // namespace engine
