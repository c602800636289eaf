#pragma once
// The GL layer under the renderers: handle types that own one GL object each and delete it
// once, a shader compiler that reports errors with line numbers, and a small cache of the GL
// state the passes change, so that no draw assumes what the previous one left.
//
// Every GL object is created at start-up or when a size changes, never per frame.

#include <epoxy/gl.h>

#include <string>
#include <utility>

namespace engine::gl {

// One GL object name with its delete function; movable, not copyable.
template <void (*Delete)(GLuint)>
class Handle {
public:
    Handle() = default;
    explicit Handle(GLuint id) : id_(id) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

namespace detail {
void delete_buffer(GLuint id);
void delete_vertex_array(GLuint id);
void delete_texture(GLuint id);
void delete_framebuffer(GLuint id);
void delete_renderbuffer(GLuint id);
void delete_program(GLuint id);
}  // namespace detail

using Buffer = Handle<detail::delete_buffer>;
using VertexArray = Handle<detail::delete_vertex_array>;
using Texture = Handle<detail::delete_texture>;
using Framebuffer = Handle<detail::delete_framebuffer>;
using Renderbuffer = Handle<detail::delete_renderbuffer>;
using Program = Handle<detail::delete_program>;

Buffer make_buffer();
VertexArray make_vertex_array();
Texture make_texture();
Framebuffer make_framebuffer();
Renderbuffer make_renderbuffer();

// Compiles and links a program from a vertex and a fragment shader. On failure the program is
// empty and `error` holds the compiler's log with the offending source lines numbered.
Program compile_program(const char* name, const char* vertex_source, const char* fragment_source,
                        std::string& error);

GLint uniform(const Program& program, const char* name);

// The GL state the passes set, cached so that a redundant change costs nothing. Every pass
// says what it needs; nothing else calls glEnable, glBlendFunc, glDepthMask or glUseProgram.
class State {
public:
    enum class Blend { none, alpha, additive };
    enum class Cull { none, back, front };

    void depth_test(bool on);
    void depth_write(bool on);
    void blend(Blend mode);
    void cull(Cull mode);
    void use(const Program& program);
    void bind_vertex_array(GLuint id);
    // Pushes depth away by the surface's slope, against a shadow map's self-shadowing.
    void depth_offset(bool on);
    // Draws (and clears) only inside the box of pixels from (x, y), counted from the bottom
    // left; scissor_off draws everywhere again.
    void scissor(int x, int y, int width, int height);
    void scissor_off();

    // Forgets what it knows, after something outside it changed the state (a new context).
    void invalidate() { known_ = false; }

    int changes = 0;                           // state changes sent this frame, for the stats

private:
    void sync();
    bool known_ = false;
    bool depth_test_ = false;
    bool depth_write_ = true;
    Blend blend_ = Blend::none;
    Cull cull_ = Cull::none;
    GLuint program_ = 0;
    GLuint vertex_array_ = 0;
    bool depth_offset_ = false;
    bool scissor_ = false;
};

}  // namespace engine::gl
