#pragma once
// The display: a window with a GL context that shows the engine's current screen, and the
// source of the player's input. The program uses only this; SDL and GL stay behind it.
//
// A visible display needs a real desktop (X11 or Wayland): without one, open() refuses and says
// why, and the program runs headless instead. A hidden display (visible = false) draws frames
// that nobody sees, for screenshots; it works under SDL's offscreen driver with no desktop.
//
//   Display::open  ->  each frame: poll (input into the engine)  run_frame  draw  present
//                      or, for a picture of the current frame: screenshot

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class PauseLayer;

struct DisplayOptions {
    int width = 1280;                   // pixels of the window (or of the hidden frame)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool visible = true;
    std::string title = "nighthouse";
};

// What the program must act on after a poll.
struct DisplayEvents {
    bool quit = false;                  // the window was closed
};

struct DisplayStats {
    std::int64_t frames = 0;            // frames drawn
    int draw_calls = 0;                 // of the last frame
    int triangles = 0;
};

class Display {
public:
    // A display, or null with `why` in one line ("no display: ...", "no OpenGL 3.3 context: ...").
    static std::unique_ptr<Display> open(const DisplayOptions& options, std::string& why);
    virtual ~Display() = default;

    // Takes the window's pending events: the window's own (close, resize, F11 for fullscreen,
    // focus: losing it pauses) here, input into `engine.input` for the next frame; sets the
    // canvas size from the window's and locks the cursor when the last frame asked for it.
    virtual DisplayEvents poll(Engine& engine) = 0;
    // The program's pause (see engine/ui/pause_layer.h): the loop runs frames through it.
    virtual PauseLayer& pause() = 0;
    // Draws the engine's current frame into the window, then shows it.
    virtual void draw(const Engine& engine) = 0;
    virtual void present() = 0;
    // Draws the engine's current frame at width x height offscreen and writes it as a PNG;
    // false with `error` ("screenshot: cannot write \"FILE\"") when it cannot.
    virtual bool screenshot(const Engine& engine, int width, int height, const std::string& png_path,
                            std::string& error) = 0;
    // The same picture into `rgba` (rows top down, four bytes a pixel) instead of a file.
    virtual bool capture(const Engine& engine, int width, int height, std::vector<std::uint8_t>& rgba,
                         std::string& error) = 0;
    // Puts a touch into the window's own event queue, as the touch screen would: the next poll
    // takes it through the same path as a real finger. x and y are fractions of the window.
    enum class Touch { down, move, up };
    virtual void send_touch(Touch kind, int finger, float x, float y) = 0;
    // Waits until everything drawn so far is done (for measuring what a frame costs).
    virtual void finish() = 0;
    // What draws: the GL version and renderer, e.g. "4.5 (Core Profile) Mesa 22.3.6, llvmpipe ...".
    virtual std::string description() const = 0;

    virtual DisplayStats stats() const = 0;
    virtual void toggle_fullscreen() = 0;
};

// The largest window or picture side accepted.
constexpr int max_display_side = 16384;

}  // namespace engine
