#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/canvas_renderer.h"
#include "engine/render/render_list.h"
#include "engine/render/shaders.h"
#include "engine/render/shape_meshes.h"

namespace engine {

namespace {

constexpr std::array<MeshRenderer::Shape, 5> all_shapes = {MeshRenderer::Shape::box, MeshRenderer::Shape::sphere,
                                                           MeshRenderer::Shape::capsule, MeshRenderer::Shape::cylinder,
                                                           MeshRenderer::Shape::quad};

Vec3 srgb_to_linear(Vec3 c) {
    auto one = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return {one(c.x), one(c.y), one(c.z)};
}

// The world matrix of an object: translation, rotation and scale through its parents.
glm::mat4 world_matrix(const Object& o) {
    glm::mat4 m = glm::mat4_cast(o.rotation());
    const Vec3 s = o.lossy_scale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(o.position(), 1.0f);
    return m;
}

}  // namespace

Renderer::Renderer() : canvas_(std::make_unique<CanvasRenderer>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) {
    mesh_program_ = gl::compile_program("mesh", shaders::mesh_vertex, shaders::mesh_fragment, error);
    if (!mesh_program_) return false;
    resolve_program_ = gl::compile_program("resolve", shaders::fullscreen_vertex, shaders::resolve_fragment, error);
    if (!resolve_program_) return false;

    at_.view_proj = gl::uniform(mesh_program_, "u_view_proj");
    at_.ambient = gl::uniform(mesh_program_, "u_ambient");
    at_.eye = gl::uniform(mesh_program_, "u_eye");
    at_.light_count = gl::uniform(mesh_program_, "u_light_count");
    at_.light_position_range = gl::uniform(mesh_program_, "u_light_position_range");
    at_.light_color_type = gl::uniform(mesh_program_, "u_light_color_type");
    at_.light_direction_cos = gl::uniform(mesh_program_, "u_light_direction_cos");
    at_.light_cone = gl::uniform(mesh_program_, "u_light_cone");
    at_.resolve_source = gl::uniform(resolve_program_, "u_source");

    for (std::size_t i = 0; i < all_shapes.size(); ++i) {
        const MeshData mesh = make_shape_mesh(all_shapes[i]);
        ShapeBatch& b = batches_[i];
        b.vertex_array = gl::make_vertex_array();
        b.vertices = gl::make_buffer();
        b.indices = gl::make_buffer();
        b.instances = gl::make_buffer();
        b.index_count = static_cast<GLsizei>(mesh.indices.size());
        state_.bind_vertex_array(b.vertex_array.id());
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices.id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices.id());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        // Per instance: the world matrix in four columns, the colour and the emission.
        glBindBuffer(GL_ARRAY_BUFFER, b.instances.id());
        b.capacity = 64;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(3 + c);
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, model) + c * sizeof(Vec4)));
            glVertexAttribDivisor(3 + c, 1);
        }
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, color)));
        glVertexAttribDivisor(7, 1);
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, emission)));
        glVertexAttribDivisor(8, 1);
        b.opaque.reserve(256);
        b.transparent.reserve(16);
    }
    state_.bind_vertex_array(0);
    empty_vertex_array_ = gl::make_vertex_array();
    colour_framebuffer_ = gl::make_framebuffer();
    colour_texture_ = gl::make_texture();
    depth_buffer_ = gl::make_renderbuffer();
    // Meshes are wound counter-clockwise on the raw coordinates; the view's mirror (the engine's
    // forward is +z, GL's is -z) turns them clockwise on screen.
    glFrontFace(GL_CW);
    return canvas_->init(error);
}

void Renderer::ensure_colour_buffer(int width, int height) {
    if (width == colour_width_ && height == colour_height_) return;
    colour_width_ = width;
    colour_height_ = height;
    glBindTexture(GL_TEXTURE_2D, colour_texture_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_buffer_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, colour_framebuffer_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_texture_.id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_buffer_.id());
}

void Renderer::render_frame(const Engine& engine, GLuint framebuffer, int width, int height) {
    stats_ = {};
    state_.changes = 0;
    view_.has_camera = false;
    const Scene* scene = engine.scene();
    const RenderList* list = scene ? scene->find_module<RenderList>() : nullptr;
    if (list) collect(*scene, *list, static_cast<float>(width) / static_cast<float>(std::max(height, 1)));

    ensure_colour_buffer(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, colour_framebuffer_.id());
    glViewport(0, 0, width, height);
    state_.depth_write(true);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (view_.has_camera) {
        shadow_pass();
        opaque_pass();
        emissive_and_transparent_pass();
    }
    resolve_pass(framebuffer, width, height);
    canvas_pass(engine, framebuffer, width, height);
    stats_.state_changes = state_.changes;
}

