#pragma once
// The forward renderer: draws the current screen of an engine into a framebuffer.
//
// A frame, in order (render_frame reads as the list):
//   shadow map      the depth of the scene seen from the light that casts shadows
//   opaque          every opaque mesh, instanced per shape, lit in linear colour
//   emissive and transparent   glowing and see-through meshes, back to front
//   resolve         the linear colour buffer to the target in sRGB
//   canvas          the user interface and the program's overlays, in sRGB over the result
// The canvas comes after the resolve because its colours are authored as they appear on
// screen; blending them in sRGB is what their authors saw.
//
// Needs a current GL 3.3 core context for its whole life (the Display owns both). Nothing is
// allocated per frame: the draw lists and GL buffers are reused and only grow.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gl.h"
#include "engine/render/render_components.h"

namespace engine {

class Engine;
class Scene;
class CanvasRenderer;
class RenderList;

struct RenderStats {
    int draw_calls = 0;
    int triangles = 0;
    int state_changes = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and builds the meshes; false with `error` when the GL lacks
    // something (the error names it).
    bool init(std::string& error);

    // Draws the engine's current screen and overlay into `framebuffer` (0: the window) of
    // width x height pixels.
    void render_frame(const Engine& engine, GLuint framebuffer, int width, int height);

    const RenderStats& stats() const { return stats_; }     // of the last frame
    CanvasRenderer& canvas() { return *canvas_; }

    static constexpr int max_lights = 16;

private:
    struct Instance {
        glm::mat4 model;
        Vec4 color;
        Vec4 emission;
    };
    struct ShapeBatch {
        gl::VertexArray vertex_array;
        gl::Buffer vertices;
        gl::Buffer indices;
        gl::Buffer instances;
        GLsizei index_count = 0;
        std::size_t capacity = 0;              // instances the buffer holds
        std::vector<Instance> opaque;          // this frame's, reused
        std::vector<Instance> transparent;     // colour alpha below 1
    };
    struct View {
        glm::mat4 view_proj{1.0f};
        Vec3 eye{0.0f};
        Vec3 forward{0.0f, 0.0f, 1.0f};
        bool has_camera = false;
    };

    void collect(const Scene& scene, const RenderList& list, float aspect);
    void shadow_pass();
    void opaque_pass();
    void emissive_and_transparent_pass();
    void resolve_pass(GLuint framebuffer, int width, int height);
    void canvas_pass(const Engine& engine, GLuint framebuffer, int width, int height);

    void ensure_colour_buffer(int width, int height);
    void draw_batch(ShapeBatch& batch, const std::vector<Instance>& instances);
    void set_lights();

    std::array<ShapeBatch, 5> batches_;
    gl::Program mesh_program_;
    gl::Program resolve_program_;
    gl::VertexArray empty_vertex_array_;       // the resolve's full-screen triangle needs none
    gl::Framebuffer colour_framebuffer_;
    gl::Texture colour_texture_;
    gl::Renderbuffer depth_buffer_;
    int colour_width_ = 0, colour_height_ = 0;
    gl::State state_;
    std::unique_ptr<CanvasRenderer> canvas_;

    struct LightUniforms {
        std::array<Vec4, max_lights> position_range;
        std::array<Vec4, max_lights> color_type;
        std::array<Vec4, max_lights> direction_cos;
        std::array<Vec4, max_lights> cone;         // x: cos of the soft edge's inner angle
        int count = 0;
    };
    LightUniforms lights_;
    Vec3 ambient_{0.0f};
    View view_;
    RenderStats stats_;

    struct Locations {
        GLint view_proj, ambient, eye, light_count, light_position_range, light_color_type, light_direction_cos,
            light_cone;
        GLint resolve_source;
    };
    Locations at_{};
};

}  // namespace engine
