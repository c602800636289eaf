#include "engine/render/shaders.h"

namespace engine::shaders {

// Meshes, instanced: each instance brings its world matrix, colour (as authored, sRGB) and
// emission. The normal goes through the inverse transpose of the matrix, which for a rotation
// times a scale is the matrix with each column divided by its squared length.
const char* const mesh_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;

uniform mat4 u_view_proj;

out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec3 v_emission;

vec3 to_linear(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    mat3 m = mat3(model);
    vec3 squared = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    v_normal = m * (a_normal / max(squared, vec3(1e-12)));
    v_world = world.xyz;
    v_color = vec4(to_linear(i_color.rgb), i_color.a);
    v_emission = to_linear(i_emission.rgb);
    gl_Position = u_view_proj * world;
}
)";

// Lit in linear colour: the ambient sky colour, then each point or spot light with a falloff
// that reaches zero at its range, and the surface's own emission on top.
const char* const mesh_fragment = R"(#version 330 core
#define MAX_LIGHTS 16
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec3 v_emission;

uniform vec3 u_ambient;
uniform vec3 u_eye;
uniform int u_light_count;
uniform vec4 u_light_position_range[MAX_LIGHTS];   // xyz position, w range
uniform vec4 u_light_color_type[MAX_LIGHTS];       // rgb linear colour times intensity, w 1 for a spot
uniform vec4 u_light_direction_cos[MAX_LIGHTS];    // xyz forward, w cosine of the cone's half angle
uniform vec4 u_light_cone[MAX_LIGHTS];             // x cosine where the soft edge begins

out vec4 o_color;

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = u_ambient;
    for (int i = 0; i < u_light_count; ++i) {
        vec3 to_light = u_light_position_range[i].xyz - v_world;
        float range = u_light_position_range[i].w;
        float d = length(to_light);
        if (d >= range) continue;
        vec3 l = to_light / max(d, 1e-4);
        float x = d / range;
        float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
        float falloff = window * window / (1.0 + 25.0 * x * x);
        if (u_light_color_type[i].w > 0.5) {
            float c = dot(-l, u_light_direction_cos[i].xyz);
            falloff *= smoothstep(u_light_direction_cos[i].w, u_light_cone[i].x, c);
        }
        light += u_light_color_type[i].rgb * falloff * max(dot(n, l), 0.0);
    }
    o_color = vec4(v_color.rgb * light + v_emission, v_color.a);
}
)";

// A triangle that covers the screen, from the vertex index alone.
const char* const fullscreen_vertex = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Linear colour to sRGB for the screen.
const char* const resolve_fragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
out vec4 o_color;

vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

void main() {
    o_color = vec4(to_srgb(texture(u_source, v_uv).rgb), 1.0);
}
)";

}  // namespace engine::shaders
