/*
 * Turns the runs that FrameBuilder lists into instanced GL draws, choosing for each a mesh program
 * compiled for exactly its lights. init builds the programs, meshes, instance buffer and shadow
 * map, and must succeed before render_frame is called. The frame's instances share one buffer; a
 * run is a stretch of it, reached by re-pointing the instance attributes of its mesh's vertex
 * array. The passes share frame_, state_, shadow_box_ and frame_uniforms_set_, which render_frame
 * resets or fills before the first pass needs them. Attribute locations, uniform names and the
 * light layout must agree with the GLSL in shaders.cpp.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/render_list.h"
#include "engine/render/shaders.h"
#include "engine/render/shape_meshes.h"

namespace engine {

namespace {

struct KindSource {
    MeshRenderer::Shape shape;
    bool coarse;
};
// The position in this table is the mesh kind: init builds meshes_[k] from entry k, and draw_run
// looks meshes_ up by run.kind. A reordered entry would draw the wrong shape without any error.
constexpr std::array<KindSource, mesh_kind_count> kind_sources = {{
    {MeshRenderer::Shape::box, false},
    {MeshRenderer::Shape::sphere, false},
    {MeshRenderer::Shape::sphere, true},
    {MeshRenderer::Shape::capsule, false},
    {MeshRenderer::Shape::capsule, true},
    {MeshRenderer::Shape::cylinder, false},
    {MeshRenderer::Shape::cylinder, true},
    {MeshRenderer::Shape::quad, false},
}};

// With a buffer bound, GL reads the pointer argument of an attribute call as a byte offset into
// that buffer.
void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Points the instance attributes of the bound vertex array at the frame's buffer from
// instance `first` on: the world matrix in four columns, the colour and the emission.
void point_instances(GLuint buffer, std::size_t first) {
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so this bind has to come first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // GL 3.3 draws have no base instance, so a run that begins later in the buffer is reached by
    // moving every attribute's start: first = 10 skips 10 * sizeof(DrawInstance) bytes.
    const std::size_t base = first * sizeof(DrawInstance);
    // A mat4 attribute takes four consecutive locations, one per column, here 3 to 6 as in the
    // shaders' i_model0 to i_model3.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              offset(base + offsetof(DrawInstance, model) + c * sizeof(Vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), offset(base + offsetof(DrawInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                          offset(base + offsetof(DrawInstance, emission)));
}

// The exact sRGB curve, for the one colour the CPU encodes (the clear colour).
float srgb_channel(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    // The two pieces meet at about 0.0405; a linear 0.5 comes out as about 0.735.
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// A light's fields in the order and form the mesh shader reads them: the position with one
// over the range squared; the colour; the forward with the cone's scale; its bias (a point
// light: scale 0, bias 1, full all round); the reach box.
void pack_light(const FrameLight& l, Vec4* out) {
    const bool spot = l.color_type.w > 0.5f;
    // Scale and bias turn the cosine to the light's forward into 0 at the outer edge and 1 at the
    // inner. With an outer cosine of 0.8 and an inner of 0.9, scale is 10 and bias -8, so a cosine
    // of 0.85 gives 0.5. The floor of 1e-4 keeps the division finite when both cosines are equal.
    const float scale = spot ? 1.0f / std::max(l.cone.x - l.direction_cos.w, 1e-4f) : 0.0f;
    // The shader multiplies squared distance by w, so a range of 10 stores 0.01 and the product
    // reaches 1 at the range. The range must not be zero.
    out[0] = Vec4(Vec3(l.position_range), 1.0f / (l.position_range.w * l.position_range.w));
    out[1] = Vec4(Vec3(l.color_type), 0.0f);
    out[2] = Vec4(Vec3(l.direction_cos), scale);
    out[3] = Vec4(spot ? -l.direction_cos.w * scale : 1.0f, 0.0f, 0.0f, 0.0f);
    out[4] = l.reach_min;
    out[5] = l.reach_max;
}

// The pixels that a box on screen (x and y from -1 to 1, xy low, zw high) touches, with one
// to spare on each side for rounding, within the target.
Renderer::PixelBox pixels_of(const Vec4& screen, int width, int height) {
    // An inverted box means nothing on screen, and the default PixelBox is empty.
    if (screen.z < screen.x || screen.w < screen.y) return {};
    auto at = [](float ndc, int size, bool high) {
        const float p = (ndc * 0.5f + 0.5f) * static_cast<float>(size);
        const int i = high ? static_cast<int>(std::ceil(p)) + 1 : static_cast<int>(std::floor(p)) - 1;
        // For a width of 800, x from 0 to 0.5 gives 399 to 601. Clamping makes a box wholly off
        // screen collapse: 1.5 to 2 ends as 800 to 800, which counts as empty.
        return std::clamp(i, 0, size);
    };
    return {at(screen.x, width, false), at(screen.y, height, false), at(screen.z, width, true),
            at(screen.w, height, true)};
}

}  // namespace

Renderer::Renderer() : canvas_(std::make_unique<CanvasRenderer>()) {}
// Defined here because destroying canvas_ needs the complete CanvasRenderer, which the header only
// declares.
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) {
    for (const bool shadow : {false, true})
        for (const bool spot : {false, true})
            for (int n = 0; n < light_variants; ++n)
                for (int tested = 0; tested <= n; ++tested) {
                    // Cones need a light, so these slots stay without a program. A run with no
                    // lights must therefore have spot false, or use_mesh_program would pick an
                    // empty slot.
                    if (spot && n == 0) continue;
                    if (!make_mesh_program(mesh_programs_[variant_of(n, tested, spot, shadow)], n, tested, spot, shadow,
                                           error))
                        return false;
                }
    depth_program_ = gl::compile_program("depth", shaders::depth_vertex, shaders::depth_fragment, error);
    if (!depth_program_) return false;
    glow_program_ = gl::compile_program("glow", shaders::glow_vertex, shaders::glow_fragment, error);
    if (!glow_program_) return false;
    at_.depth_view_proj = gl::uniform(depth_program_, "u_view_proj");
    at_.glow_view_proj = gl::uniform(glow_program_, "u_view_proj");
    at_.glow_eye = gl::uniform(glow_program_, "u_eye");
    at_.glow_fog = gl::uniform(glow_program_, "u_fog");

    instances_ = gl::make_buffer();
    // Must not be zero, since send grows the buffer by doubling this number.
    capacity_ = 256;
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(DrawInstance)), nullptr, GL_STREAM_DRAW);
    for (std::size_t k = 0; k < meshes_.size(); ++k) {
        const MeshData data = make_shape_mesh(kind_sources[k].shape, kind_sources[k].coarse);
        KindMesh& m = meshes_[k];
        m.vertices = gl::make_buffer();
        m.indices = gl::make_buffer();
        m.index_count = static_cast<GLsizei>(data.indices.size());
        m.vertex_array = gl::make_vertex_array();
        // The vertex array has to be bound before the attribute calls and the index buffer bind
        // below, because it is what records them.
        state_.bind_vertex_array(m.vertex_array.id());
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices.id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, normal)));
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(a, 1);
        }
        point_instances(instances_.id(), 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices.id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
    }
    // Unbound so that a later index buffer bind cannot replace the one recorded in the last mesh's
    // vertex array.
    state_.bind_vertex_array(0);

    // The shadow map: depth compared in the lookup, filtered (four samples per tap), and lit
    // outside its square.
    shadow_framebuffer_ = gl::make_framebuffer();
    shadow_map_ = gl::make_texture();
    glBindTexture(GL_TEXTURE_2D, shadow_map_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_map_size, shadow_map_size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // A border depth of 1 passes the less-or-equal comparison for every reference up to 1, which
    // is what makes lookups outside the map count as lit.
    const float far_depth[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far_depth);
    // The fragment shader reads the map through a sampler2DShadow, which needs comparison mode
    // switched on in the texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_.id(), 0);
    // There is no colour attachment, so colour drawing and reading are turned off for this
    // framebuffer.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    // Asked while the shadow framebuffer is still bound, since the check applies to the bound one.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "render: the driver cannot draw into a depth texture for the shadow map";
        return false;
    }
    // Meshes are wound counter-clockwise on the raw coordinates; the view's mirror (the engine's
    // forward is +z, GL's is -z) turns them clockwise on screen.
    glFrontFace(GL_CW);
    return canvas_->init(error);
}

std::size_t Renderer::variant_of(int lights, int reach_tested, bool spot, bool shadow_light) {
    // Numbers the variants like digits, with reach_tested the lowest. If light_variants were 5,
    // two lights with one tested, cones and no shadow light would give ((0 * 2 + 1) * 5 + 2) * 5 +
    // 1 = 36, out of 100 slots. Both counts must stay below light_variants or two variants would
    // share a slot.
    return static_cast<std::size_t>(((shadow_light * 2 + spot) * light_variants + lights) * light_variants + reach_tested);
}

bool Renderer::make_mesh_program(MeshProgram& p, int lights, int reach_tested, bool spot, bool shadow_light,
                                 std::string& error) {
    // The variant's defines go after the #version line of each stage.
    const std::string defines = "#define LIGHTS " + std::to_string(lights) + "\n#define REACH_TESTED " +
                                std::to_string(reach_tested) + "\n#define SPOTS " + (spot ? "1" : "0") +
                                "\n#define SHADOW_LIGHT " + (shadow_light ? "1" : "0") + "\n";
    std::string vertex = shaders::mesh_vertex, fragment = shaders::mesh_fragment;
    // GLSL wants #version ahead of everything but comments and blank space, so the defines go in
    // after the first newline. This relies on each source starting with its #version line.
    vertex.insert(vertex.find('\n') + 1, defines);
    fragment.insert(fragment.find('\n') + 1, defines);
    const std::string name = "mesh with " + std::to_string(lights) + " lights (" + std::to_string(reach_tested) +
                             " in their reach, " + (spot ? "cones" : "no cones") + ")" +
                             (shadow_light ? " and the shadow light" : "");
    p.program = gl::compile_program(name.c_str(), vertex.c_str(), fragment.c_str(), error);
    if (!p.program) return false;
    p.view_proj = gl::uniform(p.program, "u_view_proj");
    p.eye = gl::uniform(p.program, "u_eye");
    p.fog = gl::uniform(p.program, "u_fog");
    p.ambient = gl::uniform(p.program, "u_ambient");
    p.lights = gl::uniform(p.program, "u_lights");
    // The shadow uniforms exist only in variants built with SHADOW_LIGHT; use_mesh_program sets
    // them only for those.
    p.shadow = gl::uniform(p.program, "u_shadow");
    p.shadow_matrix = gl::uniform(p.program, "u_shadow_matrix");
    p.shadow_map = gl::uniform(p.program, "u_shadow_map");
    return true;
}

void Renderer::render_frame(const Engine& engine, GLuint framebuffer, int width, int height) {
    stats_ = {};
    state_.changes = 0;
    // Uniform values stay in a program from frame to frame, so clearing these flags is what makes
    // each program receive the new camera, fog and shadow values.
    frame_uniforms_set_ = {};
    const Scene* scene = engine.scene();
    const RenderList* list = scene ? scene->find_module<RenderList>() : nullptr;
    // The lower bound on height avoids dividing by zero for a target with no rows.
    if (list)
        frame_.build(*scene, *list, static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    else
        frame_.clear();
    send();
    width_ = width;
    height_ = height;
    // Needs this frame's build and is read by draw_lit_run, so it is set before the passes.
    shadow_box_ = pixels_of(frame_.shadow.screen, width, height);
    if (frame_.view.has_camera) shadow_pass();

    // Bound only after the shadow pass, which leaves its own framebuffer and viewport in place.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // glClear obeys the depth mask, and the see-through pass of the previous frame left depth
    // writes off; without this the old depths would remain.
    state_.depth_write(true);
    const Vec3& fog = frame_.fog_color;
    // The clear does not go through a shader, so the fog colour is encoded here to match the
    // distant, fully fogged surfaces.
    glClearColor(srgb_channel(fog.x), srgb_channel(fog.y), srgb_channel(fog.z), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame_.view.has_camera) {
        opaque_pass();
        emissive_and_transparent_pass();
    }
    canvas_pass(engine, framebuffer, width, height);
    stats_.state_changes = state_.changes;
    stats_.lights = frame_.light_count + (frame_.shadow.on ? 1 : 0);
}

void Renderer::send() {
    const std::size_t count = frame_.instances.size();
    if (count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
    if (count > capacity_) {
        // Grows rarely: to the next power of two over what this frame needs.
        while (capacity_ < count) capacity_ *= 2;
        // New storage under the same buffer name, so the vertex arrays still refer to it. From
        // 256, a frame of 300 instances grows it to 512. The old contents are lost, which is fine
        // as the whole frame is uploaded next.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(DrawInstance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(DrawInstance)), frame_.instances.data());
}

// Passing null for the program skips the lights, as the depth and glow passes do. The program to
// draw with must already be in use, since glUniform4fv writes to the current one.
void Renderer::draw_run(const FrameBuilder::Run& run, const MeshProgram* program) {
    const KindMesh& m = meshes_[static_cast<std::size_t>(run.kind)];
    if (program && run.light_count > 0) {
        std::array<Vec4, 6 * FrameBuilder::lights_per_instance> lights{};
        for (int i = 0; i < run.light_count; ++i)
            pack_light(frame_.lights[run.lights[static_cast<std::size_t>(i)]], &lights[static_cast<std::size_t>(6 * i)]);
        glUniform4fv(program->lights, 6 * run.light_count, glm::value_ptr(lights[0]));
    }
    state_.bind_vertex_array(m.vertex_array.id());
    // Changes the vertex array just bound, so it must follow the bind and be repeated for each
    // run: runs of one kind share the array but start at different instances.
    point_instances(instances_.id(), static_cast<std::size_t>(run.first));
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, run.count);
    ++stats_.draw_calls;
    // 36 indices and 10 instances add 120 triangles. A run that draw_lit_run splits is counted
    // again for every piece.
    stats_.triangles += m.index_count / 3 * run.count;
}

void Renderer::shadow_pass() {
    if (!frame_.shadow.on) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer_.id());
    glViewport(0, 0, shadow_map_size, shadow_map_size);
    state_.depth_test(true);
    // Depth writes must be on before the clear below, or the map would keep its old depths.
    state_.depth_write(true);
    state_.depth_offset(true);
    state_.blend(gl::State::Blend::none);
    state_.cull(gl::State::Cull::back);
    glClear(GL_DEPTH_BUFFER_BIT);
    state_.use(depth_program_);
    glUniformMatrix4fv(at_.depth_view_proj, 1, GL_FALSE, glm::value_ptr(frame_.shadow.view_proj));
    // Casters are taken from the opaque runs alone, so glowing and blended things throw no shadow.
    for (const FrameBuilder::Run& run : frame_.opaque)
        if (run.shadow_light) draw_run(run, nullptr);
    // The offset belongs to the shadow map only; left on, it would shift the depths of the main
    // passes.
    state_.depth_offset(false);
}

void Renderer::set_view_uniforms(GLint view_proj, GLint eye, GLint fog) const {
    glUniformMatrix4fv(view_proj, 1, GL_FALSE, glm::value_ptr(frame_.view.view_proj));
    glUniform3fv(eye, 1, glm::value_ptr(frame_.view.eye));
    glUniform4f(fog, frame_.fog_color.x, frame_.fog_color.y, frame_.fog_color.z, frame_.fog_density);
}

const Renderer::MeshProgram& Renderer::use_mesh_program(const FrameBuilder::Run& run, bool shadow_light) {
    const std::size_t variant = variant_of(run.light_count, run.reach_tested, run.spot, shadow_light);
    const MeshProgram& p = mesh_programs_[variant];
    state_.use(p.program);
    // A program already given its frame values only needs to be made current; the lights of the
    // run are sent by draw_run each time.
    if (frame_uniforms_set_[variant]) return p;
    frame_uniforms_set_[variant] = true;
    set_view_uniforms(p.view_proj, p.eye, p.fog);
    glUniform3fv(p.ambient, 1, glm::value_ptr(frame_.ambient));
    if (!shadow_light) return p;
    const ShadowView& s = frame_.shadow;
    std::array<Vec4, 6> light{};
    pack_light(s.light, light.data());
    // pack_light fills six vectors, but the shadow light has no reach box test in the shader, so
    // only the first four are sent.
    glUniform4fv(p.shadow, 4, glm::value_ptr(light[0]));
    // From clip space to the map's [0, 1] square and depth.
    glm::mat4 to_map(0.5f);
    // Completes the scale by 0.5 with a shift by 0.5 and restores w to 1. After the shader's
    // divide by w, -1 becomes 0, 0.2 becomes 0.6 and 1 stays 1.
    to_map[3] = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    const glm::mat4 shadow_matrix = to_map * s.view_proj;
    glUniformMatrix4fv(p.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    glActiveTexture(GL_TEXTURE0);
    // Bound once per variant and frame, so nothing drawn between mesh runs may put another texture
    // on unit 0; the glow pass in between uses none.
    glBindTexture(GL_TEXTURE_2D, shadow_map_.id());
    glUniform1i(p.shadow_map, 0);
    return p;
}

void Renderer::draw_lit_run(const FrameBuilder::Run& run) {
    if (!run.shadow_light) {
        draw_run(run, &use_mesh_program(run, false));
        return;
    }
    // The run's own part of the picture (nothing of it shows outside), and of that the part
    // the light can reach.
    const PixelBox seen = pixels_of(run.screen, width_, height_);
    if (seen.empty()) return;
    // The overlap of both boxes; when they do not meet, its end falls at or before its start and
    // empty() reports it.
    const PixelBox lit{std::max(seen.x0, shadow_box_.x0), std::max(seen.y0, shadow_box_.y0),
                       std::min(seen.x1, shadow_box_.x1), std::min(seen.y1, shadow_box_.y1)};
    // Two cases need one draw without a scissor: no overlap, drawn without the shadow light, and
    // an overlap that fills the run's whole box, drawn with it.
    if (lit.empty() || (lit.x0 == seen.x0 && lit.y0 == seen.y0 && lit.x1 == seen.x1 && lit.y1 == seen.y1)) {
        draw_run(run, &use_mesh_program(run, !lit.empty()));
        return;
    }
    state_.scissor(lit.x0, lit.y0, lit.x1 - lit.x0, lit.y1 - lit.y0);
    draw_run(run, &use_mesh_program(run, true));
    // Around it: the rows below and above, then the columns left and right beside it.
    const std::array<PixelBox, 4> around = {{{seen.x0, seen.y0, seen.x1, lit.y0},
                                             {seen.x0, lit.y1, seen.x1, seen.y1},
                                             {seen.x0, lit.y0, lit.x0, lit.y1},
                                             {lit.x1, lit.y0, seen.x1, lit.y1}}};
    // For seen (0, 0) to (100, 80) and lit (20, 10) to (60, 50), the strips cover 1000, 3000, 800
    // and 1600 pixels, which with the 1600 lit ones make the full 8000. No pixel falls in two
    // pieces, which matters for blended runs, where an overlap would be blended twice.
    for (const PixelBox& b : around) {
        // A strip is empty wherever the lit box touches that edge of the run's box.
        if (b.empty()) continue;
        state_.scissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        draw_run(run, &use_mesh_program(run, false));
    }
    // A scissor left on would also clip later runs and the next frame's glClear.
    state_.scissor_off();
}

void Renderer::opaque_pass() {
    state_.depth_test(true);
    state_.depth_write(true);
    state_.blend(gl::State::Blend::none);
    state_.cull(gl::State::Cull::back);
    for (const FrameBuilder::Run& run : frame_.opaque) {
        draw_lit_run(run);
        // Counted here rather than in draw_run, so that shadow draws and split runs do not count
        // an instance twice. Runs that turn out to lie off screen are still included.
        stats_.instances += run.count;
    }
}

void Renderer::emissive_and_transparent_pass() {
    state_.depth_test(true);
    // See-through surfaces are tested against the opaque depths but leave none, so they cannot
    // hide one another.
    state_.depth_write(false);
    if (!frame_.glow.empty()) {
        // The far faces of each volume, so that an eye inside one still sees it.
        state_.blend(gl::State::Blend::additive);
        state_.cull(gl::State::Cull::front);
        state_.use(glow_program_);
        // No per-frame flag is needed here, as the glow program is used once a frame.
        set_view_uniforms(at_.glow_view_proj, at_.glow_eye, at_.glow_fog);
        for (const FrameBuilder::Run& run : frame_.glow) {
            draw_run(run, nullptr);
            stats_.instances += run.count;
        }
    }
    if (frame_.blended.empty()) return;
    state_.blend(gl::State::Blend::alpha);
    // Both sides are drawn, and the fragment shader flips the normal on back faces so that they
    // are lit too.
    state_.cull(gl::State::Cull::none);
    // Runs are drawn in list order, since alpha blending depends on it; grouping them by program
    // here would change the picture.
    for (const FrameBuilder::Run& run : frame_.blended) {
        draw_lit_run(run);
        stats_.instances += run.count;
    }
}

void Renderer::canvas_pass(const Engine& engine, GLuint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // Runs without a camera or a scene too, so the scene pointer handed over can be null. It
    // shares state_, so its state changes enter the same count, which render_frame reads
    // afterwards.
    CanvasStats drawn = canvas_->draw(engine.scene(), engine.ui, engine.overlay, width, height, state_);
    stats_.draw_calls += drawn.draw_calls;
    stats_.triangles += drawn.triangles;
}

}  // namespace engine
