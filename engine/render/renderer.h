#pragma once
// The forward renderer: draws the current screen of an engine into a framebuffer.
//
// A frame, in order (render_frame reads as the list):
//   build           the frame's instances, lights and views, on the CPU (FrameBuilder)
//   send            every instance of the frame up in one buffer
//   shadow map      the depth of the scene seen from the light that casts shadows
//   opaque          every opaque mesh, one instanced draw per run of one kind and one set of
//                   lights, lit in linear colour with the distance fog, written as sRGB (a
//                   run the shadow light reaches: with that light only where it can reach on
//                   screen, and without it in up to four more draws around that; not at all
//                   when it lies outside the picture)
//   emissive and transparent   glowing volumes added, then see-through meshes and sprites
//                   blended back to front
//   canvas          the user interface and the program's overlays, in sRGB over the result
// The target is an ordinary 8-bit framebuffer: the shaders encode sRGB themselves, which on a
// software rasteriser costs far less than an sRGB buffer and a copy of it (see shaders.cpp).
// See-through things blend with the encoded colour, as the canvas does.
//
// Needs a current GL 3.3 core context for its whole life (the Display owns both), and a
// target with a depth buffer. Nothing is allocated per frame: the lists and the GL buffer are
// reused and only grow.

#include <array>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/frame_builder.h"
#include "engine/render/gl.h"

namespace engine {

class Engine;
class CanvasRenderer;

struct RenderStats {
    int draw_calls = 0;
    int triangles = 0;
    int state_changes = 0;
    int instances = 0;                     // meshes and sprites drawn
    int lights = 0;                        // in the frame's table, and the shadow light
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
    // width x height pixels, which must have a depth buffer.
    void render_frame(const Engine& engine, GLuint framebuffer, int width, int height);

    const RenderStats& stats() const { return stats_; }     // of the last frame
    CanvasRenderer& canvas() { return *canvas_; }

    static constexpr int shadow_map_size = 512;

    // A box of pixels of the target.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // from the bottom left, x1 and y1 past the end
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };

private:
    // One mesh kind: its unit mesh, and the vertex array that reads it with the instances.
    struct KindMesh {
        gl::Buffer vertices;
        gl::Buffer indices;
        GLsizei index_count = 0;
        gl::VertexArray vertex_array;
    };
    // The mesh shader for one kind of run: its number of lights, how many of them ask for
    // their reach box, with or without cones, without or with the shadow light.
    struct MeshProgram {
        gl::Program program;
        GLint view_proj, eye, fog, ambient, lights, shadow, shadow_matrix, shadow_map;
    };
    static constexpr int light_variants = FrameBuilder::lights_per_instance + 1;
    static constexpr int mesh_variants = 2 * 2 * light_variants * light_variants;
    static std::size_t variant_of(int lights, int reach_tested, bool spot, bool shadow_light);

    void send();
    void shadow_pass();
    void opaque_pass();
    void emissive_and_transparent_pass();
    void canvas_pass(const Engine& engine, GLuint framebuffer, int width, int height);

    bool make_mesh_program(MeshProgram& p, int lights, int reach_tested, bool spot, bool shadow_light,
                           std::string& error);
    // The frame's view, eye and fog into the program in use, at these locations (the mesh
    // programs and the glow program read them alike).
    void set_view_uniforms(GLint view_proj, GLint eye, GLint fog) const;
    // Uses the mesh program of a run's lights, with or without the shadow light, and sets the
    // frame's uniforms the first time it is used in the frame.
    const MeshProgram& use_mesh_program(const FrameBuilder::Run& run, bool shadow_light);
    // Draws one run: its lights into the program, its instances from the frame's buffer.
    void draw_run(const FrameBuilder::Run& run, const MeshProgram* program);
    // Draws a run lit as it is. One that the shadow light reaches is drawn with that light
    // only where its own part of the picture meets the part the light can reach (shadow_box_),
    // and with the program without it around that, within its own part: the shadow lookup is
    // most of a lit pixel's cost, and the software rasteriser pays it on every pixel the
    // program draws, also where the cone is dark. One with no part in the picture (it only
    // casts shadows into it) is not drawn.
    void draw_lit_run(const FrameBuilder::Run& run);

    FrameBuilder frame_;
    std::array<KindMesh, mesh_kind_count> meshes_;
    std::array<MeshProgram, mesh_variants> mesh_programs_;     // by variant_of
    std::array<bool, mesh_variants> frame_uniforms_set_{};
    gl::Program depth_program_;
    gl::Program glow_program_;
    gl::Buffer instances_;
    std::size_t capacity_ = 0;             // instances the buffer holds
    gl::Framebuffer shadow_framebuffer_;
    gl::Texture shadow_map_;
    gl::State state_;
    std::unique_ptr<CanvasRenderer> canvas_;
    RenderStats stats_;
    int width_ = 0, height_ = 0;           // of this frame's target
    PixelBox shadow_box_;                  // the shadow light's part of this frame's picture

    struct Locations {
        GLint depth_view_proj;
        GLint glow_view_proj, glow_eye, glow_fog;
    };
    Locations at_{};
};

}  // namespace engine
