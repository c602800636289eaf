#include "engine/render/occlusion_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr std::uint64_t all_samples = ~std::uint64_t{0};
// Sample centres this close to an edge (in samples) count as outside it, against rounding.
constexpr float edge_margin = 0.01f;

// Floor and ceiling without the library's calls (which the baseline instruction set lacks),
// for values well within int.
int floor_int(float x) {
    const int i = static_cast<int>(x);
    return static_cast<float>(i) > x ? i - 1 : i;
}
int ceil_int(float x) {
    const int i = static_cast<int>(x);
    return static_cast<float>(i) < x ? i + 1 : i;
}

}  // namespace

void OcclusionBuffer::begin(const glm::mat4& view_proj, float near, int samples_x, int samples_y) {
    view_proj_ = view_proj;
    near_ = near;
    // Whole tiles: the view is stretched over a grid a few samples larger than asked for.
    tiles_x_ = std::max(1, (samples_x + tile_size - 1) / tile_size);
    tiles_y_ = std::max(1, (samples_y + tile_size - 1) / tile_size);
    samples_x_ = tiles_x_ * tile_size;
    samples_y_ = tiles_y_ * tile_size;
    tiles_.assign(static_cast<std::size_t>(tiles_x_) * static_cast<std::size_t>(tiles_y_), Tile{});
}

bool OcclusionBuffer::project(const std::array<Vec3, 4>& corners, Polygon& out) const {
    // Cut at the near plane (w = near), keeping what lies beyond it.
    std::array<Vec4, 4> clip{};
    for (std::size_t i = 0; i < 4; ++i) clip[i] = view_proj_ * Vec4(corners[i], 1.0f);
    std::array<Vec4, 8> kept{};
    int n = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec4& a = clip[i];
        const Vec4& b = clip[(i + 1) % 4];
        const float da = a.w - near_, db = b.w - near_;
        if (da >= 0.0f) kept[static_cast<std::size_t>(n++)] = a;
        if ((da >= 0.0f) != (db >= 0.0f)) kept[static_cast<std::size_t>(n++)] = a + (b - a) * (da / (da - db));
    }
    if (n < 3) return false;
    out.count = n;
    out.nearest = std::numeric_limits<float>::max();
    out.farthest = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vec4& c = kept[static_cast<std::size_t>(i)];
        const float w = std::max(c.w, near_);
        out.points[static_cast<std::size_t>(i)] = {(c.x / w * 0.5f + 0.5f) * static_cast<float>(samples_x_),
                                                   (c.y / w * 0.5f + 0.5f) * static_cast<float>(samples_y_)};
        out.nearest = std::min(out.nearest, w);
        out.farthest = std::max(out.farthest, w);
    }
    // 1 / w is affine over the screen for a flat face: fitted through the first corner and the
    // two others that span the largest triangle with it.
    const Vec2 p0 = out.points[0];
    float best = 0.0f;
    std::size_t j = 1;
    for (std::size_t i = 1; i + 1 < static_cast<std::size_t>(n); ++i) {
        const Vec2 e1 = out.points[i] - p0, e2 = out.points[i + 1] - p0;
        const float area = std::abs(e1.x * e2.y - e2.x * e1.y);
        if (area > best) {
            best = area;
            j = i;
        }
    }
    if (best < 0.01f) return false;                     // seen edge on
    for (int i = 0; i < n; ++i) {
        const Vec2 a = out.points[static_cast<std::size_t>(i)], b = out.points[static_cast<std::size_t>((i + 1) % n)];
        out.slopes[static_cast<std::size_t>(i)] = a.y == b.y ? 0.0f : (b.x - a.x) / (b.y - a.y);
    }
    const Vec2 e1 = out.points[j] - p0, e2 = out.points[j + 1] - p0;
    const float v0 = 1.0f / std::max(kept[0].w, near_);
    const float d1 = 1.0f / std::max(kept[j].w, near_) - v0, d2 = 1.0f / std::max(kept[j + 1].w, near_) - v0;
    const float det = e1.x * e2.y - e2.x * e1.y;
    out.inv_a = (d1 * e2.y - d2 * e1.y) / det;
    out.inv_b = (e1.x * d2 - e2.x * d1) / det;
    out.inv_c = v0 - out.inv_a * p0.x - out.inv_b * p0.y;
    return true;
}

