/*
 * Paints the canvas's built-in pictures into one RGBA sheet when a SpriteSheet is constructed.
 * Each painter maps a point of the unit square to an alpha; the constructor samples it for every
 * pixel of its cell and records the cell's name and texture coordinates, which find then looks up.
 */
#include "engine/ui/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

// Coverage of a cell pixel (x, y in 0..1, y down): alpha 0..1.
using Painter = std::function<float(float x, float y)>;

// `distance` is negative inside the shape: alpha is 0.5 on the edge and runs from 1 to 0 over
// `width`, half of it on each side.
float smooth_edge(float distance, float width) { return std::clamp(0.5f - distance / width, 0.0f, 1.0f); }

float ring(float x, float y) {
    float r = std::hypot(x - 0.5f, y - 0.5f);
    float edge = 1.5f / SpriteSheet::cell;
    float outline = smooth_edge(std::abs(r - 0.46f) - 0.025f, edge);
    float inside = r < 0.46f ? 0.25f : 0.0f;
    return std::max(outline, inside);
}

float disc(float x, float y) {
    float r = std::hypot(x - 0.5f, y - 0.5f);
    return smooth_edge(r - 0.47f, 2.0f / SpriteSheet::cell);
}

// Stretching by 1.6 brings the corners to r 1.13, fully dark, and the middle of a side to 0.8,
// where t is 0.64 and the smoothed alpha about 0.70.
float vignette(float x, float y) {
    float r = std::hypot((x - 0.5f) * 1.6f, (y - 0.5f) * 1.6f);
    float t = std::clamp((r - 0.45f) / 0.55f, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float logo(float x, float y) {
    float edge = 1.5f / SpriteSheet::cell;
    float moon = smooth_edge(std::hypot(x - 0.62f, y - 0.32f) - 0.2f, edge);
    float bite = smooth_edge(std::hypot(x - 0.70f, y - 0.26f) - 0.17f, edge);
    float crescent = std::clamp(moon - bite, 0.0f, 1.0f);
    // A house: a wall and a roof whose sides fall from the ridge at (0.4, 0.5).
    float wall = (x > 0.2f && x < 0.6f && y > 0.72f && y < 0.95f) ? 1.0f : 0.0f;
    // The roof's half width grows from 0.02 at the ridge to 0.28 at its foot, past the wall's 0.2.
    float roof = (y > 0.5f && y < 0.74f && std::abs(x - 0.4f) < (y - 0.5f) * 1.1f + 0.02f) ? 1.0f : 0.0f;
    return std::max(crescent, std::max(wall, roof));
}

// Clamping t to the segment gives the line round ends. The end points must differ, as their
// squared distance is the divisor.
float segment(float x, float y, float ax, float ay, float bx, float by, float half_width) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return smooth_edge(std::hypot(x - ax - t * dx, y - ay - t * dy) - half_width, 1.5f / SpriteSheet::cell);
}

float tick(float x, float y) {
    return std::max(segment(x, y, 0.18f, 0.52f, 0.42f, 0.76f, 0.07f), segment(x, y, 0.42f, 0.76f, 0.84f, 0.24f, 0.07f));
}

float frame(float x, float y) {
    float d = std::max(std::abs(x - 0.5f), std::abs(y - 0.5f));
    return d > 0.41f && d < 0.49f ? 1.0f : 0.0f;
}

float cross_hair(float x, float y) {
    float a = segment(x, y, 0.5f, 0.3f, 0.5f, 0.7f, 0.03f), b = segment(x, y, 0.3f, 0.5f, 0.7f, 0.5f, 0.03f);
    return std::max(a, b);
}

float plain(float, float) { return 1.0f; }

}  // namespace

SpriteSheet::SpriteSheet() {
    // white() takes cells_[0], so "white" has to stay first.
    const std::pair<const char*, Painter> painters[] = {
        {"white", plain}, {"joystick", ring}, {"knob", disc},   {"mask", vignette},
        {"logo", logo},   {"check", tick},    {"frame", frame}, {"sihik", cross_hair},
    };
    const int count = static_cast<int>(std::size(painters));
    // Rounds up: eight pictures take two rows, and a ninth would start a third.
    const int columns = 4, rows = (count + columns - 1) / columns;
    width_ = columns * cell;
    height_ = rows * cell;
    pixels_.assign(static_cast<std::size_t>(width_ * height_ * 4), 0);
    for (int i = 0; i < count; ++i) {
        int cx = (i % columns) * cell, cy = (i / columns) * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                float a = painters[i].second((static_cast<float>(x) + 0.5f) / cell, (static_cast<float>(y) + 0.5f) / cell);
                std::uint8_t* p = &pixels_[static_cast<std::size_t>(((cy + y) * width_ + cx + x) * 4)];
                // Clear pixels are white too, so filtering across an edge doesn't darken the tint.
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
            }
        // Half a pixel in from the cell's edge, so filtering never reads the neighbour.
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        // For the second cell, u runs from 256.5 / 1024 to 511.5 / 1024.
        cells_.push_back({painters[i].first, {(static_cast<float>(cx) + 0.5f) / w, (static_cast<float>(cy) + 0.5f) / h,
                                              (static_cast<float>(cx + cell) - 0.5f) / w, (static_cast<float>(cy + cell) - 0.5f) / h}});
    }
}

const SpriteCell* SpriteSheet::find(std::string_view name) const {
    for (const Named& n : cells_)
        if (name == n.name) return &n.cell;
    return nullptr;
}

}  // namespace engine
