// The house map: a top-down drawing of each level of the current screen.
//
// What it reads from the scene: static colliders, sorted per level by height into walkable
// floors and steps, walls and furniture (those under the groups "basement", "main_floor",
// "upper_floor" and "outside") and fixtures (any other static solid, such as the doors, drawn
// in their own colour and named); trigger volumes (zones, named; the beams under "laser1" and
// "laserkaks" in red); bodies and agents (items, the bear, the player, each named, with the
// triggers they carry outlined); empty objects as markers (waypoints, hinges), with the item
// spots "spot_key_N", "spot_hammer_N", "spot_flashlight_N" as K, H and F dots and the empties
// under "rooms" as room names; and the navigation mesh's polygons.
//
// Sections: picture (pixels, polygons, lines, text); what the scene holds (levels, footprints,
// labels); layout and drawing; the entry points.

#include "tools/house_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/ui/font.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace tools {

namespace {

using engine::Vec3;

// ---- picture --------------------------------------------------------------------------------

struct Color {
    // Channels run from 0 to 1 and are opaque unless an alpha is given. Picture::blend clamps
    // them, so shade may push a channel above 1.
    float r, g, b, a = 1.0f;
};

constexpr Color background{0.10f, 0.10f, 0.12f};
constexpr Color panel_ground{0.16f, 0.17f, 0.16f};
constexpr Color floor_color{0.80f, 0.72f, 0.58f};
constexpr Color outside_color{0.42f, 0.55f, 0.36f};
constexpr Color furniture_color{0.55f, 0.36f, 0.22f};
constexpr Color wall_color{0.18f, 0.16f, 0.15f};
constexpr Color fixture_color{0.85f, 0.45f, 0.95f};
// Mostly transparent, because room names are written large across the floor and must not hide what
// is drawn there.
constexpr Color room_color{1.0f, 1.0f, 1.0f, 0.33f};
constexpr Color nav_fill{0.15f, 0.75f, 0.35f, 0.28f};
constexpr Color nav_edge{0.05f, 0.55f, 0.25f, 0.75f};
constexpr Color zone_color{1.0f, 0.62f, 0.05f};
constexpr Color laser_color{1.0f, 0.12f, 0.12f};
constexpr Color marker_color{0.25f, 0.55f, 1.0f};
constexpr Color key_color{1.0f, 0.85f, 0.1f};
constexpr Color hammer_color{0.85f, 0.85f, 0.9f};
constexpr Color lamp_color{0.6f, 1.0f, 1.0f};
constexpr Color bear_color{0.75f, 0.45f, 0.2f};
constexpr Color player_color{0.2f, 0.95f, 0.95f};
constexpr Color text_color{0.95f, 0.95f, 0.95f};
constexpr Color grid_color{1.0f, 1.0f, 1.0f, 0.07f};
constexpr Color grid_major{1.0f, 1.0f, 1.0f, 0.16f};

// An RGB picture of three bytes a pixel, black at first. All the shapes below end in blend, which
// is where clipping and transparency are applied, so none of them has to check its own bounds.
class Picture {
public:
    Picture(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width * height) * 3) {}
    int width() const { return w_; }
    int height() const { return h_; }
    const unsigned char* data() const { return px_.data(); }

    // Mixes the colour over what is already there, weighted by alpha times coverage. A byte of 100
    // under a full channel at weight 0.5 becomes 50 + 127.5, rounded to 178. Since the result
    // depends on what lies below, the order of drawing matters.
    void blend(int x, int y, Color c, float coverage = 1.0f) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        // Needed besides the test above: the clip box is not held to the picture's size and starts
        // out practically unbounded on the right and bottom.
        if (x < clip_[0] || y < clip_[1] || x >= clip_[2] || y >= clip_[3]) return;
        float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
        unsigned char* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        const float rgb[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<unsigned char>(
                std::lround(p[i] * (1.0f - a) + std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f * a));
    }
    // The box is half open: x1 and y1 are the first column and row left out. It stays in force
    // until unclip.
    void clip(int x0, int y0, int x1, int y1) { clip_ = {x0, y0, x1, y1}; }
    void unclip() { clip_ = {0, 0, w_, h_}; }