void OcclusionBuffer::span(const Polygon& p, float y, int& first, int& last) {
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (int i = 0; i < p.count; ++i) {
        const Vec2 a = p.points[static_cast<std::size_t>(i)];
        const Vec2 b = p.points[static_cast<std::size_t>((i + 1) % p.count)];
        if ((a.y <= y) == (b.y <= y)) continue;         // the edge does not cross the row
        const float x = a.x + (y - a.y) * p.slopes[static_cast<std::size_t>(i)];
        left = std::min(left, x);
        right = std::max(right, x);
    }
    if (left > right) {
        first = 1;
        last = 0;
        return;
    }
    // The samples whose centres (column + 0.5) lie strictly inside.
    first = ceil_int(std::max(left + edge_margin - 0.5f, -1.0f));
    last = floor_int(std::min(right - edge_margin - 0.5f, 1e6f));
}

void OcclusionBuffer::merge(Tile& t, std::uint64_t mask, float depth) {
    if (mask == all_samples) {
        // A face that covers the whole tile alone stands for it at its own depth.
        t.depth = t.mask == all_samples ? std::min(t.depth, depth) : depth;
        t.mask = all_samples;
    } else if (t.mask != all_samples) {
        // Pieces add up; the tile then lies behind the farthest of them.
        t.depth = t.mask ? std::max(t.depth, depth) : depth;
        t.mask |= mask;
    }
}

void OcclusionBuffer::add_face(const std::array<Vec3, 4>& corners) {
    Polygon p;
    if (!project(corners, p)) return;
    float low = p.points[0].y, high = low;
    for (int i = 1; i < p.count; ++i) {
        low = std::min(low, p.points[static_cast<std::size_t>(i)].y);
        high = std::max(high, p.points[static_cast<std::size_t>(i)].y);
    }
    const int row0 = std::max(0, ceil_int(std::max(low - 0.5f, -1.0f)));
    const int row1 = std::min(samples_y_ - 1, floor_int(std::min(high - 0.5f, 1e6f)));
    if (row0 > row1) return;
    // A face behind what is drawn already adds nothing: most of a house, seen from one room.
    float left = p.points[0].x, right = left;
    for (int i = 1; i < p.count; ++i) {
        left = std::min(left, p.points[static_cast<std::size_t>(i)].x);
        right = std::max(right, p.points[static_cast<std::size_t>(i)].x);
    }
    if (right < 0.0f || left > static_cast<float>(samples_x_)) return;
    if (covered(std::max(0, static_cast<int>(left) / tile_size), row0 / tile_size,
                std::min(tiles_x_ - 1, static_cast<int>(std::min(right, 1e6f)) / tile_size), row1 / tile_size, p.nearest))
        return;
    std::array<int, tile_size> first{}, last{};
    for (int ty = row0 / tile_size; ty <= row1 / tile_size; ++ty) {
        int lo = samples_x_, hi = -1;                   // columns some row covers
        int full_lo = 0, full_hi = samples_x_ - 1;      // columns every row covers
        for (int r = 0; r < tile_size; ++r) {
            auto& f = first[static_cast<std::size_t>(r)];
            auto& l = last[static_cast<std::size_t>(r)];
            const int row = ty * tile_size + r;
            if (row < row0 || row > row1) {
                f = 1;
                l = 0;
            } else {
                span(p, static_cast<float>(row) + 0.5f, f, l);
                f = std::max(f, 0);
                l = std::min(l, samples_x_ - 1);
            }
            if (f <= l) {
                lo = std::min(lo, f);
                hi = std::max(hi, l);
            }
            full_lo = std::max(full_lo, f);
            full_hi = std::min(full_hi, f <= l ? l : -1);
        }
        if (lo > hi) continue;
        const float y0 = static_cast<float>(ty * tile_size), y1 = y0 + static_cast<float>(tile_size);
        const float inv_y = p.inv_c + std::min(p.inv_b * y0, p.inv_b * y1);
        for (int tx = lo / tile_size; tx <= hi / tile_size; ++tx) {
            Tile& t = tiles_[static_cast<std::size_t>(ty * tiles_x_ + tx)];
            if (t.mask == all_samples && t.depth <= p.nearest) continue;   // already nearer
            const int x0 = tx * tile_size, x1 = x0 + tile_size - 1;
            std::uint64_t mask = all_samples;
            if (x0 < full_lo || x1 > full_hi) {
                mask = 0;
                for (int r = 0; r < tile_size; ++r) {
                    const int f = std::max(first[static_cast<std::size_t>(r)], x0);
                    const int l = std::min(last[static_cast<std::size_t>(r)], x1);
                    if (f > l) continue;
                    const std::uint64_t bits = ((std::uint64_t{1} << (l - f + 1)) - 1) << (f - x0);
                    mask |= bits << (tile_size * r);
                }
                if (!mask) continue;
            }
            // The farthest the face's plane gets over the tile: the least 1 / w at its corners,
            // and never past the face's own farthest corner.
            const float fx0 = static_cast<float>(x0), fx1 = fx0 + static_cast<float>(tile_size);
            const float inv = inv_y + std::min(p.inv_a * fx0, p.inv_a * fx1);
            const float depth = inv * p.farthest > 1.0f ? 1.0f / inv : p.farthest;
            merge(t, mask, depth);
        }
    }
}

