#include "engine/render/shaders.h"

namespace engine::shaders {

// What the vertex shaders read from an instance (DrawInstance, as point_instances in
// renderer.cpp lays it out): the world matrix in four columns, then the colour and emission.
#define NH_INSTANCE_MODEL                   \
    "layout(location = 3) in vec4 i_model0;\n" \
    "layout(location = 4) in vec4 i_model1;\n" \
    "layout(location = 5) in vec4 i_model2;\n" \
    "layout(location = 6) in vec4 i_model3;\n"
#define NH_INSTANCE_LOOK                    \
    "layout(location = 7) in vec4 i_color;\n"  \
    "layout(location = 8) in vec4 i_emission;\n"

// Meshes, instanced: each instance brings its world matrix and its colour and emission (linear,
// converted on the CPU). The normal goes through the inverse transpose of the matrix, which
// for a rotation times a scale is the matrix with each column divided by its squared length.
// The distance fog is worked out per vertex: what lies d metres away keeps exp(-(density d)^2)
// of its colour.
const char* const mesh_vertex = "#version 330 core\n" NH_INSTANCE_MODEL NH_INSTANCE_LOOK R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec4 u_fog;                                  // rgb linear colour, a density per metre

out vec3 v_world;
out vec3 v_normal;
flat out vec4 v_color;
flat out vec3 v_emission;
out float v_clear;                                   // the share of its own colour that the fog leaves
#if SHADOW_LIGHT
uniform vec4 u_shadow[4];
uniform mat4 u_shadow_matrix;                        // world to the shadow map's [0, 1] cube
out vec4 v_shadow;                                   // where the vertex lies in the shadow map
#endif

void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    mat3 m = mat3(model);
    vec3 squared = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    v_normal = m * (a_normal / max(squared, vec3(1e-12)));
    v_world = world.xyz;
    v_color = i_color;
    v_emission = i_emission.rgb;
    float f = u_fog.a * length(world.xyz - u_eye);
    v_clear = exp(-f * f);
#if SHADOW_LIGHT
    // Looked up pushed off the surface along its normal, more where the light grazes it.
    vec3 n = normalize(v_normal);
    float facing = max(dot(n, normalize(u_shadow[0].xyz - world.xyz)), 0.0);
    v_shadow = u_shadow_matrix * vec4(world.xyz + n * (0.01 + 0.03 * (1.0 - facing)), 1.0);
#endif
    gl_Position = u_view_proj * world;
}
)";

// Lit in linear colour: the ambient sky colour; the run's lights (LIGHTS of them), each with a
// falloff that reaches zero at its range, only inside its reach box and, for a spot, in a cone
// with a soft edge; the shadow light (the flashlight) through its shadow map, one filtered tap
// (2 x 2 samples); the surface's own emission; the fog. Then encoded as sRGB for the target.
//
// Built for each number of lights (LIGHTS), of them the last REACH_TESTED asking for their reach
// box (the others reach the whole run), with or without cones (SPOTS: a point light has none),
// and with and without the shadow light (SHADOW_LIGHT): a software rasteriser pays for every
// instruction of a shader, also those a branch would skip and every lookup in an array a pixel
// makes, so each run draws with the program that has exactly its lights, read from plain
// uniforms.
const char* const mesh_fragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
flat in vec4 v_color;
flat in vec3 v_emission;
in float v_clear;

uniform vec3 u_ambient;
uniform vec4 u_fog;
#if LIGHTS > 0
// Six a light (see pack_light in renderer.cpp): position and 1 / range squared; colour times
// intensity; forward and the cone's scale; the cone's bias; the reach box's corners.
uniform vec4 u_lights[6 * LIGHTS];
#endif
#if SHADOW_LIGHT
uniform vec4 u_shadow[4];                            // the shadow light, as the first four above
uniform sampler2DShadow u_shadow_map;
in vec4 v_shadow;
#endif

out vec4 o_color;

// The share of a light that reaches the surface, before its colour. The falloff reaches zero
// at the range; with `cone`, a spot's cone (scale and bias 0 and 1 for a point light) fades over
// its soft edge.
float reach(vec4 position, vec4 cone, float bias, vec3 n, bool with_cone) {
    vec3 to_light = position.xyz - v_world;
    float d2 = max(dot(to_light, to_light), 1e-8);
    vec3 l = to_light * inversesqrt(d2);
    float x2 = d2 * position.w;
    float window = max(1.0 - x2 * x2, 0.0);
    float a = window * window / (1.0 + 25.0 * x2) * max(dot(n, l), 0.0);
    if (!with_cone) return a;
    float edge = clamp(dot(-l, cone.xyz) * cone.w + bias, 0.0, 1.0);
    return a * edge * edge * (3.0 - 2.0 * edge);
}

#if LIGHTS > 0
// Light i of the run's: its share and colour, inside its reach box only when asked.
vec3 run_light(int i, vec3 n, bool tested) {
    float a = reach(u_lights[6 * i], u_lights[6 * i + 2], u_lights[6 * i + 3].x, n, SPOTS > 0);
    if (tested) {
        vec3 inside = step(u_lights[6 * i + 4].xyz, v_world) * step(v_world, u_lights[6 * i + 5].xyz);
        a *= inside.x * inside.y * inside.z;
    }
    return u_lights[6 * i + 1].rgb * a;
}
#endif