    void fill_rect(float x0, float y0, float x1, float y1, Color c) {
        // Every pixel the rectangle touches is painted whole: from 1.2 to 3.5 it fills columns 1,
        // 2 and 3.
        for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
            for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) blend(x, y, c);
    }
    // Even-odd scanline fill, sampled at pixel centres.
    void fill_polygon(const std::vector<std::array<float, 2>>& pts, Color c) {
        if (pts.size() < 3) return;
        float ymin = pts[0][1], ymax = pts[0][1];
        for (const auto& p : pts) ymin = std::min(ymin, p[1]), ymax = std::max(ymax, p[1]);
        std::vector<float> xs;
        for (int y = static_cast<int>(std::floor(ymin)); y <= static_cast<int>(std::ceil(ymax)); ++y) {
            float sy = static_cast<float>(y) + 0.5f;
            xs.clear();
            // j trails i by one and starts at the last point, so the edge that closes the polygon
            // is included.
            for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                float ya = pts[i][1], yb = pts[j][1];
                // Only edges with one end at or above the scanline and the other below it count. A
                // corner exactly on the line is therefore not counted twice where the outline
                // passes through it, and level edges are skipped, which keeps the division below
                // from being by zero.
                if ((ya <= sy) == (yb <= sy)) continue;
                xs.push_back(pts[i][0] + (sy - ya) / (yb - ya) * (pts[j][0] - pts[i][0]));
            }
            std::sort(xs.begin(), xs.end());
            // Sorted crossings pair up as entry and exit. A pixel is filled when its centre lies
            // between them: crossings at 2.2 and 5.7 fill pixels 2 to 5, whose centres are 2.5 to
            // 5.5.
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int x = static_cast<int>(std::ceil(xs[k] - 0.5f));
                     x <= static_cast<int>(std::floor(xs[k + 1] - 0.5f)); ++x)
                    blend(x, y, c);
        }
    }
    // Thin lines blend each pixel once (grid and mesh edges are translucent); wide ones are
    // drawn in opaque colours, where stamping a pixel twice changes nothing.
    void line(float x0, float y0, float x1, float y1, Color c, float width = 1.0f) {
        float dx = x1 - x0, dy = y1 - y0;
        // One step for each pixel along the longer axis leaves no gaps. The minimum of one keeps a
        // line of no length from dividing by zero and draws it as a single dot.
        int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy)))));
        if (width <= 1.01f) {
            for (int s = 0; s <= steps; ++s) {
                float t = static_cast<float>(s) / static_cast<float>(steps);
                blend(static_cast<int>(std::floor(x0 + dx * t)), static_cast<int>(std::floor(y0 + dy * t)), c);
            }
            return;
        }
        // Wide lines are a round stamp repeated along the path, which also gives them rounded
        // ends. The extra 0.35 in the test below keeps pixels that the edge of the stamp only
        // partly covers.
        float r = width * 0.5f;
        for (int s = 0; s <= steps; ++s) {
            float t = static_cast<float>(s) / static_cast<float>(steps);
            float cx = x0 + dx * t, cy = y0 + dy * t;
            for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::floor(cy + r)); ++y)
                for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::floor(cx + r)); ++x)
                    if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r + 0.35f) blend(x, y, c);
        }
    }
    void outline(const std::vector<std::array<float, 2>>& pts, Color c, float width) {
        // Starting j at the last point closes the outline. With no points the loop is not entered,
        // so the wrapped value of j is not used.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
            line(pts[j][0], pts[j][1], pts[i][0], pts[i][1], c, width);
    }
    void disc(float cx, float cy, float r, Color c) {
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
                // Coverage falls from 1 to 0 over the last pixel of the radius, which softens the
                // rim: with r = 4, a pixel centre 4 away gets 0.5.
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                if (d <= r + 0.5f) blend(x, y, c, std::clamp(r + 0.5f - d, 0.0f, 1.0f));
            }
    }
    void ring(float cx, float cy, float r, Color c, float width) {
        // The circle is drawn as a polygon whose number of sides grows with its size: 12 up to a
        // radius of about 8 pixels, 30 at 20.
        int n = std::max(12, static_cast<int>(r * 1.5f));
        for (int i = 0; i < n; ++i) {
            float a0 = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            float a1 = 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(n);
            line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), c, width);
        }
    }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
    std::array<int, 4> clip_{0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
};

// Text from the engine's font; without the font file, text is left out of the picture. Sizes
// here are line heights in pixels (the engine's are em sizes).
class Font {
public:
    bool load(const std::string& path) {
        std::string error;
        // The result is remembered, so that after a failed load width returns 0 and draw does
        // nothing, and callers need no checks of their own.
        ok_ = font_.load_file(path, error);
        return ok_;
    }
    bool ok() const { return ok_; }

    float width(const std::string& text, float size) const { return ok_ ? font_.width(text, em(size)) : 0.0f; }
    // `y` is the top of the line.
    void draw(Picture& pic, float x, float y, const std::string& text, float size, Color c, bool halo = true) const {
        if (!ok_) return;
        // The halo is the same text drawn in dark at the eight neighbouring pixels, under the real
        // one, so that labels stay readable on any ground.
        if (halo) {
            Color shadow{0.0f, 0.0f, 0.0f, 0.75f * c.a};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        draw_once(pic, x + static_cast<float>(dx), y + static_cast<float>(dy), text, size, shadow);
        }
        draw_once(pic, x, y, text, size, c);
    }

private:
    float em(float line_height) const { return line_height / font_.line_height(1.0f); }

    void draw_once(Picture& pic, float x, float y, const std::string& text, float size, Color c) const {
        const float s = em(size);
        float baseline = y + font_.ascent(s);
        float pen = x;
        // Zero means that no character came before, so the first one gets no kerning.
        char32_t previous = 0;
        // The loop has no increment of its own: next_code_point moves i past the character it
        // reads, which may take several bytes.
        for (std::size_t i = 0; i < text.size();) {
            char32_t ch = engine::next_code_point(text, i);
            if (previous) pen += font_.kerning(previous, ch, s);
            previous = ch;
            engine::Font::Bitmap b = font_.rasterize(ch, s);
            // Only the glyph's position is rounded. The pen itself keeps its fraction, so rounding
            // errors do not add up along the text.
            int ox = static_cast<int>(std::lround(pen)) + b.x_offset, oy = static_cast<int>(std::lround(baseline)) + b.y_offset;
            for (int j = 0; j < b.height; ++j)
                for (int k = 0; k < b.width; ++k) {
                    unsigned char v = b.pixels[static_cast<std::size_t>(j * b.width + k)];
                    // The glyph's grey value serves as coverage, so its smooth edges are blended
                    // into the picture.
                    if (v) pic.blend(ox + k, oy + j, c, static_cast<float>(v) / 255.0f);
                }
            pen += font_.advance(ch, s);
        }
    }

    engine::Font font_;
    bool ok_ = false;
};

// ---- what the scene holds -------------------------------------------------------------------

// The levels of the house by their floor tops, lowest first.
struct Level {
    // The floor is the world height of the level's walking surface; the x and z limits are world
    // metres too and set the size of its panel.
    const char* title;
    float floor;
    float x_min, x_max, z_min, z_max;  // the part of the world the panel shows
};
// The order matters: band_high takes the next entry as the floor above, and level_standing lets
// the later match win. The z ranges all span 14 m, so the panels come out equally high, while
// their widths are 14, 49 and 15 m.
constexpr Level levels[] = {
    {"Basement", 2.80f, 13.5f, 27.5f, -26.5f, -12.5f},
    {"Main floor", 5.35f, -21.5f, 27.5f, -26.5f, -12.5f},
    {"Upper floor", 7.86f, 3.5f, 18.5f, -26.5f, -12.5f},
};
constexpr int level_count = static_cast<int>(std::size(levels));

