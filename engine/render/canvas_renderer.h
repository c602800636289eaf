#pragma once
// Draws the user interface of a screen (its canvases: images, texts, widgets) and the
// program's overlays over the 3D frame, in sRGB, at the window's size.

#include <string>

#include "engine/render/gl.h"

namespace engine {

class Scene;
struct Overlay;

struct CanvasStats {
    int draw_calls = 0;
    int triangles = 0;
};

class CanvasRenderer {
public:
    // Builds what the canvas needs (shaders, fonts); false with `error` when it cannot.
    bool init(std::string& error);
    // Draws `scene`'s canvases (none when null) and `overlay` into the bound framebuffer.
    CanvasStats draw(const Scene* scene, const Overlay& overlay, int width, int height, gl::State& state);
};

}  // namespace engine
