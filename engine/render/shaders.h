#pragma once
// The renderer's shaders, one embedded string each (GLSL 3.30 core).

namespace engine::shaders {

extern const char* const mesh_vertex;
extern const char* const mesh_fragment;
extern const char* const depth_vertex;
extern const char* const depth_fragment;
extern const char* const glow_vertex;
extern const char* const glow_fragment;

}  // namespace engine::shaders