// The band of heights that belongs to a level: from a little under its floor to a little under
// the next floor.
float band_low(int i) { return levels[i].floor - 0.3f; }
// The bands meet without a gap: the basement has 2.50 to 5.05, the main floor 5.05 to 7.56, and
// the top level, with nothing above it, ends at 10.16.
float band_high(int i) { return i + 1 < level_count ? levels[i + 1].floor - 0.3f : levels[i].floor + 2.3f; }
// The level of a thing at height y: the highest floor at or just below it.
int level_standing(float y) {
    // The ranges overlap, and the last match wins because the levels rise: a thing at 8.0 fits
    // both the main floor (up to 8.35) and the upper floor, and is given to the upper. Below the
    // basement or 3 m and more above the top floor the answer is -1, which matches no panel.
    int found = -1;
    for (int i = 0; i < level_count; ++i)
        if (levels[i].floor <= y + 0.05f && y < levels[i].floor + 3.0f) found = i;
    return found;
}

// What a collider looks like from above, with the heights it spans. The heights decide which level
// it belongs to and whether it is a wall; the outline is what is drawn.
struct Footprint {
    std::vector<std::array<float, 2>> xz;  // convex outline in world x, z
    float y_min = 0, y_max = 0;
};

// The convex hull of points (monotone chain).
std::vector<std::array<float, 2>> hull(std::vector<std::array<float, 2>> p) {
    // The chain needs its points ordered by x and then z. Duplicates go first, since the upper and
    // lower corners of an upright box fall on the same points seen from above.
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    // Positive when the path from o by a to b turns left. Dropping a point at zero or less also
    // removes those in the middle of a straight side.
    auto cross = [](const auto& o, const auto& a, const auto& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    // Both chains together can briefly hold almost two entries per point, so twice the count is
    // enough room.
    std::vector<std::array<float, 2>> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The second chain runs back from the last point. The limit t keeps it from removing points of
    // the finished first chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The second chain ends on the point the first began with, so the last entry is dropped. A
    // square leaves five entries here and returns four.
    h.resize(k - 1);
    return h;
}

bool footprint_of(const engine::Collider& c, Footprint& out) {
    Vec3 center, half;
    // Colliders that cannot give a local box have no footprint, and the caller leaves them off the
    // map.
    if (!c.local_box(center, half)) return false;
    const bool round = !dynamic_cast<const engine::BoxCollider*>(&c);   // spheres and capsules
    const engine::Object& o = c.object();
    Vec3 position = o.position();
    engine::Quat rotation = o.rotation();
    Vec3 scale = o.lossy_scale();
    std::vector<std::array<float, 2>> pts;
    out.y_min = std::numeric_limits<float>::max();
    out.y_max = std::numeric_limits<float>::lowest();
    if (round) {
        // A ring of points around the centre (spheres and upright capsules seen from above).
        Vec3 w = position + rotation * (scale * center);
        // The wider of the two horizontal extents is used, so a round collider under uneven scale
        // is still drawn as a circle.
        float r = std::max(half.x * std::abs(scale.x), half.z * std::abs(scale.z));
        for (int i = 0; i < 24; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / 24.0f;
            pts.push_back({w.x + r * std::cos(a), w.z + r * std::sin(a)});
        }
        float hy = half.y * std::abs(scale.y);
        out.y_min = w.y - hy;
        out.y_max = w.y + hy;
    } else {
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose the corner: 5 is binary 101 and gives +x, -y, +z. All
            // eight corners are needed because a tilted box may have any of them on its outline or
            // at its top or bottom.
            Vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            Vec3 w = position + rotation * (scale * (center + sign * half));
            pts.push_back({w.x, w.z});
            out.y_min = std::min(out.y_min, w.y);
            out.y_max = std::max(out.y_max, w.y);
        }
    }
    out.xz = hull(std::move(pts));
    // An outline of fewer than three points has no area, as with a flat box seen edge on, and is
    // refused.
    return out.xz.size() >= 3;
}

bool has_ancestor_named(const engine::Object& o, const char* name) {
    // The search starts at the parent, so an object that bears the name itself is not counted as
    // being under it.
    for (const engine::Object* p = o.parent(); p; p = p->parent())
        if (p->name() == name) return true;
    return false;
}

// Searching backwards from position 0 can only match at the start, so the rest of the string is
// not scanned.
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The level's own geometry (floors, walls, stairs, furniture) sits under these groups; other
// static colliders are the named fixtures of the rules (the doors).
bool in_level_geometry(const engine::Object& o) {
    for (const char* group : {"basement", "main_floor", "upper_floor", "outside"})
        if (has_ancestor_named(o, group)) return true;
    return false;
}

std::array<float, 2> centre_of(const std::vector<std::array<float, 2>>& pts) {
    float cx = 0, cy = 0;
    for (const auto& q : pts) cx += q[0], cy += q[1];
    // The mean of the corners, used to anchor labels. The divisor is at least 1, so an empty list
    // gives (0, 0) and no division by zero.
    float n = static_cast<float>(std::max<std::size_t>(pts.size(), 1));
    return {cx / n, cy / n};
}

// The moving things of the screen: the player, agents and free bodies.
const engine::Object* mover_of(const engine::Object& o) {
    // The object itself is tried first, then its ancestors, and the nearest one with a body or an
    // agent is returned. Parts of a moving thing are thus recognised by the thing that carries
    // them.
    for (const engine::Object* p = &o; p; p = p->parent())
        if (p->get_component<engine::Rigidbody>() || p->get_component<engine::NavAgent>()) return p;
    return nullptr;
}

struct Label {
    std::string text;
    float x, y;  // the point it names, pixels
    Color color;
    float size;
};