void Renderer::collect(const Scene& scene, const RenderList& list, float aspect) {
    for (ShapeBatch& b : batches_) {
        b.opaque.clear();
        b.transparent.clear();
    }
    lights_.count = 0;
    const Camera* camera = list.main_camera();
    if (!camera) return;
    const Object& eye = camera->object();
    view_.eye = eye.position();
    view_.forward = eye.forward();
    // The engine's camera looks along +z with y up; GL's looks along -z: mirror z.
    glm::mat4 camera_world = glm::mat4_cast(eye.rotation());
    camera_world[3] = Vec4(view_.eye, 1.0f);
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_world);
    const glm::mat4 projection =
        glm::perspective(glm::radians(camera->fov_degrees), aspect, camera->near_clip, camera->far_clip);
    view_.view_proj = projection * view;
    view_.has_camera = true;
    ambient_ = srgb_to_linear(scene.settings.ambient);

    for (MeshRenderer* m : list.meshes) {
        if (!m->is_active_and_enabled()) continue;
        ShapeBatch& b = batches_[static_cast<std::size_t>(m->shape)];
        (m->color.a < 1.0f ? b.transparent : b.opaque)
            .push_back({world_matrix(m->object()), m->color, Vec4(m->emission, 0.0f)});
    }

    for (Light* l : list.lights) {
        if (!l->is_active_and_enabled() || lights_.count == max_lights) continue;
        const Object& o = l->object();
        const auto i = static_cast<std::size_t>(lights_.count++);
        const float half = glm::radians(std::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f);
        lights_.position_range[i] = Vec4(o.position(), std::max(l->range, 0.01f));
        lights_.color_type[i] = Vec4(srgb_to_linear(l->color) * l->intensity, l->type == Light::Type::spot ? 1.0f : 0.0f);
        lights_.direction_cos[i] = Vec4(o.forward(), std::cos(half));
        lights_.cone[i] = Vec4(std::cos(half * 0.8f), 0.0f, 0.0f, 0.0f);
    }
}

void Renderer::shadow_pass() {}

void Renderer::set_lights() {
    glUniformMatrix4fv(at_.view_proj, 1, GL_FALSE, glm::value_ptr(view_.view_proj));
    glUniform3fv(at_.ambient, 1, glm::value_ptr(ambient_));
    glUniform3fv(at_.eye, 1, glm::value_ptr(view_.eye));
    glUniform1i(at_.light_count, lights_.count);
    if (lights_.count == 0) return;
    glUniform4fv(at_.light_position_range, lights_.count, glm::value_ptr(lights_.position_range[0]));
    glUniform4fv(at_.light_color_type, lights_.count, glm::value_ptr(lights_.color_type[0]));
    glUniform4fv(at_.light_direction_cos, lights_.count, glm::value_ptr(lights_.direction_cos[0]));
    glUniform4fv(at_.light_cone, lights_.count, glm::value_ptr(lights_.cone[0]));
}

void Renderer::draw_batch(ShapeBatch& b, const std::vector<Instance>& instances) {
    if (instances.empty()) return;
    state_.bind_vertex_array(b.vertex_array.id());
    glBindBuffer(GL_ARRAY_BUFFER, b.instances.id());
    if (instances.size() > b.capacity) {
        // Grows rarely: to the next power of two over what this frame needs.
        while (b.capacity < instances.size()) b.capacity *= 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                    instances.data());
    glDrawElementsInstanced(GL_TRIANGLES, b.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++stats_.draw_calls;
    stats_.triangles += b.index_count / 3 * static_cast<int>(instances.size());
}

void Renderer::opaque_pass() {
    state_.depth_test(true);
    state_.depth_write(true);
    state_.blend(gl::State::Blend::none);
    state_.cull(gl::State::Cull::back);
    state_.use(mesh_program_);
    set_lights();
    for (ShapeBatch& b : batches_) draw_batch(b, b.opaque);
}

void Renderer::emissive_and_transparent_pass() {
    state_.depth_test(true);
    state_.depth_write(false);
    state_.blend(gl::State::Blend::alpha);
    state_.cull(gl::State::Cull::none);
    state_.use(mesh_program_);
    for (ShapeBatch& b : batches_) draw_batch(b, b.transparent);
}

void Renderer::resolve_pass(GLuint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    state_.depth_test(false);
    state_.depth_write(false);
    state_.blend(gl::State::Blend::none);
    state_.cull(gl::State::Cull::none);
    state_.use(resolve_program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_texture_.id());
    glUniform1i(at_.resolve_source, 0);
    state_.bind_vertex_array(empty_vertex_array_.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    ++stats_.triangles;
}

void Renderer::canvas_pass(const Engine& engine, GLuint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    CanvasStats drawn = canvas_->draw(engine.scene(), engine.overlay, width, height, state_);
    stats_.draw_calls += drawn.draw_calls;
    stats_.triangles += drawn.triangles;
}

}  // namespace engine
