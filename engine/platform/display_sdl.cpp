// The display over SDL2 and OpenGL 3.3 core (through libepoxy).

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/display.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/ui/pause_layer.h"

namespace engine {

namespace {

// A variable set to nothing counts as not set: with an empty DISPLAY in the environment this is
// false, just as when the name is missing.
bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's video subsystem, counted, so that several displays in a row (tests) each get it.
struct VideoSubsystem {
    // Remembers whether the count was taken, so that the destructor gives back no more than the
    // constructor took; SdlDisplay::open reads it to report the failure.
    bool ok = false;
    VideoSubsystem() { ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~VideoSubsystem() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

class SdlDisplay final : public Display {
public:
    // The renderer goes while the context its GL objects live in still exists, then the context,
    // then the window. The null checks cover an open that stopped halfway; video_ is a member, so
    // it goes after this body and SDL's video outlives them all.
    ~SdlDisplay() override {
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
    }

    // Each step needs the ones before it. On failure whatever was already made stays in its
    // member, for the destructor to free when Display::open drops the object.
    bool open(const DisplayOptions& o, std::string& why) {
        if (!video_.ok) {
            why = std::string("no display: ") + SDL_GetError();
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL falls back to a driver that shows nothing when there is no desktop; a window
        // nobody can see is no window, unless the caller asked for that driver by name.
        if (o.visible && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
            !has_env("SDL_VIDEODRIVER")) {
            why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
            return false;
        }
        // SDL reads these when it makes the window and the context, so they must be set before
        // both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);      // the renderer draws straight into the window
        // High DPI lets the drawable hold more pixels than the window has units, which is why
        // sync_size keeps the two sizes apart.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        flags |= o.visible ? SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
        if (o.visible && o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   flags);
        if (!window_) {
            why = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        // epoxy gives ten times the major version plus the minor: 3.3 is 33, and a driver at 31 is
        // reported as "3.1". It asks the current context, so this must follow the context's
        // creation.
        if (epoxy_gl_version() < 33) {
            why = "no OpenGL 3.3 core context: the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                  std::to_string(epoxy_gl_version() % 10);
            return false;
        }
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        visible_ = o.visible;
        renderer_ = std::make_unique<Renderer>();
        if (!renderer_->init(why)) return false;
        // Without this the drawable would stay at 1x1 until the first resize event.
        sync_size();
        return true;
    }

    // The order matters: the cursor lock is settled first, so that a focus loss among the events
    // can still undo it, and the canvas size is read last, so that a resize in this poll already
    // counts for the next frame.
    DisplayEvents poll(Engine& engine) override {
        DisplayEvents events;
        // The cursor lock the last frame asked for; never while paused, so the desktop has it.
        input_.lock_cursor(engine.input.locked_cursor_wanted() && !pause_.is_paused() && visible_);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                events.quit = true;
            } else if (e.type == SDL_WINDOWEVENT) {
                const auto w = e.window.event;
                if (w == SDL_WINDOWEVENT_SIZE_CHANGED) sync_size();
                if ((w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED) && !pause_.is_paused()) {
                    // A key let go while another window has the focus may not be reported here, so
                    // held input is released before the pause.
                    engine.input.push_release_all();
                    pause_.pause(engine.overlay);
                    input_.lock_cursor(false);
                }
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                // Only the first press toggles: a held F11 sends repeats, which would flip the
                // window back and forth. Those go to the input branch below instead.
                toggle_fullscreen();
            } else {
                input_.handle(e, engine.input, pause_, engine.overlay);
            }
        }
        engine.ui.canvas_size = input_.canvas_size();
        return events;
    }

    PauseLayer& pause() override { return pause_; }

    void draw(const Engine& engine) override {
        renderer_->render_frame(engine, 0, drawable_width_, drawable_height_);
        ++frames_;
    }

    void present() override { SDL_GL_SwapWindow(window_); }

    bool screenshot(const Engine& engine, int width, int height, const std::string& png_path,
                    std::string& error) override {
        std::vector<std::uint8_t> pixels;
        if (!capture(engine, width, height, pixels, error)) return false;
        if (!write_png(png_path, width, height, pixels)) {
            error = "screenshot: cannot write \"" + png_path + "\"";
            return false;
        }
        return true;
    }

    bool capture(const Engine& engine, int width, int height, std::vector<std::uint8_t>& rgba,
                 std::string& error) override {
        // A framebuffer of the picture's size with its depth, made for this picture only.
        gl::Framebuffer framebuffer = gl::make_framebuffer();
        gl::Texture texture = gl::make_texture();
        gl::Renderbuffer depth = gl::make_renderbuffer();
        glBindTexture(GL_TEXTURE_2D, texture.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, depth.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.id());
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "screenshot: cannot make a frame of " + std::to_string(width) + "x" + std::to_string(height);
            return false;
        }
        renderer_->render_frame(engine, framebuffer.id(), width, height);
        // Pictures count as frames too, so the total in stats() is window draws and captures
        // together.
        ++frames_;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        // Bound again, so that the read takes the picture whatever framebuffer render_frame left
        // bound.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL's rows run from the bottom up; a picture's from the top down.
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        rgba.resize(pixels.size());
        // With a height of 3, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from
        // row 0.
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgba[static_cast<std::size_t>(y) * row], &pixels[static_cast<std::size_t>(height - 1 - y) * row],
                        row);
        return true;
    }

