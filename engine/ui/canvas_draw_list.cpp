/*
 * Turns a scene's UI objects and the overlay into one list of coloured, textured triangles,
 * rebuilt by each build call. Components are measured in canvas units and become quads through
 * image for sprites or write_text for glyphs; both scale to window pixels and end in quad, which
 * appends to the last run. Later quads lie over earlier ones, so call order is drawing order.
 * Vertices and runs start afresh with each build, while glyph atlases and the list of unknown
 * sprite names are kept between builds.
 */
#include "engine/ui/canvas_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/joystick.h"
#include "engine/ui/overlay.h"

namespace engine {

namespace {

std::uint32_t pack(Vec4 c) {
    // Clamping first keeps an out-of-range channel from spilling into its neighbours' bits; 0.5
    // becomes 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// A button's look over its Image's colour.
Vec4 button_look(Vec4 c, bool interactable, bool pressed) {
    // Tested before pressed, so a disabled button never darkens. A colour of 0.9, 0.6, 0.3
    // averages to 0.6 and is drawn as grey 0.42, at 0.55 of its alpha.
    if (!interactable) {
        float grey = (c.r + c.g + c.b) / 3.0f;
        return {grey * 0.7f, grey * 0.7f, grey * 0.7f, c.a * 0.55f};
    }
    if (pressed) return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a};
    return c;
}

constexpr Vec4 white_colour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vec4 slider_fill{0.78f, 0.78f, 0.84f, 0.85f};

}  // namespace

CanvasDrawList::CanvasDrawList(const Font* font) : font_(font) {}

void CanvasDrawList::build(const Scene* scene, const UiSystem& ui, const Overlay& overlay, int width, int height) {
    vertices_.clear();
    runs_.clear();
    // quad and write_text use runs_.back() unchecked, so a run must exist before anything is
    // drawn; if the last one is still empty at the end, it is dropped.
    runs_.push_back({});
    canvas_ = canvas_size_for(width, height);
    // A window of no height would give a scale of zero, so 1 is used instead.
    scale_ = height > 0 ? static_cast<float>(height) / canvas_.y : 1.0f;
    if (scene)
        for (const Object* o : ui.draw_order(*scene)) element(*o, ui);
    if (!overlay.caption.empty()) caption(overlay.caption);
    // An advert covers the screen whole; the pause lets the stopped game show through.
    if (overlay.advert.shown) panel(overlay.advert, {0.02f, 0.02f, 0.03f, 1.0f});
    if (overlay.pause.shown) panel(overlay.pause, {0.0f, 0.0f, 0.0f, 0.85f});
    if (runs_.back().count == 0) runs_.pop_back();
}

void CanvasDrawList::element(const Object& o, const UiSystem& ui) {
    if (o.get_component<Canvas>()) return;
    const Rect r = screen_rect(o, canvas_);
    const Button* button = o.get_component<Button>();
    // Switching off the Button component and clearing interactable look the same: both give the
    // grey look and rule out the pressed one.
    const bool button_live = button && button->enabled() && button->interactable;
    if (const Image* img = o.get_component<Image>(); img && img->enabled()) {
        Vec4 c = img->color;
        if (button) c = button_look(c, button_live, button_live && ui.is_pressing(o));
        image(r, sprite(img->sprite), c);
    }
    if (const Joystick* j = o.get_component<Joystick>(); j && j->enabled()) {
        const Image* base = o.get_component<Image>();
        float side = std::min(r.width, r.height) * 0.42f;
        Vec2 at = r.center() + j->knob_offset();
        // The knob is more opaque than its base so that it stands out: a base alpha of 0.35, also
        // assumed when there is no Image, gives 0.63, and 1 is the cap.
        float alpha = std::min(1.0f, (base ? base->color.a : 0.35f) * 1.8f);
        image({at.x - side / 2, at.y - side / 2, side, side}, sprite("knob"), {1.0f, 1.0f, 1.0f, alpha});
    }
    if (const Slider* s = o.get_component<Slider>(); s && s->enabled()) {
        float span = s->max_value - s->min_value;
        // Equal limits would divide by zero, so they count as an empty slider. With limits 0 and
        // 10, a value of 4 fills 0.4 of the width.
        float f = span != 0.0f ? std::clamp((s->value() - s->min_value) / span, 0.0f, 1.0f) : 0.0f;
        float faint = s->interactable ? 1.0f : 0.5f;
        image({r.x, r.y + r.height * 0.3f, r.width * f, r.height * 0.4f}, sheet_.white(),
              {slider_fill.r, slider_fill.g, slider_fill.b, slider_fill.a * faint});
        // The handle is centred on the end of the fill, so at either limit half of it hangs
        // outside the rectangle: 26 units for a slider 40 high.
        float d = r.height * 1.3f;
        image({r.x + r.width * f - d / 2, r.y + r.height / 2 - d / 2, d, d}, sprite("knob"), {1, 1, 1, faint});
    }
    if (const Toggle* t = o.get_component<Toggle>(); t && t->enabled()) {
        float side = r.height * 0.6f;
        // The box is centred vertically: a height of 50 gives a side of 30, set in 10 from the
        // left and the top.
        Rect box{r.x + r.height * 0.2f, r.y + r.height * 0.2f, side, side};
        float faint = t->interactable ? 1.0f : 0.5f;
        image(box, sprite("frame"), {1, 1, 1, faint});
        if (t->is_on()) image(box, sprite("check"), {1, 1, 1, faint});
    }
    if (const Text* t = o.get_component<Text>(); t && t->enabled() && !t->text.empty()) {
        const Object* parent = o.parent();
        // A label is usually a child of its button, so the object's own Button is tried first,
        // then the direct parent's; ancestors further up are not looked at.
        const Button* owner = button ? button : parent ? parent->get_component<Button>() : nullptr;
        bool faint = owner && (!owner->enabled() || !owner->interactable);
        text(*t, r, faint ? 0.45f : 1.0f);
    }
}

void CanvasDrawList::image(const Rect& r, const SpriteCell& cell, Vec4 color) {
    // Skips what could not be seen, such as the fill of a slider at its minimum.
    if (color.a <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return;
    quad(r.x * scale_, r.y * scale_, (r.x + r.width) * scale_, (r.y + r.height) * scale_, cell, pack(color), 0.0f);
}

void CanvasDrawList::text(const Text& t, const Rect& r, float alpha) {
    Vec4 c = t.color;
    c.a *= alpha;
    write_text(t.text, t.font_size, c, text_align(t.alignment), r);
}

// Lays the text out in canvas units, then places each glyph on whole window pixels, so that atlas
// pixels map one to one to the screen.
void CanvasDrawList::write_text(std::string_view text, float font_size, Vec4 color, TextAlign align, const Rect& r) {
    if (!font_ || color.a <= 0.0f) return;
    const int px = atlas_pixel_size(font_size, scale_);
    layout_text(*font_, text, drawn_font_size(font_size, scale_), align, r, block_);
    GlyphAtlas& a = atlas(px);
    // A run can name only one atlas, so text of another pixel size starts a new run. A run that
    // has none yet takes this one, and sprite quads can share it because their vertices are marked
    // with glyph 0.
    if (runs_.back().atlas && runs_.back().atlas != &a) runs_.push_back({vertices_.size(), 0, nullptr});
    runs_.back().atlas = &a;
    const std::uint32_t rgba = pack(color);
    const float size = static_cast<float>(px);
    for (const TextLine& l : block_.lines) {
        float pen = std::round(l.x * scale_);
        const float baseline = std::round(l.baseline * scale_);
        char32_t previous = 0;
        // next_code_point moves i past the character it reads, so the loop has no step of its own.
        for (std::size_t i = l.begin; i < l.end;) {
            char32_t c = next_code_point(text, i);
            if (previous) pen += font_->kerning(previous, c, size);
            previous = c;
            const GlyphAtlas::Glyph& g = a.glyph(c);
            // A glyph without width, such as a space, adds no quad but still moves the pen. Only
            // the quad's position is rounded; the pen keeps its fraction, so rounding errors don't
            // add up along the line.
            if (g.width > 0) {
                float x0 = std::round(pen) + static_cast<float>(g.x_offset), y0 = baseline + static_cast<float>(g.y_offset);
                // Glyph texture coordinates are atlas pixels: the atlas may still grow this frame.
                SpriteCell cell{static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.x + g.width),
                                static_cast<float>(g.y + g.height)};
                quad(x0, y0, x0 + static_cast<float>(g.width), y0 + static_cast<float>(g.height), cell, rgba, 1.0f);
            }
            pen += g.advance;
        }
    }
}

void CanvasDrawList::panel(const OverlayPanel& p, Vec4 shade) {
    image({0, 0, canvas_.x, canvas_.y}, sheet_.white(), shade);
    float middle = canvas_.y / 2;
    // The title's box ends 20 units above the middle and the body's starts 10 below it: on a
    // canvas 1080 high they span 350 to 520 and 550 to 730.
    write_text(p.title, 120, white_colour, TextAlign::center, {0, middle - 190, canvas_.x, 170});
    write_text(p.body, 48, {0.85f, 0.85f, 0.9f, 1.0f}, TextAlign::center, {canvas_.x * 0.1f, middle + 10, canvas_.x * 0.8f, 180});
}

// The caption bar sits over the lower middle of the view: clear of the joystick at the bottom
// left, the context buttons along the right and bottom edges, and the centre where a drag starts.
void CanvasDrawList::caption(const std::string& line) {
    // Half the canvas width up to 1000 units: 960 on a canvas 1920 wide, 1000 on one 2400 wide.
    const float w = std::min(canvas_.x * 0.5f, 1000.0f);
    Rect bar{(canvas_.x - w) / 2, canvas_.y - 420, w, 100};
    image(bar, sheet_.white(), {0.0f, 0.0f, 0.0f, 0.65f});
    write_text(line, 44, white_colour, TextAlign::center, bar);
}

void CanvasDrawList::quad(float x0, float y0, float x1, float y1, const SpriteCell& c, std::uint32_t rgba, float glyph) {
    const CanvasVertex corners[4] = {{x0, y0, c.u0, c.v0, rgba, glyph}, {x1, y0, c.u1, c.v0, rgba, glyph},
                                     {x1, y1, c.u1, c.v1, rgba, glyph}, {x0, y1, c.u0, c.v1, rgba, glyph}};
    // Two triangles share the diagonal from top left to bottom right. Vertices are added only
    // here, together with the run's count, which keeps the runs in step with the vertex list.
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[i]);
    runs_.back().count += 6;
}

// Finds the atlas for a pixel size or makes it on first use. Runs hold plain pointers to atlases,
// which stay valid as the vector grows because each atlas is allocated separately. font_ must not
// be null here; write_text checks it first.
GlyphAtlas& CanvasDrawList::atlas(int pixel_size) {
    for (auto& a : atlases_)
        if (a->pixel_size() == pixel_size) return *a;
    atlases_.push_back(std::make_unique<GlyphAtlas>(*font_, pixel_size));
    return *atlases_.back();
}

const SpriteCell& CanvasDrawList::sprite(const std::string& name) {
    // An empty name means a plain square and is not logged; an unknown name draws the same square
    // but is logged the first time, not every frame.
    if (name.empty()) return sheet_.white();
    if (const SpriteCell* c = sheet_.find(name)) return *c;
    if (std::find(unknown_sprites_.begin(), unknown_sprites_.end(), name) == unknown_sprites_.end()) {
        unknown_sprites_.push_back(name);
        log("canvas: no sprite named \"" + name + "\"; drawing a plain square");
    }
    return sheet_.white();
}

}  // namespace engine
