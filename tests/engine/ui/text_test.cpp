// Text on the canvas: the font found and measured, glyph atlases per pixel size, the layout of
// a Text inside its rectangle (wrapping, alignment, newlines), and every text of every shipped
// screen fitting its rectangle at the window sizes and aspects the game runs at.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/font.h"
#include "support/engine_fixture.h"

namespace {

using engine::Rect;
using engine::TextAlign;
using engine::TextBlock;

const engine::Font& font() {
    const engine::Font* f = engine::Font::shared_default();
    if (!f) ADD_FAILURE() << "no font: " << engine::Font::find_default_path();
    return *f;
}

// A TextLine holds byte offsets into the laid out string, with end exclusive, so text must be the
// same string that was given to layout_text.
std::string line_text(const std::string& text, const engine::TextLine& l) { return text.substr(l.begin, l.end - l.begin); }

TEST(Text, FontMeasuresLinearlyWithKerning) {
    const engine::Font& f = font();
    ASSERT_TRUE(f.loaded());
    float w40 = f.width("PLAY", 40), w80 = f.width("PLAY", 80);
    // Loose bounds, 15 to 30 per letter on average, which catch a wrong scale without tying the
    // test to exact glyph widths.
    EXPECT_GT(w40, 60.0f);
    EXPECT_LT(w40, 120.0f);
    EXPECT_NEAR(w80, 2.0f * w40, 0.01f);
    EXPECT_LT(f.width("AV", 100), f.advance('A', 100) + f.advance('V', 100)) << "A and V kern together";
    EXPECT_GT(f.line_height(40), 40.0f) << "a line is taller than the em";
    // The two bytes C3 A4 encode the single code point U+00E4. Measured byte by byte they would
    // give the width of two glyphs.
    EXPECT_NEAR(f.width("\xC3\xA4", 40), f.advance(U'\u00e4', 40), 1e-4f) << "UTF-8 decoded to one code point";
}

TEST(Text, CodePointsDecodeAndBrokenBytesReadAsQuestionMarks) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> expected;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xA4ev" would swallow the e. In E2 28 A1 the lead byte is not followed by a continuation,
    // so it alone becomes a question mark, 28 is read as "(", and the stray A1 becomes another.
    const Case cases[] = {
        {"Ab", {U'A', U'b'}},
        {"P\xC3\xA4""ev", {U'P', U'\u00e4', U'e', U'v'}},
        {"\xE2\x82\xAC", {U'\u20ac'}},
        {"\xF0\x9F\x90\xBB", {U'\U0001F43B'}},
        {"\xC3", {U'?'}},                         // cut short at the end
        {"\xE2\x28\xA1", {U'?', U'(', U'?'}},     // a broken continuation byte
        {"\xFF" "a", {U'?', U'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<char32_t> got;
        // The loop has no step of its own, as next_code_point moves i forward. It must take at
        // least one byte even from broken input, or this would not end.
        for (std::size_t i = 0; i < c.bytes.size();) got.push_back(engine::next_code_point(c.bytes, i));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Text, AtlasBakesEachGlyphOnceAtItsPixelSize) {
    engine::GlyphAtlas small(font(), 20), large(font(), 80);
    const auto a = small.glyph('A');
    // The version stands for the state of the pixels: a second lookup of the same glyph must leave
    // it alone and return the same place.
    int version = small.version();
    const auto again = small.glyph('A');
    EXPECT_EQ(small.version(), version) << "a glyph baked once";
    EXPECT_EQ(again.x, a.x);
    EXPECT_EQ(again.y, a.y);
    // A space has nothing to draw but still moves the pen, so it has an advance and no width.
    const auto space = small.glyph(' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0.0f);
    EXPECT_EQ(small.version(), version) << "an empty glyph changes no pixels";

    const auto big = large.glyph('A');
    // The sizes 80 and 20 differ by a factor of 4. Heights are whole pixels, so an error of one
    // pixel in the small glyph grows to four, which is the tolerance.
    EXPECT_NEAR(static_cast<float>(big.height), 4.0f * static_cast<float>(a.height), 4.0f);
    EXPECT_LT(big.y_offset, 0) << "above the baseline";
    // The bitmap is in the texture: coverage inside the glyph's box, none in the padding.
    long inside = 0;
    // Pixels are stored row by row, one coverage value each, so (x, y) is at y * width + x.
    for (int y = big.y; y < big.y + big.height; ++y)
        for (int x = big.x; x < big.x + big.width; ++x) inside += large.pixels()[static_cast<std::size_t>(y * large.width() + x)];
    // Full coverage would sum to 255 per pixel, and a sixth of that is asked for, since the letter
    // leaves much of its box empty. A box of 60 pixels would need more than 2550.
    EXPECT_GT(inside, 255L * big.width * big.height / 6);
    // The column just right of the box must stay empty, so that no neighbouring glyph touches this
    // one.
    for (int y = big.y; y < big.y + big.height; ++y) EXPECT_EQ(large.pixels()[static_cast<std::size_t>(y * large.width() + big.x + big.width)], 0);
}

TEST(Text, AtlasGrowsWhenFull) {
    engine::GlyphAtlas atlas(font(), 120);
    int height = atlas.height();
    // 560 code points at 120 pixels are more than the first height holds, which forces the atlas
    // to grow.
    for (char32_t c = 0x20; c < 0x250; ++c) atlas.glyph(c);
    EXPECT_GT(atlas.height(), height);
    EXPECT_EQ(atlas.pixels().size(), static_cast<std::size_t>(atlas.width() * atlas.height()));
    // Looked up again after the growth: a glyph from early in the run must still have a box inside
    // the atlas.
    const auto a = atlas.glyph('A');
    EXPECT_LE(a.y + a.height, atlas.height());
}

TEST(Text, LayoutWrapsAlignsAndCentresTheBlock) {
    const engine::Font& f = font();
    const std::string text = "Get out before the bear finds you.";
    const float size = 40;
    // The width on a single line. The cases are fractions of it, so they follow the font's own
    // measure and not fixed numbers.
    const float full = f.width(text, size);
    // One block serves all the cases, so layout_text has to replace what an earlier call left
    // there, or the line counts would add up.
    TextBlock block;

    struct Case {
        const char* what;
        float width;
        TextAlign align;
        std::size_t lines;
    };
    const Case cases[] = {
        {"wide: one line", full + 10, TextAlign::center, 1},
        {"two thirds: two lines", full * 0.66f, TextAlign::left, 2},
        {"narrow: several lines", full * 0.3f, TextAlign::right, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The corner is away from the origin, so a position that forgot to add the rectangle's own
        // would be noticed.
        Rect rect{100, 200, c.width, 400};
        engine::layout_text(f, text, size, c.align, rect, block);
        ASSERT_EQ(block.lines.size(), c.lines);
        EXPECT_TRUE(block.fits);
        std::string joined;
        for (const auto& l : block.lines) {
            std::string t = line_text(text, l);
            EXPECT_LE(l.width, rect.width);
            // The space at a wrap belongs to neither line, which is why the lines are joined with
            // one space below to get the text back.
            EXPECT_NE(t.front(), ' ');
            EXPECT_NE(t.back(), ' ');
            joined += (joined.empty() ? "" : " ") + t;
            float left = l.x - rect.x, right = rect.x + rect.width - (l.x + l.width);
            // Expected left gap: none for left, all the spare width for right, and for centre
            // whatever the right gap is. A line of 200 in a width of 300 gives 0, 100 and 50.
            float expected_left = c.align == TextAlign::left ? 0.0f : c.align == TextAlign::right ? rect.width - l.width : right;
            EXPECT_NEAR(left, expected_left, 1e-3f);
        }
        EXPECT_EQ(joined, text) << "every word once, in order";
        EXPECT_NEAR(block.bounds.y - rect.y, rect.y + rect.height - (block.bounds.y + block.height), 1e-3f)
            << "centred vertically";
        // The index 1 % lines is 1 when there are several lines and 0 when there is one. In that
        // case the baseline is compared with itself and the difference must be 0.
        EXPECT_FLOAT_EQ(block.lines[1 % c.lines].baseline - block.lines[0].baseline,
                        c.lines > 1 ? f.line_height(size) : 0.0f);
    }
}

TEST(Text, NewlinesBreakAndAWordTooWideSpills) {
    const engine::Font& f = font();
    TextBlock block;
    const std::string two = "GAME OVER\nThe bear caught you.";
    // At 2000 wide neither line needs wrapping, so the newline alone makes the break, and it is
    // part of neither line.
    engine::layout_text(f, two, 40, TextAlign::center, {0, 0, 2000, 300}, block);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_EQ(line_text(two, block.lines[0]), "GAME OVER");
    EXPECT_EQ(line_text(two, block.lines[1]), "The bear caught you.");

    const std::string word = "NIGHTHOUSE";
    // The word is wider than the 200 available and has no space inside to break at, so it spills
    // over as one line and the block is marked as not fitting.
    engine::layout_text(f, word + " x", 100, TextAlign::center, {0, 0, 200, 500}, block);
    EXPECT_FALSE(block.fits);
    EXPECT_EQ(line_text(word + " x", block.lines[0]), word) << "kept whole";

    // Here the width is ample and the height of 20 is less than one line at size 44, so fits has
    // to look at both directions.
    engine::layout_text(f, "PLAY", 44, TextAlign::center, {0, 0, 600, 20}, block);
    EXPECT_FALSE(block.fits) << "too low a rectangle";
}

// Every Text component on every object of a scene, shown or not.
void each_text(const engine::Scene& scene, const std::function<void(const engine::Object&, const engine::Text&)>& f) {
    // The lambda calls itself, so it needs a named std::function to refer to. An object is visited
    // before its children, and nothing is skipped for being inactive.
    std::function<void(const engine::Object&)> walk = [&](const engine::Object& o) {
        if (const auto* t = o.get_component<engine::Text>()) f(o, *t);
        for (const engine::Object* c : o.children()) walk(*c);
    };
    for (const engine::Object* r : scene.roots()) walk(*r);
}

class ShippedText : public test::EngineFixture {};

TEST_F(ShippedText, EveryTextFitsItsRectAtEveryWindowSize) {
    struct Window {
        int width, height;
    };
    const Window windows[] = {{1280, 720}, {1920, 1080}, {3840, 2160}, {1024, 768},
                              {2560, 1080}, {1080, 1920}, {720, 1280}, {800, 600}};
    const char* screens[] = {"studio", "intro", "avascene", "settings", "opetustseen", "difficultyscene",
                             "surnud", "mang", "voitnud", "countdown"};
    TextBlock block;
    int checked = 0;
    for (const char* screen : screens) {
        std::string error;
        ASSERT_TRUE(engine.open_screen_now(screen, &error)) << error;
        for (const Window& w : windows) {
            // The engine's window is not resized: the canvas and the scale are worked out for the
            // size in question, and the rectangles are then asked for on that canvas.
            engine::Vec2 canvas = engine::canvas_size_for(w.width, w.height);
            float scale = static_cast<float>(w.height) / canvas.y;
            each_text(*engine.scene(), [&](const engine::Object& o, const engine::Text& t) {
                Rect r = engine::screen_rect(o, canvas);
                // Text is measured at the size it is drawn at for this scale, which need not be
                // exactly the size set in the scene.
                float size = engine::drawn_font_size(t.font_size, scale);
                engine::layout_text(font(), t.text, size, engine::text_align(t.alignment), r, block);
                EXPECT_TRUE(block.fits) << screen << " " << w.width << "x" << w.height << ": \"" << t.text << "\" in "
                                        << o.path() << " is " << block.width << " x " << block.height << ", its rect "
                                        << r.width << " x " << r.height;
                // The small allowance at the right and bottom is for float rounding where a
                // position and a size are added.
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.x + 0.01f && r.y + r.height <= canvas.y + 0.01f)
                    << screen << " " << w.width << "x" << w.height << ": " << o.path() << " lies off the canvas";
                ++checked;
            });
        }
    }
    // Guards against passing with nothing checked. Ten screens at eight sizes make 80 passes, so
    // more than 400 means over five texts per screen on average.
    EXPECT_GT(checked, 400) << "the screens' texts were all visited";
}

}  // namespace
