#pragma once
// What the canvas draws this frame, as textured quads in window pixels: built on the CPU from
// the scene's canvases and the program's overlay layers, so that tests and benchmarks see it
// without GL; the canvas renderer uploads and draws it.
//
// In drawing order (the hierarchy, depth first, canvases by sort order), each active object:
//   Image      its sprite (or a plain square) in its colour; on a Button tinted by the button's
//              look: normal, pressed (darker while a pointer holds it), disabled (grey, faint)
//   Joystick   the base (the Image) and a knob at the deflection: where the thumb (or the keys)
//              push it, within handle_range of the centre
//   Slider     the track (its Image), a fill up to the value and a handle at it
//   Toggle     its Image, then a box at its left end with a tick when on
//   Text       its glyphs from the atlas of its drawn pixel size; faint on a disabled button
// A PointerArea alone (the look area) draws nothing. Then the overlay, last: the caption bar,
// the advert panel, the pause panel.
//
// Each run of vertices samples the sprite sheet, or one glyph atlas for its glyph vertices.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/sprites.h"
#include "engine/ui/ui.h"

namespace engine {

struct Overlay;
struct OverlayPanel;

struct CanvasVertex {
    float x, y;                  // window pixels, origin top left
    float u, v;
    std::uint32_t rgba;          // colour as authored (sRGB), r in the lowest byte
    float glyph;                 // 1: coverage from the run's glyph atlas; 0: the sprite sheet
};

struct CanvasRun {
    std::size_t first = 0, count = 0;   // vertices, six a quad
    GlyphAtlas* atlas = nullptr;        // for the glyph vertices; null when the run has none
};

class CanvasDrawList {
public:
    explicit CanvasDrawList(const Font* font = Font::shared_default());

    void build(const Scene* scene, const UiSystem& ui, const Overlay& overlay, int width, int height);

    const std::vector<CanvasVertex>& vertices() const { return vertices_; }
    const std::vector<CanvasRun>& runs() const { return runs_; }
    const SpriteSheet& sheet() const { return sheet_; }
    const std::vector<std::unique_ptr<GlyphAtlas>>& atlases() const { return atlases_; }
    Vec2 canvas() const { return canvas_; }
    float scale() const { return scale_; }         // window pixels per canvas pixel

private:
    void element(const Object& o, const UiSystem& ui);
    void image(const Rect& r, const SpriteCell& cell, Vec4 color);
    void text(const Text& t, const Rect& r, float alpha);
    void panel(const OverlayPanel& p, Vec4 shade);
    void caption(const std::string& line);
    void write_text(std::string_view text, float font_size, Vec4 color, TextAlign align, const Rect& r);
    void quad(float x0, float y0, float x1, float y1, const SpriteCell& cell, std::uint32_t rgba, float glyph);
    GlyphAtlas& atlas(int pixel_size);
    const SpriteCell& sprite(const std::string& name);

    const Font* font_;
    SpriteSheet sheet_;
    std::vector<std::unique_ptr<GlyphAtlas>> atlases_;
    std::vector<CanvasVertex> vertices_;
    std::vector<CanvasRun> runs_;
    TextBlock block_;
    std::vector<std::string> unknown_sprites_;      // named once in the log
    Vec2 canvas_ = reference_resolution;
    float scale_ = 1.0f;
};

}  // namespace engine
