#include "engine/render/canvas_renderer.h"

namespace engine {

bool CanvasRenderer::init(std::string&) { return true; }

CanvasStats CanvasRenderer::draw(const Scene*, const Overlay&, int, int, gl::State&) { return {}; }

}  // namespace engine
