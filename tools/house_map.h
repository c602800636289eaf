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

namespace engine {
class Engine;
}

namespace tools {

struct HouseMapOptions {
    float pixels_per_metre = 30.0f;
};

// 0 when the picture was written; otherwise 2, with `error` (if given) saying why.
int render_house_map(engine::Engine& engine, const std::string& png_path, std::string* error,
                     const HouseMapOptions& options);
int render_house_map(engine::Engine& engine, const std::string& png_path, std::string* error);

}  // namespace tools