struct Box2 {
    float x0, y0, x1, y1;
    // The comparisons are strict, so boxes that only share an edge do not overlap and labels may
    // touch.
    bool overlaps(const Box2& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// ---- layout and drawing ---------------------------------------------------------------------

struct Panel {
    // Points into the constant levels table, so it stays valid for as long as the panel does.
    const Level* level;
    float left, top;  // pixel corner of the view
    float ppm;        // pixels per metre
    float width() const { return (level->x_max - level->x_min) * ppm; }
    float height() const { return (level->z_max - level->z_min) * ppm; }
    std::array<float, 2> to_px(float x, float z) const {
        // World z grows upwards on the map while pixel rows grow downwards, so z is measured from
        // z_max. On the main floor at 40 pixels a metre, x = -11.5 lies 400 pixels from the left
        // edge and z = -26.5 lies 560 below the top.
        return {left + (x - level->x_min) * ppm, top + (level->z_max - z) * ppm};
    }
    std::vector<std::array<float, 2>> to_px(const std::vector<std::array<float, 2>>& xz) const {
        std::vector<std::array<float, 2>> out;
        out.reserve(xz.size());
        for (const auto& p : xz) out.push_back(to_px(p[0], p[1]));
        return out;
    }
};

Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Color spot_color(const std::string& name) {
    if (starts_with(name, "spot_key")) return key_color;
    if (starts_with(name, "spot_hammer")) return hammer_color;
    // Any other spot gets the lamp's colour, as spot_label gives it an F, so a new kind of spot
    // needs a case in both functions.
    return lamp_color;
}

std::string spot_label(const std::string& name) {
    // spot_key_6 -> K6, spot_hammer_1 -> H1, spot_flashlight_10 -> F10
    std::size_t u = name.rfind('_');
    // The number is whatever follows the last underscore; a name without one is used whole.
    std::string n = u == std::string::npos ? name : name.substr(u + 1);
    if (starts_with(name, "spot_key")) return "K" + n;
    if (starts_with(name, "spot_hammer")) return "H" + n;
    return "F" + n;
}

// Draws one panel per level side by side, with a legend below. Given heat points it draws a
// density map instead of the usual one: the navigation mesh, the moving things and the triggers
// they carry are left out, and the heat goes over the rooms. The scene is held by reference and
// must outlive the drawer.
class MapDrawer {
public:
    MapDrawer(engine::Scene& scene, const HouseMapOptions& options)
        : scene_(scene), ppm_(options.pixels_per_metre), heat_(options.heat), heat_title_(options.heat_title) {
        const std::string regular = engine::Font::find_default_path();
        font_.load(regular);
        // The bold face lies beside the regular one.
        std::string bold = regular;
        // The 14 is the length of the file name being replaced. If the default font is another
        // file, the path stays as it is and headings use the regular face.
        if (auto at = bold.rfind("DejaVuSans.ttf"); at != std::string::npos) bold.replace(at, 14, "DejaVuSans-Bold.ttf");
        bold_.load(bold);
    }

    Picture draw() {
        const float margin = 24.0f, title = 44.0f, legend = 70.0f;
        float x = margin, tallest = 0.0f;
        for (const Level& level : levels) {
            // Panels are stored in the order of levels, since draw_panel uses one index for both.
            // All are laid out before anything is drawn because the picture's size depends on
            // their sum.
            Panel p{&level, x, margin + title, ppm_};
            panels_.push_back(p);
            x += p.width() + margin;
            tallest = std::max(tallest, p.height());
        }
        const float heat_legend = heat_.empty() ? 0.0f : 40.0f;
        // By now x includes the right margin. At 40 pixels a metre the panels are 560, 1960 and
        // 600 wide, which with four margins of 24 makes 3216; the height is 24 + 44 + 560 + 70 +
        // 24 = 722, or 40 more with the heat legend.
        Picture pic(static_cast<int>(x), static_cast<int>(margin + title + tallest + legend + heat_legend + margin));
        pic.fill_rect(0, 0, static_cast<float>(pic.width()), static_cast<float>(pic.height()), background);
        // This must come before the first panel, because the colours are scaled by the highest
        // density found on any level.
        if (!heat_.empty()) measure_heat();
        for (int i = 0; i < level_count; ++i) draw_panel(pic, i);
        draw_legend(pic, margin, margin + title + tallest + 16.0f);
        if (!heat_.empty()) draw_heat_legend(pic, margin, margin + title + tallest + legend + 10.0f);
        return pic;
    }

private:
    void draw_panel(Picture& pic, int li) {
        const Panel& p = panels_[static_cast<std::size_t>(li)];
        const Level& level = *p.level;
        char heading[96];
        std::snprintf(heading, sizeof heading, "%s  (floor %.2f)", level.title, static_cast<double>(level.floor));
        // Written before the clip is set, as the heading stands above the panel's own rectangle.
        bold_.draw(pic, p.left, p.top - 38.0f, heading, 26.0f, text_color, false);

        // From here until unclip everything is cut at the panel's edge, so geometry that runs past
        // the level's limits does not spill into the neighbouring panel.
        pic.clip(static_cast<int>(p.left), static_cast<int>(p.top), static_cast<int>(p.left + p.width()),
                 static_cast<int>(p.top + p.height()));
        pic.fill_rect(p.left, p.top, p.left + p.width(), p.top + p.height(), panel_ground);
        draw_grid(pic, p);

        std::vector<Label> labels;
        const float lo = band_low(li), hi = band_high(li);
        const float obstacle_lo = level.floor + 0.05f;

        // Floors and steps, then the navigation mesh over them, then what stands on them.
        struct Solid {
            Footprint f;
            bool wall;
            const engine::Object* fixture;  // a named fixture (a door), labelled
        };
        // Solids and triggers are only collected in the loop below, while floors are painted at
        // once. That way floors end up underneath, whatever order the scene holds its objects in.
        std::vector<Solid> solids;
        struct Zone {
            Footprint f;
            const engine::Object* object;
        };
        std::vector<Zone> zones, beams, carried;
        for (const auto& op : scene_.objects()) {
            const engine::Object& o = *op;
            if (o.is_destroyed() || !o.is_active()) continue;
            for (const auto& cp : o.components()) {
                auto* c = dynamic_cast<const engine::Collider*>(cp.get());
                if (!c || !c->enabled()) continue;
                Footprint f;
                if (!footprint_of(*c, f)) continue;
                // Colliders of moving things are not part of the building. Their triggers are kept
                // for a thin outline, on the level where the middle of their height falls, and
                // draw_things draws the things themselves.
                if (mover_of(o)) {
                    if (c->is_trigger() && level_standing((f.y_min + f.y_max) * 0.5f) == li)
                        carried.push_back({std::move(f), &o});
                    continue;
                }
                if (c->is_trigger()) {
                    // A trigger is shown if it reaches into the 2 m above the floor, 5.35 to 7.35
                    // on the main floor. One tall enough can appear on more than one panel.
                    if (f.y_max <= level.floor || f.y_min >= level.floor + 2.0f) continue;
                    bool beam = has_ancestor_named(o, "laser1") || has_ancestor_named(o, "laserkaks");
                    (beam ? beams : zones).push_back({std::move(f), &o});
                } else if (c->walkable) {
                    // A walkable surface belongs to the level whose band holds its top, so each
                    // step of a staircase is painted on one panel only: a step with its top at
                    // 6.60 goes to the main floor.
                    if (f.y_max < lo || f.y_max >= hi) continue;
                    bool outdoors = has_ancestor_named(o, "outside");
                    float rise = std::clamp((f.y_max - level.floor) / 2.5f, -0.2f, 1.0f);
                    Color col = outdoors ? outside_color : shade(floor_color, 1.0f - 0.35f * rise);
                    if (rise > 0.02f && !outdoors) col = shade(Color{0.95f, 0.80f, 0.55f}, 1.0f - 0.45f * rise);
                    pic.fill_polygon(p.to_px(f.xz), col);
                } else if (f.y_max > obstacle_lo && f.y_min < level.floor + 1.8f) {
                    // What stands in the way of walking on this floor (not lintels or ceilings).
                    bool fixture = !in_level_geometry(o);
                    // Level geometry that reaches 2.15 m above the floor counts as a wall, 7.50 or
                    // higher on the main floor. Anything lower is furniture, and fixtures are
                    // neither, whatever their height.
                    bool wall = !fixture && f.y_max >= level.floor + 2.15f;
                    solids.push_back({std::move(f), wall, fixture ? &o : nullptr});
                }
            }
        }
        if (engine::NavWorld* nav = heat_.empty() ? engine::find_nav_world(scene_) : nullptr) {
            nav->for_each_polygon([&](const Vec3* v, int n) {
                // A polygon may slope, as on stairs, so the mean height of its corners decides the
                // one level it is drawn on.
                float y = 0.0f;
                for (int i = 0; i < n; ++i) y += v[i].y;
                y /= static_cast<float>(n);
                if (level_standing(y) != li) return;
                std::vector<std::array<float, 2>> pts;
                for (int i = 0; i < n; ++i) pts.push_back(p.to_px(v[i].x, v[i].z));
                pic.fill_polygon(pts, nav_fill);
                pic.outline(pts, nav_edge, 1.0f);
            });
        }
        // Walls go last so that they cover furniture pushed into them. The sort is stable, so the
        // scene's order is kept within each group.
        std::stable_sort(solids.begin(), solids.end(),
                         [](const Solid& a, const Solid& b) { return !a.wall && b.wall; });
        for (const Solid& s : solids) {
            // Taller furniture is drawn lighter: a piece 1 m high gives 0.5 and a factor of 0.925,
            // and from 2 m up the factor stays at 1.15.
            float tall = std::clamp((s.f.y_max - level.floor) / 2.0f, 0.0f, 1.0f);
            Color col = s.wall ? wall_color : s.fixture ? fixture_color : shade(furniture_color, 0.7f + 0.45f * tall);
            auto pts = p.to_px(s.f.xz);
            pic.fill_polygon(pts, col);
            // Walls get no edge, so pieces that meet show no seam between them.
            if (!s.wall) pic.outline(pts, shade(col, 0.55f), 1.0f);
            if (s.fixture) {
                auto c = centre_of(pts);
                labels.push_back({s.fixture->name(), c[0], c[1], fixture_color, 17.0f});
            }
        }
        for (const Zone& z : zones) {
            auto pts = p.to_px(z.f.xz);
            // A tenth of full strength, so that the furniture and floor inside a zone can still be
            // seen.
            pic.fill_polygon(pts, Color{zone_color.r, zone_color.g, zone_color.b, 0.10f});
            pic.outline(pts, zone_color, 2.0f);
            auto c = centre_of(pts);
            labels.push_back({z.object->name(), c[0], c[1], zone_color, 17.0f});
        }
        for (const Zone& z : beams) {
            auto pts = p.to_px(z.f.xz);
            pic.fill_polygon(pts, laser_color);
            pic.outline(pts, laser_color, 3.0f);
            auto c = centre_of(pts);
            labels.push_back({z.object->name(), c[0], c[1], laser_color, 15.0f});
        }
        // What a moving thing carries would only distract on a heat map, where the things
        // themselves are not drawn either.
        if (heat_.empty())
            for (const Zone& z : carried) pic.outline(p.to_px(z.f.xz), Color{1, 1, 1, 0.25f}, 1.0f);

        // Things come after the building, heat covers both, and labels go last so that nothing is
        // painted over them.
        draw_things(pic, p, li, labels);
        if (!heat_.empty()) draw_heat(pic, p, li);
        place_labels(pic, p, labels);
        // The clip must be lifted first: the x axis labels stand below the panel and would be cut
        // away.
        pic.unclip();
        draw_axes(pic, p);
    }

    // Markers (waypoints, hinges, spots), the items, the bear and the player.
    void draw_things(Picture& pic, const Panel& p, int li, std::vector<Label>& labels) {
        for (const auto& op : scene_.objects()) {
            const engine::Object& o = *op;
            if (o.is_destroyed() || !o.is_active()) continue;
            Vec3 w = o.position();
            const std::string& name = o.name();
            // On a heat map the places of moving things at this moment say nothing about the
            // points shown, so they and their parts are skipped.
            if (!heat_.empty() && (mover_of(o) || o.get_component<engine::Rigidbody>())) continue;
            // The order of these tests decides how a thing is drawn: agents first, then a capsule
            // with a body, then any other body. An agent that also has a body would otherwise be
            // taken for the player or an item.
            if (o.get_component<engine::NavAgent>()) {
                if (level_standing(w.y) != li) continue;
                auto c = p.to_px(w.x, w.z);
                pic.disc(c[0], c[1], 0.45f * ppm_, bear_color);
                Vec3 f = o.forward();
                // Shows which way it faces, over 0.8 m. The z part is subtracted because rows grow
                // downwards while z grows upwards on the map.
                pic.line(c[0], c[1], c[0] + f.x * 0.8f * ppm_, c[1] - f.z * 0.8f * ppm_, bear_color, 3.0f);
                labels.push_back({name, c[0], c[1], bear_color, 19.0f});
                continue;
            }
            // The player is known by its parts, not its name: a capsule collider and a body on the
            // same object. Another object built that way would be drawn the same.
            if (o.get_component<engine::CapsuleCollider>() && o.get_component<engine::Rigidbody>()) {
                if (level_standing(w.y) != li) continue;
                auto c = p.to_px(w.x, w.z);
                pic.disc(c[0], c[1], 0.35f * ppm_, player_color);
                Vec3 f = o.forward();
                pic.line(c[0], c[1], c[0] + f.x * 0.8f * ppm_, c[1] - f.z * 0.8f * ppm_, player_color, 3.0f);
                labels.push_back({name, c[0], c[1], player_color, 19.0f});
                continue;
            }
            if (o.get_component<engine::Rigidbody>()) {
                if (level_standing(w.y) != li) continue;
                // Items known by name get the colour of their spots, so an item and the places
                // marked for it can be matched by eye; other bodies are pink.
                Color col = name == "voti"        ? key_color
                            : name == "haamer"    ? hammer_color
                            : name == "taskulamp" ? lamp_color
                                                  : Color{0.95f, 0.55f, 0.9f};
                // Its colliders, and those of its children without bodies of their own.
                std::vector<engine::Collider*> cs;
                o.get_components_in_children(cs);
                for (const engine::Collider* c : cs) {
                    // A child that belongs to another body is skipped here, because the outer loop
                    // draws that body by itself.
                    if (c->attached_body() && &c->attached_body()->object() != &o) continue;
                    Footprint f;
                    if (footprint_of(*c, f)) pic.fill_polygon(p.to_px(f.xz), col);
                }
                auto c = p.to_px(w.x, w.z);
                // The ring has a fixed size of 0.22 m, so an item whose own outline is only a few
                // pixels can still be found.
                pic.ring(c[0], c[1], 0.22f * ppm_, col, 2.0f);
                labels.push_back({name, c[0], c[1], col, 17.0f});
                continue;
            }
            // Only bare objects count as markers. One with components or children is a thing or a
            // group, and one inside a moving thing would mark a place that does not stay put.
            if (!o.components().empty() || !o.children().empty() || mover_of(o)) continue;
            if (level_standing(w.y) != li) continue;
            auto c = p.to_px(w.x, w.z);
            // Room names are drawn directly, centred on their point and sized with the map. They
            // take no part in the placing of labels, so later ones may lie over them.
            if (o.parent() && o.parent()->name() == "rooms") {
                float size = 0.75f * ppm_;
                bold_.draw(pic, c[0] - bold_.width(name, size) * 0.5f, c[1] - size * 0.6f, name, size, room_color,
                           false);
                continue;
            }
            if (starts_with(name, "spot_")) {
                Color col = spot_color(name);
                // The slightly larger dark disc shows as a rim of one pixel around the coloured
                // one.
                pic.disc(c[0], c[1], 4.0f, Color{0, 0, 0, 0.8f});
                pic.disc(c[0], c[1], 3.0f, col);
                labels.push_back({spot_label(name), c[0], c[1], col, 14.0f});
            } else {
                float r = 7.0f;
                std::vector<std::array<float, 2>> diamond{
                    {c[0], c[1] - r}, {c[0] + r, c[1]}, {c[0], c[1] + r}, {c[0] - r, c[1]}};
                pic.fill_polygon(diamond, marker_color);
                pic.outline(diamond, Color{0, 0, 0, 0.8f}, 1.0f);
                labels.push_back({name, c[0], c[1], marker_color, 16.0f});
            }
        }
    }

    // Each label beside its point, where it covers no label placed before it.
    void place_labels(Picture& pic, const Panel& p, std::vector<Label>& labels) {
        std::vector<Box2> taken;
        const Box2 inside{p.left, p.top, p.left + p.width(), p.top + p.height()};
        // Labels are placed in the order they were added, so fixtures and zones choose first and
        // the things from draw_things fit around them. None is moved once placed.
        for (const Label& l : labels) {
            float w = font_.width(l.text, l.size), h = l.size * 1.15f;
            const float gap = 5.0f;
            // Places are tried in this order: right, left, above, below, then the four corners.
            // Each entry is the label's top left corner relative to its point.
            const std::array<std::array<float, 2>, 8> offsets{{{gap, -h * 0.5f},
                                                               {-w - gap, -h * 0.5f},
                                                               {-w * 0.5f, -h - gap},
                                                               {-w * 0.5f, gap},
                                                               {gap, -h - gap},
                                                               {gap, gap},
                                                               {-w - gap, -h - gap},
                                                               {-w - gap, gap}}};
            // Used if no clear place is found in any ring, so a label in a crowded spot overlaps
            // others but is not dropped.
            Box2 chosen{l.x + offsets[0][0], l.y + offsets[0][1], l.x + offsets[0][0] + w, l.y + offsets[0][1] + h};
            for (int ring = 0; ring < 4; ++ring) {
                bool found = false;
                for (const auto& off : offsets) {
                    // Each ring tries the same eight places farther out. For a label 20 high, the
                    // place to the right starts at (5, -10) in the first ring and (9.5, -28) in
                    // the second.
                    float dx = off[0] * (1.0f + 0.9f * static_cast<float>(ring));
                    float dy = off[1] + (off[1] < 0 ? -1.0f : 1.0f) * h * 0.9f * static_cast<float>(ring);
                    Box2 b{l.x + dx, l.y + dy, l.x + dx + w, l.y + dy + h};
                    // A place must also lie wholly inside the panel, since the clip would cut off
                    // whatever stuck out.
                    bool clear = b.x0 >= inside.x0 && b.y0 >= inside.y0 && b.x1 <= inside.x1 && b.y1 <= inside.y1 &&
                                 std::none_of(taken.begin(), taken.end(), [&](const Box2& t) { return t.overlaps(b); });
                    if (clear) {
                        chosen = b;
                        found = true;
                        break;
                    }
                }
                if (found) break;
            }
            // Recorded even when it is the fallback, so that later labels keep away from it too.
            taken.push_back(chosen);
            font_.draw(pic, chosen.x0, chosen.y0, l.text, l.size, l.color);
        }
    }

    void draw_grid(Picture& pic, const Panel& p) {
        const Level& l = *p.level;
        // Lines run on whole metres inside the level's limits, 4 to 18 for the upper floor's 3.5
        // to 18.5. Every fifth is stronger, which works for negative values too, as -20 % 5 is 0.
        for (int x = static_cast<int>(std::ceil(l.x_min)); x <= static_cast<int>(std::floor(l.x_max)); ++x) {
            auto a = p.to_px(static_cast<float>(x), l.z_min), b = p.to_px(static_cast<float>(x), l.z_max);
            pic.line(a[0], a[1], b[0], b[1], x % 5 == 0 ? grid_major : grid_color, 1.0f);
        }
        for (int z = static_cast<int>(std::ceil(l.z_min)); z <= static_cast<int>(std::floor(l.z_max)); ++z) {
            auto a = p.to_px(l.x_min, static_cast<float>(z)), b = p.to_px(l.x_max, static_cast<float>(z));
            pic.line(a[0], a[1], b[0], b[1], z % 5 == 0 ? grid_major : grid_color, 1.0f);
        }
    }

    void draw_axes(Picture& pic, const Panel& p) {
        const Level& l = *p.level;
        Color c{0.7f, 0.7f, 0.7f};
        // Starts at the first multiple of five inside the panel: -21.5 / 5 is -4.3, rounded up to
        // -4, which gives -20. The labels thus fall on the stronger grid lines.
        for (int x = static_cast<int>(std::ceil(l.x_min / 5.0f)) * 5; x <= static_cast<int>(l.x_max); x += 5) {
            auto a = p.to_px(static_cast<float>(x), l.z_min);
            std::string t = "x " + std::to_string(x);
            font_.draw(pic, a[0] - font_.width(t, 13.0f) * 0.5f, a[1] + 2.0f, t, 13.0f, c, false);
        }
        for (int z = static_cast<int>(std::ceil(l.z_min / 5.0f)) * 5; z <= static_cast<int>(l.z_max); z += 5) {
            auto a = p.to_px(l.x_min, static_cast<float>(z));
            std::string t = "z " + std::to_string(z);
            font_.draw(pic, a[0] + 3.0f, a[1] - 15.0f, t, 13.0f, c);
        }
        auto n = p.to_px(l.x_max, l.z_max);
        // North is the direction of growing z, which to_px puts at the top, so the mark stands in
        // the upper right corner.
        font_.draw(pic, n[0] - 70.0f, n[1] + 4.0f, "north ^", 15.0f, c);
    }

    void draw_legend(Picture& pic, float x, float y) {
        struct Entry {
            const char* text;
            Color color;
        };
        // The entries for the navigation mesh and the wall have colours of their own, not those
        // used on the map, so a change to nav_fill or wall_color has to be repeated here by hand.
        const Entry entries[] = {{"floor", floor_color},
                                 {"stairs (lighter: higher)", {0.95f, 0.80f, 0.55f}},
                                 {"outside", outside_color},
                                 {"navigation mesh", {0.25f, 0.6f, 0.35f}},
                                 {"furniture", furniture_color},
                                 {"wall", {0.35f, 0.32f, 0.3f}},
                                 {"door (fixture)", fixture_color},
                                 {"trigger zone", zone_color},
                                 {"laser beam", laser_color},
                                 {"waypoint, hinge, anchor", marker_color},
                                 {"key spot K", key_color},
                                 {"hammer spot H", hammer_color},
                                 {"flashlight spot F", lamp_color},
                                 {"bear (its notice box)", bear_color},
                                 {"player (the ring: its reach)", player_color}};
        float cx = x;
        for (const Entry& e : entries) {
            pic.fill_rect(cx, y + 4.0f, cx + 22.0f, y + 22.0f, e.color);
            font_.draw(pic, cx + 28.0f, y + 2.0f, e.text, 17.0f, text_color, false);
            cx += 28.0f + font_.width(e.text, 17.0f) + 26.0f;
            // Starts a new row once fewer than 300 pixels are left, which is the room allowed for
            // the next entry. Both x and y are copies, so the caller's layout is not affected.
            if (cx > static_cast<float>(pic.width()) - 300.0f) {
                cx = x;
                y += 28.0f;
            }
        }
    }

    // ---- the heat map: a density on a grid of cells per level, shared scale

    static constexpr float heat_cell = 0.2f;    // metres
    // A larger spread gives smoother, wider patches and more cells to visit for each point.
    static constexpr float heat_spread = 0.6f;  // metres: the standard deviation of one point

    // One level's cells, stored in rows along x, with the row number growing with z from the
    // level's z_min. Cell (i, k) is at k * nx + i.
    struct HeatGrid {
        int nx = 0, nz = 0;
        std::vector<float> density;
    };

    // Fills one grid per level by adding a bell-shaped bump for each point, and notes the highest
    // sum of all. Only draw_heat turns the sums into colours, after dividing by that maximum.
    void measure_heat() {
        heat_max_ = 0.0f;
        heat_grids_.assign(static_cast<std::size_t>(level_count), {});
        for (int li = 0; li < level_count; ++li) {
            const Level& l = levels[li];
            HeatGrid& g = heat_grids_[static_cast<std::size_t>(li)];
            // Rounded up so that a partial cell at the edge still exists. The main floor, 49 by 14
            // m, has 245 by 70 cells.
            g.nx = static_cast<int>(std::ceil((l.x_max - l.x_min) / heat_cell));
            g.nz = static_cast<int>(std::ceil((l.z_max - l.z_min) / heat_cell));
            g.density.assign(static_cast<std::size_t>(g.nx * g.nz), 0.0f);
            // Three standard deviations, 1.8 m or nine cells each way. At that distance a bump is
            // down to about one percent, so cells beyond it are left out to save work.
            const int reach = static_cast<int>(std::ceil(3.0f * heat_spread / heat_cell));
            for (const Vec3& p : heat_) {
                // A point that stands on no level adds nothing to any grid.
                if (level_standing(p.y) != li) continue;
                const int cx = static_cast<int>((p.x - l.x_min) / heat_cell);
                const int cz = static_cast<int>((p.z - l.z_min) / heat_cell);
                // The limits keep the loops on the grid, so a point near the edge, or outside the
                // panel, adds only to the cells that exist.
                for (int k = std::max(0, cz - reach); k <= std::min(g.nz - 1, cz + reach); ++k)
                    for (int i = std::max(0, cx - reach); i <= std::min(g.nx - 1, cx + reach); ++i) {
                        const float x = l.x_min + (static_cast<float>(i) + 0.5f) * heat_cell;
                        const float z = l.z_min + (static_cast<float>(k) + 0.5f) * heat_cell;
                        const float d2 = (x - p.x) * (x - p.x) + (z - p.z) * (z - p.z);
                        float& cell = g.density[static_cast<std::size_t>(k * g.nx + i)];
                        // A point adds at most 1, at its own place, and 0.61 at a distance of 0.6
                        // m. The bumps are not scaled to a fixed total, which does not matter
                        // because draw_heat uses only their ratio to the maximum.
                        cell += std::exp(-d2 / (2.0f * heat_spread * heat_spread));
                        // One maximum for all levels makes the panels comparable: the same colour
                        // means the same density on each.
                        heat_max_ = std::max(heat_max_, cell);
                    }
            }
        }
    }

    // Transparent for none, through yellow and orange to red for the densest place.
    static Color heat_color(float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        const Color yellow{1.0f, 0.95f, 0.2f}, red{0.9f, 0.05f, 0.05f};
        // The square root lets opacity rise quickly at low values, so sparse places still show: at
        // a quarter of the maximum the alpha is already 0.55.
        return {yellow.r + (red.r - yellow.r) * t, yellow.g + (red.g - yellow.g) * t, yellow.b + (red.b - yellow.b) * t,
                0.25f + 0.6f * std::sqrt(t)};
    }

    void draw_heat(Picture& pic, const Panel& p, int li) {
        // The maximum stays zero when no point stood on any level, and the division below would
        // then fail.
        if (heat_max_ <= 0.0f) return;
        const HeatGrid& g = heat_grids_[static_cast<std::size_t>(li)];
        const Level& l = *p.level;
        for (int k = 0; k < g.nz; ++k)
            for (int i = 0; i < g.nx; ++i) {
                const float v = g.density[static_cast<std::size_t>(k * g.nx + i)] / heat_max_;
                // Cells under 4 percent of the maximum are left clear, because heat_color would
                // give even an empty cell an alpha of 0.25 and tint the whole panel.
                if (v < 0.04f) continue;
                // The cell's upper edge in the picture is its side with the larger z, hence k + 1.
                auto a = p.to_px(l.x_min + static_cast<float>(i) * heat_cell, l.z_min + static_cast<float>(k + 1) * heat_cell);
                pic.fill_rect(a[0], a[1], a[0] + heat_cell * ppm_, a[1] + heat_cell * ppm_, heat_color(v));
            }
        // The points themselves go over the finished colours, so single ones can be told apart
        // inside a dense patch.
        for (const Vec3& h : heat_)
            if (level_standing(h.y) == li) {
                auto c = p.to_px(h.x, h.z);
                pic.disc(c[0], c[1], 1.6f, Color{0.1f, 0.0f, 0.0f, 0.8f});
            }
    }

    void draw_heat_legend(Picture& pic, float x, float y) {
        float cx = x;
        if (!heat_title_.empty()) {
            bold_.draw(pic, cx, y, heat_title_, 19.0f, text_color, false);
            cx += bold_.width(heat_title_, 19.0f) + 30.0f;
        }
        font_.draw(pic, cx, y + 1.0f, "few", 17.0f, text_color, false);
        cx += font_.width("few", 17.0f) + 8.0f;
        // A strip of 21 swatches, 8 pixels each, from 0 to 1 in steps of 0.05. It calls the same
        // heat_color as the map, so the two cannot drift apart.
        for (int i = 0; i <= 20; ++i)
            pic.fill_rect(cx + static_cast<float>(i) * 8.0f, y + 4.0f, cx + static_cast<float>(i + 1) * 8.0f, y + 22.0f,
                          heat_color(static_cast<float>(i) / 20.0f));
        cx += 21.0f * 8.0f + 8.0f;
        font_.draw(pic, cx, y + 1.0f, "most  (dots: each capture)", 17.0f, text_color, false);
    }

    engine::Scene& scene_;
    float ppm_;
    Font font_, bold_;
    std::vector<Panel> panels_;
    // A copy of the caller's points. Whether it is empty decides which of the two kinds of map is
    // drawn.
    std::vector<Vec3> heat_;
    std::string heat_title_;
    std::vector<HeatGrid> heat_grids_;
    float heat_max_ = 0.0f;
};

}  // namespace

// Draws the engine's current screen and writes it as a PNG. Returns 0 on success and 2 on failure,
// with the reason in error unless that is null.
int render_house_map(engine::Engine& engine, const std::string& png_path, std::string* error,
                     const HouseMapOptions& options) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return 2;
    };
    engine::Scene* scene = engine.scene();
    if (!scene) return fail("map: no screen is open; open \"mang\" first");
    // The scale sets the size of the picture, so zero or less would leave the panels without any
    // area.
    if (options.pixels_per_metre <= 0.0f) return fail("map: the scale must be above zero");
    MapDrawer drawer(*scene, options);
    Picture pic = drawer.draw();
    // The last argument is the length of a row in bytes; rows follow each other without padding,
    // at three bytes a pixel.
    if (!stbi_write_png(png_path.c_str(), pic.width(), pic.height(), 3, pic.data(), pic.width() * 3))
        return fail("map: cannot write \"" + png_path + "\"");
    return 0;
}

int render_house_map(engine::Engine& engine, const std::string& png_path, std::string* error) {
    return render_house_map(engine, png_path, error, HouseMapOptions{});
}

int render_capture_map(const std::string& content_dir, const std::string& png_path, const HouseMapOptions& options,
                       std::string* error) {
    // This entry point needs no running game: it opens the house in a headless engine of its own,
    // which lives only until the map is written.
    engine::EngineConfig config;
    config.headless = true;
    config.content_dir = content_dir;
    config.echo_log = false;
    engine::Engine engine(config);
    std::string why;
    if (!engine.open_screen_now("mang", &why)) {
        if (error) *error = why;
        return 2;
    }
    // One frame is run before drawing, so the map shows the screen after its first update and not
    // just as it was opened.
    engine.run_frame(1.0 / 60.0);
    return render_house_map(engine, png_path, error, options);
}

}  // namespace tools