bool OcclusionBuffer::covered(int tx0, int ty0, int tx1, int ty1, float depth) const {
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
            const Tile& t = tiles_[static_cast<std::size_t>(ty * tiles_x_ + tx)];
            if (t.mask != all_samples || t.depth >= depth) return false;
        }
    return true;
}

bool OcclusionBuffer::hidden(Vec3 centre, Vec3 half, bool off_view_hides) const {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    float nearest = std::numeric_limits<float>::max();
    // The corners in clip space, as the centre plus or minus each half side.
    const Vec4 middle = view_proj_ * Vec4(centre, 1.0f);
    const Vec4 hx = view_proj_[0] * half.x, hy = view_proj_[1] * half.y, hz = view_proj_[2] * half.z;
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = middle + (i & 1 ? hx : -hx) + (i & 2 ? hy : -hy) + (i & 4 ? hz : -hz);
        if (c.w < near_) return false;                  // reaches behind the eye
        const float x = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(samples_x_);
        const float y = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(samples_y_);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        nearest = std::min(nearest, c.w);
    }
    const auto sx = static_cast<float>(samples_x_), sy = static_cast<float>(samples_y_);
    if (x1 < 0.0f || y1 < 0.0f || x0 > sx || y0 > sy) return false;   // off the view: not ours to say
    if ((x0 < 0.0f || y0 < 0.0f || x1 > sx || y1 > sy) && !off_view_hides) return false;
    const int tx0 = std::max(0, static_cast<int>(x0) / tile_size);
    const int ty0 = std::max(0, static_cast<int>(y0) / tile_size);
    const int tx1 = std::min(tiles_x_ - 1, static_cast<int>(x1) / tile_size);
    const int ty1 = std::min(tiles_y_ - 1, static_cast<int>(y1) / tile_size);
    // A little nearer than the box, against the depths' rounding.
    return covered(tx0, ty0, tx1, ty1, nearest - (0.005f + 0.001f * nearest));
}

int OcclusionBuffer::full_tiles() const {
    return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](const Tile& t) { return t.mask == all_samples; }));
}

}  // namespace engine
