#pragma once
// A coarse picture of what the large opaque faces in front of the eye cover, drawn on the CPU,
// so that what lies wholly behind them is left out of the frame before a rasteriser spends
// anything on it: seen from one room, most of a house is behind its walls, floor and ceiling.
//
// The view is sampled on a grid (samples_x by samples_y points, like a small picture) in tiles
// of 8 x 8 samples. Each tile keeps a mask of the samples some face covers and one depth that
// lies behind everything those faces hold there; faces in pieces (a wall beside a door, two
// slabs side by side) add their samples up into one full tile. Depth is the distance along the
// view (clip w), taken for a face at the farthest corner of each tile it reaches, so a tile
// never claims a face nearer than it is.
//
// A box is hidden when every tile its picture touches is full and nearer than the box's nearest
// corner. What the grid cannot tell stays in: a box reaching behind the eye, or off the view
// (when asked), or seen only through a gap narrower than the samples' spacing.
//
// begin() clears the buffer for a view; add_face() draws one face (a convex quad); hidden()
// asks. Faces drawn nearest first fill the tiles best. Nothing is allocated once the tiles
// have grown to the grid's size.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class OcclusionBuffer {
public:
    static constexpr int tile_size = 8;                // samples a side

    // `view_proj` maps the world to GL's clip space; nothing nearer than `near` (clip w) counts.
    void begin(const glm::mat4& view_proj, float near, int samples_x, int samples_y);
    // A flat convex quad, corners in order around it (either way round).
    void add_face(const std::array<Vec3, 4>& corners);
    // Whether the world box (centre, half extents) lies wholly behind what was drawn. A box
    // reaching past the edge of the view counts as hidden only when `off_view_hides`.
    bool hidden(Vec3 centre, Vec3 half, bool off_view_hides) const;

    int tiles_x() const { return tiles_x_; }
    int tiles_y() const { return tiles_y_; }
    int full_tiles() const;                            // for tests and measuring

private:
    struct Tile {
        std::uint64_t mask = 0;                        // bit 8 r + c: sample row r, column c
        float depth = 0.0f;                            // behind all that the mask holds
    };
    // One face in the sample grid: its corners (x, y in samples) after the cut at `near`, and
    // its depth as 1 / w = a x + b y + c over the plane it lies in.
    struct Polygon {
        std::array<Vec2, 8> points;
        std::array<float, 8> slopes;               // of the edge from each point to the next: dx / dy
        int count = 0;
        float inv_a = 0.0f, inv_b = 0.0f, inv_c = 0.0f;
        float farthest = 0.0f, nearest = 0.0f;       // clip w of its corners
    };
    bool project(const std::array<Vec3, 4>& corners, Polygon& out) const;
    // The samples of row `y` (sample centre y + 0.5) that the polygon covers: [first, last],
    // empty when first > last.
    static void span(const Polygon& p, float y, int& first, int& last);
    // Whether every tile from (tx0, ty0) to (tx1, ty1) is full and nearer than `depth`.
    bool covered(int tx0, int ty0, int tx1, int ty1, float depth) const;
    void merge(Tile& t, std::uint64_t mask, float depth);

    glm::mat4 view_proj_{1.0f};
    float near_ = 0.05f;
    int samples_x_ = 0, samples_y_ = 0, tiles_x_ = 0, tiles_y_ = 0;
    std::vector<Tile> tiles_;
};

}  // namespace engine
