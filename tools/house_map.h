#pragma once
// The house seen from above, one panel a level (basement, main floor, upper floor) side by
// side, written as a PNG: walkable floors and steps, walls and furniture (the static colliders
// standing on that level), trigger zones outlined and named, laser beams, waypoints, item
// spots, the items, the bear and the player, and the navigation mesh over the floors. The main
// floor's panel reaches west past the door to the end of the escape run.
//
// It draws the engine's current screen as it stands: open "mang" and run one frame first, so
// that the navigation mesh exists and the item placement has run.

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace tools {

struct HouseMapOptions {
    float pixels_per_metre = 30.0f;
    // A heat map over the levels: each point (a player's pivot) counts on the level it stands
    // on, spread over about a metre; the densest place is drawn red. With points, the moving
    // things (items, bear, player) and the navigation mesh are left out, and `heat_title` heads
    // the legend.
    std::vector<engine::Vec3> heat;
    std::string heat_title;
};

// 0 when the picture was written; otherwise 2, with `error` (if given) saying why.
int render_house_map(engine::Engine& engine, const std::string& png_path, std::string* error,
                     const HouseMapOptions& options);
int render_house_map(engine::Engine& engine, const std::string& png_path, std::string* error);

// The house of the game screen with a heat map (options.heat), drawn from a fresh headless
// engine over the content in `content_dir`. 0, or 2 with `error`.
int render_capture_map(const std::string& content_dir, const std::string& png_path, const HouseMapOptions& options,
                       std::string* error);

}  // namespace tools
