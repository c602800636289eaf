/*
 * Reads a TrueType font through stb_truetype, bakes its glyphs into a texture and breaks text into
 * placed lines. Font keeps the file's bytes and metrics in font units and scales them to the asked
 * size on each call. Font::width walks the text with next_code_point, layout_text breaks lines by
 * that width, and GlyphAtlas asks Font for a glyph it has not stored yet. load_file has to succeed
 * before layout or most metrics are asked for. An atlas refers to its Font, which must outlive it.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine {

// The lead byte's high bits give the number of continuation bytes, each of which adds six bits: E2
// 82 AC starts with 2, becomes 130 and ends as 8364 (U+20AC). `i` must be below text.size() on
// entry, and it moves by at least one byte on every path, so a loop over the text ends.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the text, costs one byte
    // only, so decoding picks up again at the next one.
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
        ++i;
        return U'?';
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return U'?';
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

// ---- Font -----------------------------------------------------------------------------------

struct Font::Impl {
    // stbtt_fontinfo points into these bytes instead of copying them, so they have to stay
    // unchanged for as long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool loaded = false;
    int ascent = 0, descent = 0, line_gap = 0;   // font units
    // Latin-1 is looked up from tables; other code points ask the font.
    std::array<int, 256> glyph_index{};
    std::array<int, 256> advance{};

    int index_of(char32_t c) const {
        return c < 256 ? glyph_index[c] : stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    }
    int advance_of(char32_t c) const {
        if (c < 256) return advance[c];
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index_of(c), &adv, &lsb);
        return adv;
    }
    float scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::string Font::find_default_path() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* env = std::getenv("NH_FONT"); env && *env && fs::is_regular_file(env, ec)) return env;
    const char* known[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",   // Debian, Ubuntu
        "/usr/share/fonts/TTF/DejaVuSans.ttf",               // Arch
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",            // Fedora, Alpine
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
        "/usr/local/share/fonts/DejaVuSans.ttf",
        "/usr/X11R6/lib/X11/fonts/TTF/DejaVuSans.ttf",
    };
    for (const char* p : known)
        if (fs::is_regular_file(p, ec)) return p;
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        if (!fs::is_directory(root, ec)) continue;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->path().filename() == "DejaVuSans.ttf") return it->path().string();
    }
    return {};
}

const Font* Font::shared_default() {
    static std::once_flag once;
    static Font font;
    static bool ok = false;
    // call_once makes concurrent first callers wait for the load, and a failure is remembered as
    // well: later calls return null without trying again.
    std::call_once(once, [] {
        std::string path = find_default_path();
        std::string error;
        if (path.empty())
            log("font: DejaVuSans.ttf not found (install fonts-dejavu-core or set NH_FONT); drawing no text");
        else if (!(ok = font.load_file(path, error)))
            log("font: " + error + "; drawing no text");
    });
    return ok ? &font : nullptr;
}

// A file that can't be opened leaves an earlier font as it was, while one that isn't a font has
// already replaced its bytes, so `loaded` is cleared.
bool Font::load_file(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    Impl& m = *impl_;
    m.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    int offset = m.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(m.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&m.info, m.data.data(), offset)) {
        error = "\"" + path + "\" is no TrueType font";
        m.loaded = false;
        return false;
    }
    stbtt_GetFontVMetrics(&m.info, &m.ascent, &m.descent, &m.line_gap);
    for (int c = 0; c < 256; ++c) {
        m.glyph_index[static_cast<std::size_t>(c)] = stbtt_FindGlyphIndex(&m.info, c);
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&m.info, m.glyph_index[static_cast<std::size_t>(c)], &m.advance[static_cast<std::size_t>(c)], &lsb);
    }
    m.loaded = true;
    return true;
}

bool Font::loaded() const { return impl_->loaded; }

float Font::ascent(float size) const { return static_cast<float>(impl_->ascent) * impl_->scale(size); }

float Font::line_height(float size) const {
    const Impl& m = *impl_;
    return static_cast<float>(m.ascent - m.descent + m.line_gap) * m.scale(size);
}

float Font::advance(char32_t c, float size) const {
    return static_cast<float>(impl_->advance_of(c)) * impl_->scale(size);
}

float Font::kerning(char32_t a, char32_t b, float size) const {
    const Impl& m = *impl_;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&m.info, m.index_of(a), m.index_of(b))) * m.scale(size);
}

// Sums whole font units and scales once at the end, so rounding doesn't build up along the line.
// Kerning is added between neighbours, so the width of a text can differ from the sum of its
// parts' widths.
float Font::width(std::string_view utf8, float size) const {
    const Impl& m = *impl_;
    if (!m.loaded) return 0.0f;
    int units = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = next_code_point(utf8, i);
        if (previous) units += stbtt_GetGlyphKernAdvance(&m.info, m.index_of(previous), m.index_of(c));
        units += m.advance_of(c);
        previous = c;
    }
    return static_cast<float>(units) * m.scale(size);
}

Font::Bitmap Font::rasterize(char32_t c, float size) const {
    const Impl& m = *impl_;
    Bitmap b;
    if (!m.loaded) return b;
    float s = m.scale(size);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int index = m.index_of(c);
    // The box is in pixels with y down from the baseline, so y_offset is negative for a glyph that
    // rises above it. A space has an empty box and gets no pixels.
    stbtt_GetGlyphBitmapBox(&m.info, index, s, s, &x0, &y0, &x1, &y1);
    b.width = std::max(0, x1 - x0);
    b.height = std::max(0, y1 - y0);
    b.x_offset = x0;
    b.y_offset = y0;
    b.pixels.assign(static_cast<std::size_t>(b.width * b.height), 0);
    if (b.width > 0 && b.height > 0)
        stbtt_MakeGlyphBitmap(&m.info, b.pixels.data(), b.width, b.height, b.width, s, s, index);
    return b;
}

// ---- GlyphAtlas -----------------------------------------------------------------------------

GlyphAtlas::GlyphAtlas(const Font& font, int pixel_size) : font_(font), pixel_size_(std::max(1, pixel_size)) {
    // Room for the printable ASCII set at this size in one square-ish texture to start with.
    int side = 64;
    while (side * side < pixel_size_ * pixel_size_ * 100) side *= 2;
    // At 20 pixels the loop wants 20 * 20 * 100 = 40000 pixels and stops at 256, as 128 * 128 is
    // only 16384. From here on the width is fixed; only the height grows.
    width_ = height_ = std::min(side, 4096);
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
}

// A miss bakes the glyph and inserts it at the place the search found, which keeps the entries
// sorted. The reference points into that vector, so a later call that adds a glyph can invalidate
// it: copy what is needed before asking for the next one.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t c) {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c, [](const Entry& e, char32_t k) { return e.code < k; });
    if (it != glyphs_.end() && it->code == c) return it->glyph;

    Font::Bitmap b = font_.rasterize(c, static_cast<float>(pixel_size_));
    Glyph g;
    g.advance = font_.advance(c, static_cast<float>(pixel_size_));
    g.x_offset = b.x_offset;
    g.y_offset = b.y_offset;
    g.width = std::min(b.width, width_ - 2);
    g.height = b.height;
    if (g.width > 0 && g.height > 0) {
        // One empty pixel between glyphs keeps linear filtering from bleeding a neighbour in.
        if (shelf_x_ + g.width + 1 > width_) {
            shelf_y_ += shelf_height_ + 1;
            shelf_x_ = 1;
            shelf_height_ = 0;
        }
        // Rows are stored one after another at a fixed width, so growing only appends empty rows
        // and the x and y already handed out stay right. Texture coordinates divided by the height
        // have to be worked out again.
        while (shelf_y_ + g.height + 1 > height_) {
            height_ *= 2;
            pixels_.resize(static_cast<std::size_t>(width_ * height_), 0);
        }
        g.x = shelf_x_;
        g.y = shelf_y_;
        for (int row = 0; row < g.height; ++row)
            std::copy_n(b.pixels.begin() + row * b.width, g.width,
                        pixels_.begin() + (g.y + row) * width_ + g.x);
        shelf_x_ += g.width + 1;
        shelf_height_ = std::max(shelf_height_, g.height);
        ++version_;
    }
    return glyphs_.insert(it, Entry{c, g})->glyph;
}

// ---- layout ---------------------------------------------------------------------------------

TextAlign text_align(std::string_view name) {
    if (name == "left") return TextAlign::left;
    if (name == "right") return TextAlign::right;
    return TextAlign::center;
}

namespace {

// The width of text[begin, end) with kerning, in pixels at `size`.
float span_width(const Font& font, std::string_view text, std::size_t begin, std::size_t end, float size) {
    return font.width(text.substr(begin, end - begin), size);
}

}  // namespace

// Works in two passes: the first cuts the text into byte ranges and measures them, the second
// places them, since centring needs the number of lines.
void layout_text(const Font& font, std::string_view text, float size, TextAlign align, Rect rect, TextBlock& out) {
    out.lines.clear();
    out.width = 0;
    // Greedy breaking: extend the line word by word while it fits.
    std::size_t line_begin = 0;
    // `<=` gives an empty text one empty line, and a newline at the very end an empty last line.
    while (line_begin <= text.size()) {
        std::size_t hard_end = text.find('\n', line_begin);
        if (hard_end == std::string_view::npos) hard_end = text.size();
        std::size_t begin = line_begin;
        while (true) {
            std::size_t end = hard_end;
            if (span_width(font, text, begin, end, size) > rect.width) {
                // Last space at which the line still fits; none: the first word whole.
                std::size_t best = std::string_view::npos;
                // Starting after `begin` keeps a leading space from giving an empty piece, so each
                // cut moves forward.
                for (std::size_t space = text.find(' ', begin + 1); space != std::string_view::npos && space < hard_end;
                     space = text.find(' ', space + 1)) {
                    if (span_width(font, text, begin, space, size) > rect.width) break;
                    best = space;
                }
                // find returns npos, the largest size_t, when no space is left, so min then picks
                // the end of the line.
                if (best == std::string_view::npos) best = std::min(text.find(' ', begin + 1), hard_end);
                end = best;
            }
            out.lines.push_back({begin, end, 0, 0, span_width(font, text, begin, end, size)});
            if (end >= hard_end) break;
            // The spaces at a break belong to neither line: if only "aa bb" of "aa bb cc" fits,
            // the ranges are 0 to 5 and 6 to 8.
            begin = end;
            while (begin < hard_end && text[begin] == ' ') ++begin;
            if (begin >= hard_end) break;
        }
        line_begin = hard_end + 1;
    }

    float line_height = font.line_height(size);
    out.height = line_height * static_cast<float>(out.lines.size());
    // A block taller than the rectangle gets a top above rect.y and spills equally at both ends; a
    // block of 40 pixels in a rectangle of 60 at y 100 starts at 110.
    float top = rect.y + 0.5f * (rect.height - out.height);
    float left = rect.x + rect.width, right = rect.x;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        TextLine& l = out.lines[i];
        l.x = align == TextAlign::left    ? rect.x
              : align == TextAlign::right ? rect.x + rect.width - l.width
                                          : rect.x + 0.5f * (rect.width - l.width);
        l.baseline = top + line_height * static_cast<float>(i) + font.ascent(size);
        out.width = std::max(out.width, l.width);
        left = std::min(left, l.x);
        right = std::max(right, l.x + l.width);
    }
    out.bounds = Rect{std::min(left, rect.x + 0.5f * rect.width), top, std::max(0.0f, right - left), out.height};
    const float slack = 0.01f;   // rounding of the metrics
    out.fits = out.width <= rect.width + slack && out.height <= rect.height + slack;
}

}  // namespace engine
