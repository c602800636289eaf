#pragma once
// Text on the canvas: a TrueType font, glyph atlases baked from it per pixel size, and the
// layout of a Text inside its rectangle. All of it runs on the CPU, so headless tests measure
// exactly what the window draws; the canvas renderer only uploads the atlases and emits quads.
//
// Sizes: a Text's font_size is the em size in canvas pixels. The window draws at
// canvas pixels x scale; the atlas for that is baked at the rounded physical size, so text is
// as sharp at 4K as at 720p. Layout runs at the size the atlas really has (physical size /
// scale), so what is measured is what is drawn.
//
// Layout: lines break at explicit newlines and, where a line would be wider than the
// rectangle, at the last space that fits (a single word wider than the rectangle stays whole
// and spills: the shipped-text test catches that). Each line is aligned left, centred or right;
// the block of lines is centred vertically in the rectangle.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui.h"

namespace engine {

// Decodes one code point of UTF-8 at `i` and moves `i` past it; a broken byte reads as '?'.
char32_t next_code_point(std::string_view text, std::size_t& i);

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Where DejaVu Sans lies on this machine: $NH_FONT when set, the usual Debian and other
    // distributions' paths, then a search of the system font folders. Empty when none is found.
    static std::string find_default_path();
    // The default font, loaded once per process; null (with the reason logged once) when no
    // font file could be read.
    static const Font* shared_default();

    bool load_file(const std::string& path, std::string& error);
    bool loaded() const;

    // Metrics at an em size of `size` pixels.
    float ascent(float size) const;            // baseline below the line's top
    float line_height(float size) const;       // ascent + descent + line gap
    float advance(char32_t c, float size) const;
    float kerning(char32_t a, char32_t b, float size) const;
    float width(std::string_view utf8, float size) const;

    // A glyph's coverage at `size` (8-bit, row-major); offsets from the pen on the baseline.
    struct Bitmap {
        int width = 0, height = 0, x_offset = 0, y_offset = 0;
        std::vector<std::uint8_t> pixels;
    };
    Bitmap rasterize(char32_t c, float size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The glyphs of one font at one pixel size, packed into one 8-bit texture in shelves. Glyphs
// are baked when first asked for; `version` changes whenever pixels change, so the renderer
// uploads again only then. When the texture is full it doubles in height.
class GlyphAtlas {
public:
    struct Glyph {
        float advance = 0;                     // pixels
        int x_offset = 0, y_offset = 0;        // top-left of the bitmap from the pen on the baseline
        int width = 0, height = 0;
        int x = 0, y = 0;                      // in the texture
    };

    GlyphAtlas(const Font& font, int pixel_size);

    int pixel_size() const { return pixel_size_; }
    const Glyph& glyph(char32_t c);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    int version() const { return version_; }

private:
    struct Entry {
        char32_t code;
        Glyph glyph;
    };
    const Font& font_;
    int pixel_size_;
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Entry> glyphs_;                // sorted by code
    int shelf_x_ = 1, shelf_y_ = 1, shelf_height_ = 0;
    int version_ = 0;
};

// The whole pixel size of the atlas that draws text of em size `font_size` (canvas pixels) on
// a canvas drawn at `scale` window pixels per canvas pixel, and the em size in canvas pixels
// that text then really has (what layout measures with).
inline int atlas_pixel_size(float font_size, float scale) {
    float px = font_size * scale + 0.5f;
    return px < 1.0f ? 1 : static_cast<int>(px);
}
inline float drawn_font_size(float font_size, float scale) {
    return scale > 0.0f ? static_cast<float>(atlas_pixel_size(font_size, scale)) / scale : font_size;
}

enum class TextAlign { left, center, right };
TextAlign text_align(std::string_view name);  // "left", "center", "right"; anything else: center

struct TextLine {
    std::size_t begin = 0, end = 0;            // byte range in the text, without the break
    float x = 0;                               // left end of the line
    float baseline = 0;
    float width = 0;
};

struct TextBlock {
    std::vector<TextLine> lines;
    float width = 0;                           // of the widest line
    float height = 0;                          // lines x line height
    Rect bounds;                               // where the block lies (may reach past the rect)
    bool fits = true;                          // the block lies inside the rectangle
};

// Lays `text` out at em size `size` inside `rect`; reuses `out`'s buffers.
void layout_text(const Font& font, std::string_view text, float size, TextAlign align, Rect rect, TextBlock& out);

}  // namespace engine
