#pragma once
// What one frame draws, gathered from a scene on the CPU with no GL: the view, the lights
// that reach it, and one flat list of mesh instances cut into runs that are sent as they are.
//
// From the scene's RenderList, every enabled renderer on an active object becomes an instance
// (its world matrix, its colour and emission in linear colour). Instances go into runs of one
// mesh kind and one set of lights (which a run's draw sets once, so that the shader reads its
// lights without looking them up per pixel):
//   opaque    colour alpha 1: runs nearest first, each nearest first (so that the depth
//             test rejects what lies behind before it is shaded)
//   glow      see-through and emissive (laser beams): light added to the picture, by kind
//   blended   see-through meshes and sprites, farthest first
// An instance that lies outside both the camera's view and the shadow light's, or wholly behind
// the large faces in front of the eye (walls, floors, ceilings, doors: see OcclusionBuffer), is
// left out.
// Round shapes far enough away to cover few pixels use a coarser mesh; long opaque boxes are
// drawn in pieces (see split_size).
//
// Lights: each enabled light on an active object whose range reaches into the view enters the
// frame's table, nearest the eye first, at most max_lights. Each instance is lit by up to
// lights_per_instance of them that reach its box, in table order. The shadow light is the first
// enabled spot light that casts shadows; it lights everything it reaches through its shadow
// map and is not in the table.
//
// The other lights cast no shadows, so nothing would stop a lamp from lighting the room above
// through the floor or the next room through a wall. Each lights only its reach: the box
// around it bounded, along each of the six axis directions, by the far side of the first large
// opaque box (both sides across the look at least occluder_size: floors, walls, ceilings, doors)
// within its range. It is worked out when a light first shines or moves, and kept (a door that swings
// later does not change it).
//
// World poses are worked out once per object per frame (parents first, kept by object slot),
// as Object::position, rotation and lossy_scale would give them. Nothing is allocated once the
// lists have grown to the house's size.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/occlusion_buffer.h"
#include "engine/render/render_components.h"

namespace engine {

class Object;
class Scene;
class RenderList;

// The meshes the renderer keeps: each shape, the round ones also coarse.
enum class MeshKind : std::uint8_t { box, sphere, sphere_coarse, capsule, capsule_coarse, cylinder, cylinder_coarse, quad };
constexpr int mesh_kind_count = 8;
MeshKind mesh_kind(MeshRenderer::Shape shape, bool coarse);

// One instance as the GPU reads it.
struct DrawInstance {
    glm::mat4 model{1.0f};
    Vec4 color{1.0f};                      // linear, alpha
    Vec4 emission{0.0f};                   // linear
};

// A light as the shaders read it.
struct FrameLight {
    Vec4 position_range{0.0f};             // xyz world position, w range
    Vec4 color_type{0.0f};                 // rgb linear colour times intensity, w 1 for a spot
    Vec4 direction_cos{0.0f};              // xyz forward, w cosine of the cone's half angle
    Vec4 cone{0.0f};                       // x cosine inside which the spot is at full strength
    Vec4 reach_min{-1e9f}, reach_max{1e9f};  // xyz: the box it lights
};

struct FrameView {
    bool has_camera = false;
    glm::mat4 view_proj{1.0f};
    Vec3 eye{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    std::array<Vec4, 6> planes{};          // inward normals and offsets: inside where n.p + w >= 0
};

struct ShadowView {
    bool on = false;
    FrameLight light;
    glm::mat4 view_proj{1.0f};
    std::array<Vec4, 6> planes{};
    // The part of the camera's picture it can light, in the view's x and y from -1 to 1 (xy
    // the low corner, zw the high one; empty when z < x): the picture of its view's pyramid,
    // from where it stands to its range. Outside it the light adds nothing.
    Vec4 screen{-1.0f, -1.0f, 1.0f, 1.0f};
};

class FrameBuilder {
public:
    static constexpr int max_lights = 16;
    static constexpr int lights_per_instance = 4;
    // Seen smaller than this (radius over distance), a round shape is drawn coarse.
    static constexpr float coarse_below = 0.025f;
    static constexpr float occluder_size = 1.0f;       // metres
    // Opaque boxes longer than this are drawn in pieces, each lit by the lights that reach it,
    // so that a floor under several rooms does not pay for every room's lamps at every pixel;
    // a box along the world's axes is cut where a light's reach ends too (see cuts_along).
    static constexpr float split_size = 3.0f;          // metres
    static constexpr int max_pieces = 16;              // along one side
    // The faces of opaque boxes at least occluder_face both ways hide what lies behind them,
    // drawn into a grid of occlusion_rows samples from top to bottom (as wide as the view's
    // aspect makes it): at 720 pixels high, a sample every 6.
    static constexpr float occluder_face = 0.5f;       // metres
    static constexpr int occlusion_rows = 120;

