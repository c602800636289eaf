#pragma once
// The named pictures the canvas draws, painted by the program into one RGBA sheet at start:
// nothing ships as a file. Each is a cell of the sheet; a cell's colours are white (and alpha),
// so an Image's colour tints it.
//
//   name       what                                       used by
//   white      a plain square                             every Image without a sprite
//   joystick   a ring with a faint inside                 the joystick's base
//   knob       a soft-edged disc                          the joystick's knob, a slider's handle
//   mask       a vignette: clear middle, dark edges       the mask overlay
//   logo       a crescent moon over a roof                the studio splash
//   check      a tick                                     a toggle that is on
//   frame      a square outline                           a toggle's box
//   sihik      a small cross hair                         (a world sprite; here for completeness)

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct SpriteCell {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;     // in the sheet, 0..1, v down
};

class SpriteSheet {
public:
    static constexpr int cell = 256;           // pixels of a cell's side
    SpriteSheet();

    // The cell of `name`; null for a name the sheet does not have.
    const SpriteCell* find(std::string_view name) const;
    const SpriteCell& white() const { return cells_[0].cell; }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }   // RGBA, rows top down

private:
    struct Named {
        const char* name;
        SpriteCell cell;
    };
    std::vector<Named> cells_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
