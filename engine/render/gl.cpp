/*
 * Makes GL objects wrapped in owning handles, builds shader programs, and sends state changes
 * through a cache. compile_program runs compile_stage for each shader, links the two, and reports
 * a failure as an empty Program plus text in error. The State setters share one pattern: sync()
 * first brings the context in line with the cached fields, then a request that matches the cache
 * returns early, and a real change is sent and counted in changes.
 */
#include "engine/render/gl.h"

#include <sstream>
#include <vector>

namespace engine::gl {

namespace detail {
// Handle calls its delete function with a single name, while most glDelete calls take a count and
// an array, hence these wrappers.
void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void delete_renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
void delete_program(GLuint id) { glDeleteProgram(id); }
}  // namespace detail

// glGenBuffers only reserves a name; the buffer itself comes into being when the name is first
// bound. The returned handle owns the name and deletes it.
Buffer make_buffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}

VertexArray make_vertex_array() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}

Texture make_texture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}

Framebuffer make_framebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}

Renderbuffer make_renderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}

namespace {

// The source with each line numbered, so that "0:12(3): error" points at something.
std::string numbered(const char* source) {
    std::ostringstream out;
    std::istringstream in(source);
    std::string line;
    // Blank lines are counted too, so the numbers stay in step with the source: "a", "", "b" come
    // out as 1, 2 and 3.
    for (int n = 1; std::getline(in, line); ++n) out << n << ": " << line << "\n";
    return out.str();
}

// Returns a shader the caller must delete, or 0 with error filled in; on success error is left as
// it was.
GLuint compile_stage(GLenum stage, const char* name, const char* source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so log.data() is a terminated string even when the log is empty
    // and its length comes back as 0.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    glDeleteShader(shader);
    error = std::string("render: the ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of \"" +
            name + "\" does not compile:\n" + log.data() + "\n" + numbered(source);
    return 0;
}

}  // namespace

Program compile_program(const char* name, const char* vertex_source, const char* fragment_source,
                        std::string& error) {
    GLuint vs = compile_stage(GL_VERTEX_SHADER, name, vertex_source, error);
    if (!vs) return {};
    GLuint fs = compile_stage(GL_FRAGMENT_SHADER, name, fragment_source, error);
    if (!fs) {
        // The vertex shader has already compiled and no program holds it yet, so it has to be
        // freed here.
        glDeleteShader(vs);
        return {};
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program does, so this one
    // place covers both a good and a failed link.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(program);
        error = std::string("render: the program \"") + name + "\" does not link:\n" + log.data();
        return {};
    }
    return Program(program);
}

// GL answers -1 for a name that is not an active uniform, including one the linker dropped as
// unused; glUniform calls silently ignore that location.
GLint uniform(const Program& program, const char* name) { return glGetUniformLocation(program.id(), name); }

// Sends the whole cached state once, at first use and after invalidate(), without adding to
// changes. The scissor box is not cached, so only its switch is restored here.
void State::sync() {
    if (known_) return;
    known_ = true;
    depth_test_ ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthMask(depth_write_ ? GL_TRUE : GL_FALSE);
    if (blend_ == Blend::none) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        if (blend_ == Blend::alpha)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    cull_ == Cull::none ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
    glCullFace(cull_ == Cull::front ? GL_FRONT : GL_BACK);
    glUseProgram(program_);
    glBindVertexArray(vertex_array_);
    depth_offset_ ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
    // The offset amounts are set only here; depth_offset() just flips the switch and relies on
    // them.
    glPolygonOffset(2.0f, 4.0f);
    scissor_ ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
}

void State::depth_test(bool on) {
    // Must come before the comparison: after invalidate() the cached value may equal the request
    // while the context holds something else.
    sync();
    if (depth_test_ == on) return;
    depth_test_ = on;
    on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    ++changes;
}

void State::depth_write(bool on) {
    sync();
    if (depth_write_ == on) return;
    depth_write_ = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    ++changes;
}

void State::blend(Blend mode) {
    sync();
    if (blend_ == mode) return;
    if (mode == Blend::none) {
        glDisable(GL_BLEND);
    } else {
        // blend_ still holds the old mode here, which tells whether blending needs switching on;
        // it is updated only at the end.
        if (blend_ == Blend::none) glEnable(GL_BLEND);
        if (mode == Blend::alpha)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    blend_ = mode;
    ++changes;
}

void State::cull(Cull mode) {
    sync();
    if (cull_ == mode) return;
    if (mode == Cull::none) {
        glDisable(GL_CULL_FACE);
    } else {
        if (cull_ == Cull::none) glEnable(GL_CULL_FACE);
        glCullFace(mode == Cull::front ? GL_FRONT : GL_BACK);
    }
    cull_ = mode;
    ++changes;
}

void State::use(const Program& program) {
    sync();
    if (program_ == program.id()) return;
    program_ = program.id();
    glUseProgram(program_);
    ++changes;
}

void State::bind_vertex_array(GLuint id) {
    sync();
    if (vertex_array_ == id) return;
    vertex_array_ = id;
    glBindVertexArray(id);
    ++changes;
}

void State::depth_offset(bool on) {
    sync();
    if (depth_offset_ == on) return;
    depth_offset_ = on;
    on ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
    ++changes;
}

void State::scissor(int x, int y, int width, int height) {
    sync();
    if (!scissor_) glEnable(GL_SCISSOR_TEST);
    scissor_ = true;
    glScissor(x, y, width, height);
    // The box is sent and counted on every call, even when it repeats the last one.
    ++changes;
}

void State::scissor_off() {
    sync();
    if (!scissor_) return;
    scissor_ = false;
    glDisable(GL_SCISSOR_TEST);
    ++changes;
}

}  // namespace engine::gl