    // `count` instances from `first` in `instances`, of one kind, lit by `lights` (indices
    // into the light table; the first `light_count` count) and, when `shadow_light`, by the
    // shadow light (they lie in its view; so the shadow map draws them, and only them).
    // The last `reach_tested` of the lights reach only part of the run's instances, whose
    // pixels ask for their reach box; `spot` when one of them is a spot light.
    struct Run {
        MeshKind kind = MeshKind::box;
        bool shadow_light = false;
        bool spot = false;
        int light_count = 0;
        int reach_tested = 0;
        std::array<std::uint8_t, lights_per_instance> lights{};
        int first = 0, count = 0;
        // For a run the shadow light reaches: the box on screen its instances cover, as the
        // shadow view's `screen` (the renderer draws the light only where the two meet).
        Vec4 screen{-1.0f, -1.0f, 1.0f, 1.0f};
    };

    void build(const Scene& scene, const RenderList& list, float aspect);
    // Empties the frame: nothing to draw, no camera.
    void clear();

    FrameView view;
    ShadowView shadow;
    std::array<FrameLight, max_lights> lights{};
    int light_count = 0;
    Vec3 ambient{0.0f};                    // linear
    Vec3 fog_color{0.0f};                  // linear
    float fog_density = 0.0f;              // per metre

    std::vector<DrawInstance> instances;   // the opaque runs', then the glow's, then the blended
    std::vector<Run> opaque, glow, blended;
    int culled = 0;                        // renderers left out this frame

private:
    struct Pose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
    };
    struct Bounds {
        Vec3 centre, half;                 // world, axis-aligned
    };
    // An instance waiting for its place: what orders it and where it is staged.
    struct Pending {
        std::uint64_t key;
        std::uint32_t index;               // into staged_
        std::uint32_t set;                 // its light set (see light_set)
        MeshKind kind;
        bool operator<(const Pending& o) const { return key < o.key; }
    };
    struct Group {
        std::uint32_t nearest;             // the distance's bits of its first instance
        std::uint32_t first, count;        // in the sorted pending list
        bool operator<(const Group& o) const { return nearest < o.nearest; }
    };
    struct Reach {
        ObjectId light;                    // the light's object
        Vec3 position, lo, hi;
    };

    // A face that hides what lies behind it, waiting to be drawn nearest first.
    struct OccluderFace {
        float distance2;                   // of its nearest point from the eye
        std::array<Vec3, 4> corners;
        bool operator<(const OccluderFace& o) const { return distance2 < o.distance2; }
    };

    const Pose& pose_of(const Object& o);
    void draw_occluders(const RenderList& list, float aspect);
    glm::mat4 matrix_of(const Object& o);
    Bounds bounds_of(const glm::mat4& model, MeshRenderer::Shape shape) const;
    void collect_lights(const RenderList& list);
    // The box a light at `position` with `range` lights (see above), worked out or kept.
    void reach_of(const Light& light, Vec3 position, float range, const RenderList& list, Vec3& lo, Vec3& hi);
    // Whether `b` lies in the shadow light's view (never without a shadow light); worked out
    // once for each instance, as both seen and light_set ask it.
    bool in_shadow_view(const Bounds& b) const;
    bool seen(const Bounds& b, bool in_shadow_view) const;
    // The lights that reach `b`: five bits each (the table entry, and reach_tested when `b`
    // is not wholly inside its reach), the count in bits 20 to 22, and bit 23 when it lies in
    // the shadow light's view (`lit_by_shadow_light`, from in_shadow_view).
    static constexpr std::uint32_t reach_tested = 16;
    std::uint32_t light_set(const Bounds& b, bool lit_by_shadow_light) const;
    // Where side `side` of a box is cut into pieces, from -0.5 to 0.5 along it; the number of
    // pieces, whose ends are cuts[0..count].
    int cuts_along(const glm::mat4& model, int side, std::array<float, max_pieces + 1>& cuts) const;
    void add(const glm::mat4& model, const Vec4& color, const Vec3& emission, MeshKind kind, const Bounds& b);
    void add_box(const glm::mat4& model, const Vec4& color, const Vec3& emission);
    // Moves the staged instances into `instances` in the order of `pending`, cut into runs
    // (put nearest first when asked).
    void emit(std::vector<Pending>& pending, std::vector<Run>& runs, bool nearest_run_first);
    // The box on screen that the instances of group `g` of `pending` cover, meshes of `half`
    // extents (as ShadowView::screen).
    Vec4 screen_box_of(const std::vector<Pending>& pending, const Group& g, Vec3 half) const;

    OcclusionBuffer occlusion_;
    std::vector<OccluderFace> occluder_faces_;
    std::vector<Reach> reaches_;
    const Scene* scene_ = nullptr;         // whose lights reaches_ holds
    std::vector<Pose> poses_;              // by object slot
    std::vector<std::uint32_t> stamps_;    // the frame a pose was worked out in, by slot
    std::uint32_t frame_ = 0;
    std::array<float, max_lights> light_distance_{};   // from the eye, by table entry
    std::vector<DrawInstance> staged_;
    std::vector<Pending> pending_opaque_, pending_glow_, pending_blended_;
    std::vector<Group> groups_;
};

}  // namespace engine
