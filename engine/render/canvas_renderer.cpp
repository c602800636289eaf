/*
 * Turns the draw list's vertices and runs into GL calls for the user interface. init must succeed
 * first, with a current context: it builds the program, the vertex layout and the sprite sheet's
 * texture. Each draw then rebuilds the list, copies its vertices into one buffer that only grows,
 * and draws the runs in order, with texture_for bringing a run's glyph atlas up to date just
 * before it is needed. The sheet stays on texture unit 0 and the atlas of the moment on unit 1.
 */
#include "engine/render/canvas_renderer.h"

#include <cstddef>

#include "engine/ui/ui.h"

namespace engine {

namespace {

// Quads in window pixels (y down); a glyph's coverage from the run's atlas (texture
// coordinates in atlas pixels), anything else from the sprite sheet. Colours are sRGB as
// authored and blend as such over the resolved frame.
const char* const canvas_vertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_glyph;
uniform vec2 u_target;
out vec2 v_uv;
out vec4 v_color;
out float v_glyph;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_glyph = a_glyph;
    gl_Position = vec4(a_position.x / u_target.x * 2.0 - 1.0, 1.0 - a_position.y / u_target.y * 2.0, 0.0, 1.0);
}
)";

// One program serves both kinds of quad, so no switch is needed between them. A glyph takes only
// its coverage from the atlas's red channel: 0.5 there on a colour of alpha 0.8 gives alpha 0.4. A
// sprite's texel is multiplied by the colour, alpha included.
const char* const canvas_fragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in float v_glyph;
uniform sampler2D u_sheet;
uniform sampler2D u_atlas;
uniform vec2 u_atlas_size;
out vec4 o_color;
void main() {
    if (v_glyph > 0.5)
        o_color = vec4(v_color.rgb, v_color.a * texture(u_atlas, v_uv / u_atlas_size).r);
    else
        o_color = texture(u_sheet, v_uv) * v_color;
}
)";

}  // namespace

CanvasRenderer::CanvasRenderer() = default;
CanvasRenderer::~CanvasRenderer() = default;

bool CanvasRenderer::init(std::string& error) {
    program_ = gl::compile_program("canvas", canvas_vertex, canvas_fragment, error);
    if (!program_) return false;
    target_at_ = gl::uniform(program_, "u_target");
    atlas_size_at_ = gl::uniform(program_, "u_atlas_size");
    sheet_at_ = gl::uniform(program_, "u_sheet");
    atlas_at_ = gl::uniform(program_, "u_atlas");

    vertex_array_ = gl::make_vertex_array();
    vertex_buffer_ = gl::make_buffer();
    // The vertex array records each attribute with the buffer bound at that call, so both are
    // bound first and draw need only bind the array to get the layout. Locations 0 to 3 match the
    // vertex shader's.
    glBindVertexArray(vertex_array_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_.id());
    const GLsizei stride = sizeof(CanvasVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(CanvasVertex, glyph)));
    glBindVertexArray(0);

    const SpriteSheet& sheet = list_.sheet();
    sheet_ = gl::make_texture();
    glBindTexture(GL_TEXTURE_2D, sheet_.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sheet.width(), sheet.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sheet.pixels().data());
    // GL's default minifying filter wants mipmaps; with only level 0 uploaded the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// An atlas is known by its address. The returned reference lies in atlases_ and holds only until a
// call that adds another atlas.
CanvasRenderer::AtlasTexture& CanvasRenderer::texture_for(const GlyphAtlas& atlas) {
    AtlasTexture* t = nullptr;
    for (AtlasTexture& a : atlases_)
        if (a.atlas == &atlas) t = &a;
    if (!t) {
        atlases_.push_back({&atlas, gl::make_texture()});
        t = &atlases_.back();
        glBindTexture(GL_TEXTURE_2D, t->texture.id());
        // Glyphs are drawn at their own pixel size, one texel a pixel: nearest keeps them crisp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // A new entry starts at version -1 and size 0x0, so its first upload goes through
    // glTexImage2D, which allocates the storage; later versions of the same size only overwrite
    // it.
    if (t->version != atlas.version()) {
        glBindTexture(GL_TEXTURE_2D, t->texture.id());
        // Rows are one byte a texel and follow each other without padding; GL's default alignment
        // of 4 would misread a width such as 510.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (t->width != atlas.width() || t->height != atlas.height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         atlas.pixels().data());
            t->width = atlas.width();
            t->height = atlas.height();
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width(), atlas.height(), GL_RED, GL_UNSIGNED_BYTE,
                            atlas.pixels().data());
        }
        t->version = atlas.version();
    }
    return *t;
}

CanvasStats CanvasRenderer::draw(const Scene* scene, const UiSystem& ui, const Overlay& overlay, int width,
                                 int height, gl::State& state) {
    CanvasStats stats;
    list_.build(scene, ui, overlay, width, height);
    const std::vector<CanvasVertex>& vertices = list_.vertices();
    if (vertices.empty()) return stats;

    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_.id());
    // Doubling keeps reallocations rare: from 600 vertices, a frame of 700 grows the buffer to
    // 1200, while one of 1500 gets exactly 1500.
    if (vertices.size() > capacity_) {
        capacity_ = std::max(vertices.size(), capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(CanvasVertex)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(CanvasVertex)), vertices.data());

    // Quads cover each other by their order alone, without depth, and may face either way.
    state.depth_test(false);
    state.depth_write(false);
    state.cull(gl::State::Cull::none);
    state.blend(gl::State::Blend::alpha);
    state.use(program_);
    state.bind_vertex_array(vertex_array_.id());
    glUniform2f(target_at_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(sheet_at_, 0);
    glUniform1i(atlas_at_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sheet_.id());
    for (const CanvasRun& run : list_.runs()) {
        if (run.atlas) {
            glActiveTexture(GL_TEXTURE1);              // texture_for binds on the active unit
            AtlasTexture& t = texture_for(*run.atlas);
            glBindTexture(GL_TEXTURE_2D, t.texture.id());
            glUniform2f(atlas_size_at_, static_cast<float>(t.width), static_cast<float>(t.height));
            glActiveTexture(GL_TEXTURE0);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++stats.draw_calls;
        stats.triangles += static_cast<int>(run.count / 3);
    }
    return stats;
}

}  // namespace engine
