// Sections: colours and planes; world poses; the frame; lights and their reach; occluders;
// instances and their lights; long boxes in pieces; runs.

#include "engine/render/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/render_list.h"

namespace engine {

namespace {

// sRGB to linear through a table with interpolation: the exact curve costs a pow per channel,
// and a frame converts a few thousand colours.
class LinearTable {
public:
    LinearTable() {
        for (int i = 0; i <= size; ++i) {
            const double v = static_cast<double>(i) / size;
            table_[static_cast<std::size_t>(i)] =
                static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
    }
    float operator()(float v) const {
        const float x = std::clamp(v, 0.0f, 1.0f) * size;
        const int i = std::min(static_cast<int>(x), size - 1);
        const float t = x - static_cast<float>(i);
        return table_[static_cast<std::size_t>(i)] * (1.0f - t) + table_[static_cast<std::size_t>(i) + 1] * t;
    }

private:
    static constexpr int size = 1024;
    std::array<float, size + 1> table_{};
};

const LinearTable to_linear_channel;

Vec3 to_linear(Vec3 c) { return {to_linear_channel(c.x), to_linear_channel(c.y), to_linear_channel(c.z)}; }

// The six planes of a view-projection matrix, pointing inwards and normalised.
std::array<Vec4, 6> planes_of(const glm::mat4& m) {
    const Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const Vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const Vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const Vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    std::array<Vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& plane : p) plane /= std::max(glm::length(Vec3(plane)), 1e-12f);
    return p;
}

bool box_inside(const std::array<Vec4, 6>& planes, Vec3 centre, Vec3 half) {
    for (const Vec4& p : planes) {
        const Vec3 n{p};
        if (glm::dot(n, centre) + glm::dot(glm::abs(n), half) + p.w < 0.0f) return false;
    }
    return true;
}

bool sphere_inside(const std::array<Vec4, 6>& planes, Vec3 centre, float radius) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

// The box on screen (x and y from -1 to 1: xy low, zw high) that a convex body with these
// corners covers, as `view_proj` sees it. Its picture is that of its part in front of the near
// plane, whose corners are the body's corners there and the points where the lines between
// two corners cross the plane. Empty (z < x) when it lies wholly behind the eye.
template <std::size_t N>
Vec4 screen_box(const glm::mat4& view_proj, const std::array<Vec3, N>& corners) {
    std::array<Vec4, N> clip{};
    for (std::size_t i = 0; i < N; ++i) clip[i] = view_proj * Vec4(corners[i], 1.0f);
    Vec2 lo(1.0f), hi(-1.0f);
    auto take = [&](const Vec4& c) {
        const Vec2 p = Vec2(c) / c.w;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    // In front of the near plane where z + w > 0 (there w is at least the near distance).
    for (std::size_t i = 0; i < N; ++i) {
        const float a = clip[i].z + clip[i].w;
        if (a > 0.0f) take(clip[i]);
        for (std::size_t j = i + 1; j < N; ++j) {
            const float b = clip[j].z + clip[j].w;
            if ((a > 0.0f) != (b > 0.0f)) take(glm::mix(clip[i], clip[j], a / (a - b)));
        }
    }
    if (hi.x < lo.x) return {1.0f, 1.0f, -1.0f, -1.0f};
    return {glm::clamp(lo, Vec2(-1.0f), Vec2(1.0f)), glm::clamp(hi, Vec2(-1.0f), Vec2(1.0f))};
}

// The engine looks along +z with y up; GL along -z: the view mirrors z.
glm::mat4 view_from(Vec3 position, Quat rotation) {
    glm::mat4 world = glm::mat4_cast(rotation);
    world[3] = Vec4(position, 1.0f);
    return glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

// Half extents of each kind's unit mesh.
Vec3 unit_half(MeshRenderer::Shape shape) {
    switch (shape) {
        case MeshRenderer::Shape::capsule:
        case MeshRenderer::Shape::cylinder: return {0.5f, 1.0f, 0.5f};
        case MeshRenderer::Shape::quad: return {0.5f, 0.5f, 0.0f};
        default: return Vec3(0.5f);
    }
}

// Half extents of each mesh kind's unit mesh.
Vec3 kind_half(MeshKind kind) {
    switch (kind) {
        case MeshKind::capsule:
        case MeshKind::capsule_coarse:
        case MeshKind::cylinder:
        case MeshKind::cylinder_coarse: return unit_half(MeshRenderer::Shape::capsule);
        case MeshKind::quad: return unit_half(MeshRenderer::Shape::quad);
        default: return unit_half(MeshRenderer::Shape::box);
    }
}

bool glows(const Vec4& color, const Vec3& emission) {
    return color.a < 1.0f && (emission.x > 0.0f || emission.y > 0.0f || emission.z > 0.0f);
}

}  // namespace

MeshKind mesh_kind(MeshRenderer::Shape shape, bool coarse) {
    switch (shape) {
        case MeshRenderer::Shape::box: return MeshKind::box;
        case MeshRenderer::Shape::sphere: return coarse ? MeshKind::sphere_coarse : MeshKind::sphere;
        case MeshRenderer::Shape::capsule: return coarse ? MeshKind::capsule_coarse : MeshKind::capsule;
        case MeshRenderer::Shape::cylinder: return coarse ? MeshKind::cylinder_coarse : MeshKind::cylinder;
        case MeshRenderer::Shape::quad: return MeshKind::quad;
    }
    return MeshKind::box;
}

const FrameBuilder::Pose& FrameBuilder::pose_of(const Object& o) {
    const std::uint32_t slot = o.id().index;
    if (slot >= poses_.size()) {
        poses_.resize(slot + 64);
        stamps_.resize(slot + 64, 0);
    }
    if (stamps_[slot] == frame_) return poses_[slot];
    Pose p{o.local_position(), o.local_rotation(), o.local_scale()};
    if (const Object* parent = o.parent()) {
        const Pose up = pose_of(*parent);    // a copy: the recursion may grow the table
        p.position = up.position + up.rotation * (up.scale * o.local_position());
        p.rotation = up.rotation * o.local_rotation();
        p.scale = up.scale * o.local_scale();
    }
    poses_[slot] = p;
    stamps_[slot] = frame_;
    return poses_[slot];
}

glm::mat4 FrameBuilder::matrix_of(const Object& o) {
    const Pose& p = pose_of(o);
    glm::mat4 m = glm::mat4_cast(p.rotation);
    m[0] *= p.scale.x;
    m[1] *= p.scale.y;
    m[2] *= p.scale.z;
    m[3] = Vec4(p.position, 1.0f);
    return m;
}

void FrameBuilder::clear() {
    instances.clear();
    opaque.clear();
    glow.clear();
    blended.clear();
    staged_.clear();
    pending_opaque_.clear();
    pending_glow_.clear();
    pending_blended_.clear();
    light_count = 0;
    culled = 0;
    shadow.on = false;
    view.has_camera = false;
}

void FrameBuilder::build(const Scene& scene, const RenderList& list, float aspect) {
    clear();
    if (++frame_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        frame_ = 1;
    }
    const Camera* camera = list.main_camera();
    if (!camera) return;
    const Pose eye = pose_of(camera->object());
    view.eye = eye.position;
    view.forward = eye.rotation * forward_axis;
    const glm::mat4 projection = glm::perspective(glm::radians(std::clamp(camera->fov_degrees, 1.0f, 179.0f)),
                                                  std::max(aspect, 1e-3f), std::max(camera->near_clip, 1e-4f),
                                                  std::max(camera->far_clip, camera->near_clip + 1e-3f));
    view.view_proj = projection * view_from(eye.position, eye.rotation);
    view.planes = planes_of(view.view_proj);
    view.has_camera = true;
    if (scene_ != &scene) {
        scene_ = &scene;
        reaches_.clear();
    }
    ambient = to_linear(scene.settings.ambient);
    fog_color = to_linear(scene.settings.fog_color);
    fog_density = std::max(scene.settings.fog_density, 0.0f);

    collect_lights(list);
    draw_occluders(list, aspect);
    for (const MeshRenderer* m : list.meshes) {
        if (!m->is_active_and_enabled()) continue;
        const glm::mat4 model = matrix_of(m->object());
        if (m->shape == MeshRenderer::Shape::box && m->color.a >= 1.0f) {
            add_box(model, m->color, m->emission);
            continue;
        }
        const Bounds b = bounds_of(model, m->shape);
        const Vec3 to_eye = b.centre - view.eye;
        const float radius = glm::length(b.half);
        const bool coarse = radius * radius < coarse_below * coarse_below * glm::dot(to_eye, to_eye);
        add(model, m->color, m->emission, mesh_kind(m->shape, coarse), b);
    }
    // Sprites: quads in their object's plane, always blended.
    for (const SpriteRenderer* sp : list.sprites) {
        if (!sp->is_active_and_enabled()) continue;
        const glm::mat4 model = matrix_of(sp->object());
        Vec4 color = sp->color;
        color.a = std::min(color.a, 0.999f);
        add(model, color, Vec3(0.0f), MeshKind::quad, bounds_of(model, MeshRenderer::Shape::quad));
    }
    emit(pending_opaque_, opaque, true);
    emit(pending_glow_, glow, false);
    emit(pending_blended_, blended, false);
}

void FrameBuilder::collect_lights(const RenderList& list) {
    for (const Light* l : list.lights) {
        if (!l->is_active_and_enabled()) continue;
        const Pose& p = pose_of(l->object());
        const float range = std::max(l->range, 0.01f);
        const float half = glm::radians(std::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f);
        FrameLight f;
        f.position_range = Vec4(p.position, range);
        f.color_type =
            Vec4(to_linear(l->color) * std::max(l->intensity, 0.0f), l->type == Light::Type::spot ? 1.0f : 0.0f);
        f.direction_cos = Vec4(p.rotation * forward_axis, std::cos(half));
        f.cone = Vec4(std::cos(half * (1.0f - std::clamp(l->spot_softness, 0.0f, 1.0f))), 0.0f, 0.0f, 0.0f);
        if (l->type == Light::Type::spot && l->shadows && !shadow.on) {
            // The shadow light sees its cone from where it stands, up to its range.
            shadow.on = true;
            shadow.light = f;
            const glm::mat4 projection = glm::perspective(2.0f * half + glm::radians(2.0f), 1.0f, 0.05f, range);
            shadow.view_proj = projection * view_from(p.position, p.rotation);
            shadow.planes = planes_of(shadow.view_proj);
            // Its pyramid: where it stands, and the corners of its view at its range (which
            // hold its cone with a degree to spare).
            const glm::mat4 to_world = glm::inverse(shadow.view_proj);
            std::array<Vec3, 5> pyramid{p.position};
            for (int c = 0; c < 4; ++c) {
                const Vec4 corner = to_world * Vec4((c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, 1.0f, 1.0f);
                pyramid[static_cast<std::size_t>(c + 1)] = Vec3(corner) / corner.w;
            }
            shadow.screen = screen_box(view.view_proj, pyramid);
            continue;
        }
        if (!sphere_inside(view.planes, p.position, range)) continue;
        Vec3 lo, hi;
        reach_of(*l, p.position, range, list, lo, hi);
        f.reach_min = Vec4(lo, 0.0f);
        f.reach_max = Vec4(hi, 0.0f);
        // Nearest the eye first; when the table is full the farthest gives way.
        const float distance = glm::length(p.position - view.eye);
        int at = light_count;
        while (at > 0 && light_distance_[static_cast<std::size_t>(at - 1)] > distance) --at;
        if (at == max_lights) continue;
        for (int i = std::min(light_count, max_lights - 1); i > at; --i) {
            lights[static_cast<std::size_t>(i)] = lights[static_cast<std::size_t>(i - 1)];
            light_distance_[static_cast<std::size_t>(i)] = light_distance_[static_cast<std::size_t>(i - 1)];
        }
        lights[static_cast<std::size_t>(at)] = f;
        light_distance_[static_cast<std::size_t>(at)] = distance;
        light_count = std::min(light_count + 1, max_lights);
    }
}

void FrameBuilder::reach_of(const Light& light, Vec3 position, float range, const RenderList& list, Vec3& lo,
                            Vec3& hi) {
    // Known by its object's id, whose generation tells a new object in an old one's slot.
    const ObjectId id = light.object().id();
    for (const Reach& r : reaches_)
        if (r.light == id && glm::length(r.position - position) < 0.01f) {
            lo = r.lo;
            hi = r.hi;
            return;
        }
    // Along each axis and way, the nearest large opaque box that the ray meets: the reach ends
    // at its far side, so that the whole box is inside (its faces turned away from the light
    // are dark by their own turn) and what lies beyond it, touching or not, is outside.
    Vec3 ahead(range), behind(range);                  // to the nearest box's near face
    Vec3 ahead_end(range), behind_end(range);          // to its far face
    constexpr float same = 1e-3f;                      // metres: faces this close are one
    for (const MeshRenderer* m : list.meshes) {
        if (m->shape != MeshRenderer::Shape::box || m->color.a < 1.0f || !m->is_active_and_enabled()) continue;
        const Bounds b = bounds_of(matrix_of(m->object()), m->shape);
        const Vec3 bmin = b.centre - b.half, bmax = b.centre + b.half;
        for (int a = 0; a < 3; ++a) {
            const int u = (a + 1) % 3, v = (a + 2) % 3;
            if (position[u] < bmin[u] || position[u] > bmax[u] || position[v] < bmin[v] || position[v] > bmax[v])
                continue;
            if (2.0f * b.half[u] < occluder_size || 2.0f * b.half[v] < occluder_size) continue;
            if (bmin[a] > position[a]) {
                const float near = bmin[a] - position[a], far = bmax[a] - position[a];
                if (near < ahead[a] - same) ahead_end[a] = far;
                else if (near < ahead[a] + same) ahead_end[a] = std::max(ahead_end[a], far);
                ahead[a] = std::min(ahead[a], near);
            }
            if (bmax[a] < position[a]) {
                const float near = position[a] - bmax[a], far = position[a] - bmin[a];
                if (near < behind[a] - same) behind_end[a] = far;
                else if (near < behind[a] + same) behind_end[a] = std::max(behind_end[a], far);
                behind[a] = std::min(behind[a], near);
            }
        }
    }
    lo = position - glm::min(behind_end, Vec3(range));
    hi = position + glm::min(ahead_end, Vec3(range));
    for (Reach& r : reaches_)
        if (r.light == id) {
            r = {id, position, lo, hi};
            return;
        }
    reaches_.push_back({id, position, lo, hi});
}

FrameBuilder::Bounds FrameBuilder::bounds_of(const glm::mat4& model, MeshRenderer::Shape shape) const {
    const Vec3 unit = unit_half(shape);
    return {Vec3(model[3]), glm::abs(Vec3(model[0])) * unit.x + glm::abs(Vec3(model[1])) * unit.y +
                                glm::abs(Vec3(model[2])) * unit.z};
}

void FrameBuilder::draw_occluders(const RenderList& list, float aspect) {
    const Camera* camera = list.main_camera();
    occlusion_.begin(view.view_proj, std::max(camera->near_clip, 1e-4f),
                     static_cast<int>(std::lround(static_cast<float>(occlusion_rows) * std::max(aspect, 1e-3f))),
                     occlusion_rows);
    occluder_faces_.clear();
    for (const MeshRenderer* m : list.meshes) {
        if (m->shape != MeshRenderer::Shape::box || m->color.a < 1.0f || !m->is_active_and_enabled()) continue;
        const glm::mat4 model = matrix_of(m->object());
        const Bounds b = bounds_of(model, m->shape);
        if (!box_inside(view.planes, b.centre, b.half)) continue;
        const Vec3 centre{model[3]};
        for (int a = 0; a < 3; ++a) {
            // The face of this side that looks at the eye, spanned by the other two sides.
            const Vec3 axis{model[a]};
            const Vec3 u{model[(a + 1) % 3]}, v{model[(a + 2) % 3]};
            if (glm::dot(u, u) < occluder_face * occluder_face || glm::dot(v, v) < occluder_face * occluder_face)
                continue;
            const Vec3 out = glm::dot(view.eye - centre, axis) > 0.0f ? axis * 0.5f : axis * -0.5f;
            const Vec3 face = centre + out;
            if (glm::dot(view.eye - face, out) <= 0.0f) continue;    // the eye in the box or level with the face
            // Nearest first by the face's nearest point: a floor under the eye before what lies
            // beneath it.
            const Vec3 to_eye = view.eye - face;
            const float su = std::clamp(glm::dot(to_eye, u) / glm::dot(u, u), -0.5f, 0.5f);
            const float sv = std::clamp(glm::dot(to_eye, v) / glm::dot(v, v), -0.5f, 0.5f);
            const Vec3 to_face = face + u * su + v * sv - view.eye;
            occluder_faces_.push_back({glm::dot(to_face, to_face),
                                       {face - u * 0.5f - v * 0.5f, face + u * 0.5f - v * 0.5f,
                                        face + u * 0.5f + v * 0.5f, face - u * 0.5f + v * 0.5f}});
        }
    }
    std::sort(occluder_faces_.begin(), occluder_faces_.end());
    for (const OccluderFace& f : occluder_faces_)
        occlusion_.add_face(f.corners);
}

bool FrameBuilder::in_shadow_view(const Bounds& b) const {
    return shadow.on && box_inside(shadow.planes, b.centre, b.half);
}

bool FrameBuilder::seen(const Bounds& b, bool in_shadow_view) const {
    if (!in_shadow_view && !box_inside(view.planes, b.centre, b.half)) return false;
    // What the shadow light sees beyond the edge of the view may still cast a shadow into it.
    return !occlusion_.hidden(b.centre, b.half, !in_shadow_view);
}

std::uint32_t FrameBuilder::light_set(const Bounds& b, bool lit_by_shadow_light) const {
    constexpr float touch = 1e-3f;         // metres: boxes that only touch do not overlap
    const Vec3 lo = b.centre - b.half, hi = b.centre + b.half;
    std::uint32_t set = 0, n = 0;
    for (int i = 0; i < light_count && n < lights_per_instance; ++i) {
        const FrameLight& l = lights[static_cast<std::size_t>(i)];
        const Vec3 centre{l.position_range};
        const Vec3 d = glm::clamp(centre, lo, hi) - centre;
        const Vec3 reach_lo{l.reach_min}, reach_hi{l.reach_max};
        const bool in_reach = glm::all(glm::lessThan(lo, reach_hi - touch)) && glm::all(glm::greaterThan(hi, reach_lo + touch));
        if (!in_reach || glm::dot(d, d) >= l.position_range.w * l.position_range.w) continue;
        // Wholly inside the reach, its pixels need not ask.
        const bool inside = glm::all(glm::greaterThanEqual(lo, reach_lo - touch)) && glm::all(glm::lessThanEqual(hi, reach_hi + touch));
        set |= (static_cast<std::uint32_t>(i) | (inside ? 0u : reach_tested)) << (5 * n++);
    }
    return set | n << 20 | (lit_by_shadow_light ? 1u << 23 : 0u);
}

void FrameBuilder::add(const glm::mat4& model, const Vec4& color, const Vec3& emission, MeshKind kind,
                       const Bounds& b) {
    const bool shadow_light = in_shadow_view(b);
    if (!seen(b, shadow_light)) {
        ++culled;
        return;
    }
    const auto index = static_cast<std::uint32_t>(staged_.size());
    staged_.push_back({model, Vec4(to_linear(Vec3(color)), std::clamp(color.a, 0.0f, 1.0f)), Vec4(to_linear(emission), 0.0f)});
    const Vec3 to_eye = b.centre - view.eye;
    const float distance2 = glm::dot(to_eye, to_eye);
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof distance2);
    std::memcpy(&bits, &distance2, sizeof bits);      // a positive float orders as its bits do
    const auto k = static_cast<std::uint64_t>(kind);
    if (color.a >= 1.0f) {
        const std::uint32_t set = light_set(b, shadow_light);
        pending_opaque_.push_back({(static_cast<std::uint64_t>(set) << 3 | k) << 32 | bits, index, set, kind});
    } else if (glows(color, emission)) {
        pending_glow_.push_back({k << 32, index, 0, kind});
    } else {
        const std::uint32_t set = light_set(b, shadow_light);
        pending_blended_.push_back({static_cast<std::uint64_t>(~bits) << 32, index, set, kind});
    }
}

int FrameBuilder::cuts_along(const glm::mat4& model, int side, std::array<float, max_pieces + 1>& cuts) const {
    // Evenly, into pieces no longer than split_size.
    const float size = glm::length(Vec3(model[side]));
    const int even = std::clamp(static_cast<int>(std::ceil(size / split_size)), 1, max_pieces);
    int count = 0;
    cuts[static_cast<std::size_t>(count++)] = -0.5f;
    for (int k = 1; k < even; ++k) cuts[static_cast<std::size_t>(count++)] = -0.5f + static_cast<float>(k) / static_cast<float>(even);
    // A side along a world axis is cut where the reach of a light in the table ends too, so
    // that each piece lies inside or outside each reach and its pixels need not ask.
    const Vec3 column{model[side]};
    const int axis = std::abs(column.x) >= std::abs(column.y) ? (std::abs(column.x) >= std::abs(column.z) ? 0 : 2)
                                                               : (std::abs(column.y) >= std::abs(column.z) ? 1 : 2);
    const float along = column[axis];
    if (std::abs(along) >= size * (1.0f - 1e-5f)) {
        const Bounds whole = bounds_of(model, MeshRenderer::Shape::box);
        const Vec3 lo = whole.centre - whole.half, hi = whole.centre + whole.half;
        for (int i = 0; i < light_count && count < max_pieces; ++i) {
            const FrameLight& l = lights[static_cast<std::size_t>(i)];
            if (!glm::all(glm::lessThan(lo, Vec3(l.reach_max))) || !glm::all(glm::greaterThan(hi, Vec3(l.reach_min))))
                continue;
            for (const float end : {l.reach_min[axis], l.reach_max[axis]}) {
                const float t = (end - model[3][axis]) / along;
                if (t > -0.5f && t < 0.5f && count < max_pieces) cuts[static_cast<std::size_t>(count++)] = t;
            }
        }
    }
    std::sort(cuts.begin(), cuts.begin() + count);
    // Cuts within a centimetre of each other make one.
    const float close = 0.01f / std::max(size, 1e-6f);
    int kept = 1;
    for (int k = 1; k < count; ++k)
        if (cuts[static_cast<std::size_t>(k)] - cuts[static_cast<std::size_t>(kept - 1)] > close &&
            cuts[static_cast<std::size_t>(k)] < 0.5f - close)
            cuts[static_cast<std::size_t>(kept++)] = cuts[static_cast<std::size_t>(k)];
    cuts[static_cast<std::size_t>(kept)] = 0.5f;
    return kept;                           // pieces; cuts[0..kept] their ends
}

void FrameBuilder::add_box(const glm::mat4& model, const Vec4& color, const Vec3& emission) {
    std::array<std::array<float, max_pieces + 1>, 3> cuts{};
    const glm::ivec3 n{cuts_along(model, 0, cuts[0]), cuts_along(model, 1, cuts[1]), cuts_along(model, 2, cuts[2])};
    const Bounds whole = bounds_of(model, MeshRenderer::Shape::box);
    if (n == glm::ivec3(1)) {
        add(model, color, emission, MeshKind::box, whole);
        return;
    }
    // Left out whole, its pieces need not be asked one by one.
    if (!seen(whole, in_shadow_view(whole))) {
        culled += n.x * n.y * n.z;
        return;
    }
    // Each piece: the unit box scaled to its share of each side, moved to its place in the whole.
    glm::mat4 piece = model;
    for (int i = 0; i < n.x; ++i)
        for (int j = 0; j < n.y; ++j)
            for (int k = 0; k < n.z; ++k) {
                const Vec3 from{cuts[0][static_cast<std::size_t>(i)], cuts[1][static_cast<std::size_t>(j)],
                                cuts[2][static_cast<std::size_t>(k)]};
                const Vec3 to{cuts[0][static_cast<std::size_t>(i) + 1], cuts[1][static_cast<std::size_t>(j) + 1],
                              cuts[2][static_cast<std::size_t>(k) + 1]};
                piece[0] = model[0] * (to.x - from.x);
                piece[1] = model[1] * (to.y - from.y);
                piece[2] = model[2] * (to.z - from.z);
                piece[3] = model * Vec4(0.5f * (from + to), 1.0f);
                add(piece, color, emission, MeshKind::box, bounds_of(piece, MeshRenderer::Shape::box));
            }
}

void FrameBuilder::emit(std::vector<Pending>& pending, std::vector<Run>& runs, bool nearest_run_first) {
    std::stable_sort(pending.begin(), pending.end());
    // The runs: stretches of one kind and one light set.
    groups_.clear();
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (i == 0 || pending[i].kind != pending[i - 1].kind || pending[i].set != pending[i - 1].set)
            groups_.push_back({static_cast<std::uint32_t>(pending[i].key), static_cast<std::uint32_t>(i), 0u});
    for (std::size_t g = 0; g < groups_.size(); ++g)
        groups_[g].count = static_cast<std::uint32_t>((g + 1 < groups_.size() ? groups_[g + 1].first : pending.size()) -
                                                      groups_[g].first);
    // Opaque runs go nearest first (by their nearest instance, which leads each run), so that
    // the near room hides the far ones from the depth test before they are shaded.
    if (nearest_run_first) std::stable_sort(groups_.begin(), groups_.end());
    for (const Group& g : groups_) {
        const Pending& lead = pending[g.first];
        Run r;
        r.kind = lead.kind;
        r.light_count = static_cast<int>(lead.set >> 20 & 7u);
        r.shadow_light = (lead.set >> 23 & 1u) != 0;
        // The lights whose reach the pixels ask go last.
        int at = 0;
        for (const bool tested : {false, true})
            for (int i = 0; i < r.light_count; ++i) {
                const std::uint32_t entry = lead.set >> (5 * i) & 31u;
                if (((entry & reach_tested) != 0) != tested) continue;
                const auto light = static_cast<std::uint8_t>(entry & ~reach_tested);
                r.lights[static_cast<std::size_t>(at++)] = light;
                r.reach_tested += tested;
                r.spot = r.spot || lights[light].color_type.w > 0.5f;
            }
        r.first = static_cast<int>(instances.size());
        r.count = static_cast<int>(g.count);
        if (r.shadow_light) r.screen = screen_box_of(pending, g, kind_half(r.kind));
        runs.push_back(r);
        for (std::uint32_t i = 0; i < g.count; ++i) instances.push_back(staged_[pending[g.first + i].index]);
    }
}

Vec4 FrameBuilder::screen_box_of(const std::vector<Pending>& pending, const Group& g, Vec3 half) const {
    Vec4 box{1.0f, 1.0f, -1.0f, -1.0f};
    std::array<Vec3, 8> corners{};
    for (std::uint32_t i = 0; i < g.count; ++i) {
        const glm::mat4& model = staged_[pending[g.first + i].index].model;
        for (std::size_t c = 0; c < corners.size(); ++c)
            corners[c] = Vec3(model * Vec4((c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y,
                                           (c & 4) ? half.z : -half.z, 1.0f));
        const Vec4 one = screen_box(view.view_proj, corners);
        if (one.z < one.x || one.w < one.y) continue;
        box = box.z < box.x ? one : Vec4(glm::min(Vec2(box), Vec2(one)), glm::max(Vec2(box.z, box.w), Vec2(one.z, one.w)));
    }
    return box;
}

}  // namespace engine
