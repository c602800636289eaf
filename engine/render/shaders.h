#pragma once
// The renderer's shaders, one embedded string each (GLSL 3.30 core).

namespace engine::shaders {

extern const char* const mesh_vertex;
extern const char* const mesh_fragment;
extern const char* const fullscreen_vertex;
extern const char* const resolve_fragment;

}  // namespace engine::shaders