    void finish() override { glFinish(); }

    std::string description() const override {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
    }

    // The next poll hands this to input_.handle like a real finger's event. SDL_PushEvent copies
    // the event, so the local may go at once; the fixed touchId puts the fingers sent here on one
    // device, told apart by `finger`.
    void send_touch(Touch kind, int finger, float x, float y) override {
        SDL_Event e{};
        e.type = kind == Touch::down ? SDL_FINGERDOWN : kind == Touch::up ? SDL_FINGERUP : SDL_FINGERMOTION;
        e.tfinger.timestamp = SDL_GetTicks();
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1.0f;
        SDL_PushEvent(&e);
    }

    DisplayStats stats() const override {
        const RenderStats& r = renderer_->stats();
        return {frames_, r.draw_calls, r.triangles};
    }

    void toggle_fullscreen() override {
        // SDL's desktop fullscreen flag includes the plain fullscreen bit, so either kind counts
        // as full and the toggle leaves it.
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        sync_size();
    }

private:
    // Input is given window units, drawing uses pixels: at a scale of 2 a 1280x720 window may have
    // a 2560x1440 drawable. This must run after a change of size, or both go stale.
    void sync_size() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        input_.set_window_size(w, h);
        SDL_GL_GetDrawableSize(window_, &drawable_width_, &drawable_height_);
    }

    VideoSubsystem video_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    SdlInput input_;
    PauseLayer pause_;
    bool visible_ = true;
    int drawable_width_ = 1, drawable_height_ = 1;
    std::int64_t frames_ = 0;
};

}  // namespace

std::unique_ptr<Display> Display::open(const DisplayOptions& options, std::string& why) {
    if (options.width < 1 || options.height < 1 || options.width > max_display_side ||
        options.height > max_display_side) {
        why = "a window of " + std::to_string(options.width) + "x" + std::to_string(options.height) +
              " cannot be made";
        return nullptr;
    }
    // Without a desktop SDL would pick its offscreen driver by itself; a visible window needs
    // a desktop unless a driver was asked for by name (tests run the window loop offscreen).
    if (options.visible && !has_env("DISPLAY") && !has_env("WAYLAND_DISPLAY") && !has_env("SDL_VIDEODRIVER")) {
        why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    // Constructing it starts SDL's video through video_, so the cheap checks above come first and
    // leave SDL untouched when they refuse.
    auto display = std::make_unique<SdlDisplay>();
    if (!display->open(options, why)) return nullptr;
    return display;
}

}  // namespace engine
