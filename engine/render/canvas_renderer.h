#pragma once
// Draws the user interface of a screen (its canvases: images, texts, widgets) and the
// program's overlays over the 3D frame, in sRGB, at the window's size.
//
// The quads come from CanvasDrawList (built on the CPU); this uploads them into one reused
// vertex buffer, keeps a texture per glyph atlas (uploaded again only when the atlas has new
// glyphs) and the sprite sheet's texture, and draws each run with one call.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl.h"
#include "engine/ui/canvas_draw_list.h"

namespace engine {

class Scene;
class UiSystem;
struct Overlay;

struct CanvasStats {
    int draw_calls = 0;
    int triangles = 0;
};

class CanvasRenderer {
public:
    CanvasRenderer();
    ~CanvasRenderer();
    // Builds what the canvas needs (shaders, fonts); false with `error` when it cannot.
    bool init(std::string& error);
    // Draws `scene`'s canvases (none when null) and `overlay` into the bound framebuffer.
    CanvasStats draw(const Scene* scene, const UiSystem& ui, const Overlay& overlay, int width, int height,
                     gl::State& state);

    const CanvasDrawList& draw_list() const { return list_; }

private:
    struct AtlasTexture {
        const GlyphAtlas* atlas = nullptr;
        gl::Texture texture;
        int version = -1, width = 0, height = 0;
    };
    AtlasTexture& texture_for(const GlyphAtlas& atlas);

    CanvasDrawList list_;
    gl::Program program_;
    gl::VertexArray vertex_array_;
    gl::Buffer vertex_buffer_;
    std::size_t capacity_ = 0;             // vertices the buffer holds
    gl::Texture sheet_;
    std::vector<AtlasTexture> atlases_;
    GLint target_at_ = -1, atlas_size_at_ = -1, sheet_at_ = -1, atlas_at_ = -1;
};

}  // namespace engine