// Linear colour to sRGB: the curve's toe, then a fit of its power part in the square root of
// the value (within half a level of 255).
vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 s = sqrt(c);
    vec3 curve = 1.357208 * s - 0.540022 * c + 0.216619 * c * s - 0.031928;
    return mix(curve, 12.92 * c, lessThanEqual(c, vec3(0.0031308)));
}

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = u_ambient;
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS - REACH_TESTED; ++i) light += run_light(i, n, false);
    for (int i = LIGHTS - REACH_TESTED; i < LIGHTS; ++i) light += run_light(i, n, true);
#endif
#if SHADOW_LIGHT
    float a = reach(u_shadow[0], u_shadow[2], u_shadow[3].x, n, true);
    light += u_shadow[1].rgb * (a * textureProj(u_shadow_map, v_shadow));
#endif
    vec3 c = v_color.rgb * light + v_emission;
    o_color = vec4(to_srgb(mix(u_fog.rgb, c, v_clear)), v_color.a);
}
)";

// The shadow map: depth only.
const char* const depth_vertex = "#version 330 core\n" NH_INSTANCE_MODEL R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_view_proj;
void main() {
    gl_Position = u_view_proj * (mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0));
}
)";

const char* const depth_fragment = R"(#version 330 core
void main() {}
)";

// Glowing see-through boxes (laser traps) as beams of light in a faint haze: thin bright lines
// run along the box, spaced across it by about beam_spacing in the direction nearest to up,
// in the middle of its thinnest side; the haze adds the more, the longer the look through the
// box. Light is added, so a beam brightens what lies behind it and never hides it. The look
// is followed through the unit box in the mesh's own space and measured in the world's.
const char* const glow_vertex = "#version 330 core\n" NH_INSTANCE_MODEL NH_INSTANCE_LOOK R"(
layout(location = 0) in vec3 a_position;

uniform mat4 u_view_proj;
uniform vec3 u_eye;

out vec3 v_local;
out vec3 v_world;
flat out vec3 v_eye_local;
flat out mat3 v_linear;
flat out vec3 v_thin;                                // the axis across a beam's sheet, one-hot
flat out vec3 v_across;                              // the axis the beams are spaced along, one-hot
flat out float v_across_size;                        // metres
flat out vec4 v_glow;                                // rgb emission, a haze strength per metre

void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 size = vec3(length(i_model0.xyz), length(i_model1.xyz), length(i_model2.xyz));
    vec3 upness = abs(vec3(i_model0.y, i_model1.y, i_model2.y)) / max(size, vec3(1e-6));
    int thin = size.x <= size.y ? (size.x <= size.z ? 0 : 2) : (size.y <= size.z ? 1 : 2);
    int a = (thin + 1) % 3, b = (thin + 2) % 3;
    int across = upness[a] >= upness[b] ? a : b;
    v_thin = vec3(0.0);
    v_thin[thin] = 1.0;
    v_across = vec3(0.0);
    v_across[across] = 1.0;
    v_across_size = size[across];
    v_local = a_position;
    v_world = world.xyz;
    v_eye_local = (inverse(model) * vec4(u_eye, 1.0)).xyz;
    v_linear = mat3(model);
    v_glow = vec4(i_emission.rgb, i_color.a * 20.0);
    gl_Position = u_view_proj * world;
}
)";

const char* const glow_fragment = R"(#version 330 core
const float beam_spacing = 0.2;                      // metres
const float beam_core = 0.007;                       // metres, the bright line's half width
const float beam_halo = 0.035;

in vec3 v_local;
in vec3 v_world;
flat in vec3 v_eye_local;
flat in mat3 v_linear;
flat in vec3 v_thin;
flat in vec3 v_across;
flat in float v_across_size;
flat in vec4 v_glow;

uniform vec3 u_eye;
uniform vec4 u_fog;

out vec4 o_color;

void main() {
    vec3 o = v_eye_local;
    vec3 d = v_local - o;
    vec3 inv = 1.0 / (d + vec3(equal(d, vec3(0.0))) * 1e-6);
    vec3 t0 = (vec3(-0.5) - o) * inv;
    vec3 t1 = (vec3(0.5) - o) * inv;
    vec3 lo = min(t0, t1);
    vec3 hi = max(t0, t1);
    float enter = max(max(max(lo.x, lo.y), lo.z), 0.0);
    float leave = min(min(hi.x, hi.y), hi.z);
    float path = length(v_linear * (d * max(leave - enter, 0.0)));
    float haze = 1.0 - exp(-path * v_glow.a);

    // Where the look crosses the middle of the sheet, and how far that is from a beam.
    float beam = 0.0;
    float along = dot(d, v_thin);
    if (abs(along) > 1e-6) {
        float t = -dot(o, v_thin) / along;
        if (t >= enter && t <= leave) {
            float count = max(1.0, floor(v_across_size / beam_spacing));
            float m = (dot(o + d * t, v_across) + 0.5) * count;
            float off = abs(fract(m) - 0.5) * v_across_size / count;
            beam = 1.6 * exp(-(off * off) / (beam_core * beam_core)) + 0.35 * exp(-(off * off) / (beam_halo * beam_halo));
        }
    }
    float f = u_fog.a * length(v_world - u_eye);
    float fade = exp(-f * f);
    vec3 c = v_glow.rgb * (beam + 0.06 * haze) + vec3(0.3 * beam * beam);
    // Added to the target, which holds sRGB: the light goes in encoded, by its square root,
    // near enough to the sRGB curve for light that only adds.
    o_color = vec4(sqrt(clamp(c * fade, 0.0, 1.0)), 1.0);
}
)";

}  // namespace engine::shaders
