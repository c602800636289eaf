#pragma once
// Navigation for scripts: a navigation mesh built from the screen's static colliders when the
// screen loads, and NavAgent, which walks an object over it. Recast builds the mesh and
// DetourCrowd steers the agents; only this folder includes their headers.
//
// The mesh comes from the static colliders that are enabled, on active objects, not triggers
// and have no Rigidbody or NavAgent on their object or above it, as they stand when the
// screen loads.
// Walkable colliders (Collider::walkable) give the floors, stairs and ramps; the others are
// obstacles that block the mesh and carry none of it. Box colliders count with their rotation
// and scale; spheres and capsules count as their bounding boxes. A NavMeshSettings component
// anywhere in the screen sets the build; without one the defaults below apply.
//
// Agents move at frame step 7 (after the sequences resume): the crowd steers each agent along
// its path, then the agent's object is placed on the mesh (raised by base_offset) and turned
// towards its direction of travel. The agent's place on the mesh is the truth: a script that
// moves the object itself is overridden at the next step, so teleports go through warp().
//
// A destination given in update:
//   frame  step 5 (update)                  step 7 (agents move)             velocity() after
//   n      set_destination(p) -> true;      speeds up by acceleration x dt   acceleration x dt
//          the whole path is planned now
//   n+k    -                                within stopping_distance: stops  zero, no path
// An agent with no destination or no path stands still with zero velocity. One that is off the
// mesh (or in a screen without one), or is sent where it cannot go, also says so in one log
// line naming it, once (until it is on the mesh again, or next gets a path).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"

namespace engine {

class NavWorld;

// How the walkable area is cut into regions, each of which becomes polygons: watershed gives
// the roundest regions, monotone builds fastest (long thin polygons), layers cuts an open
// area into fewer regions (one polygon less to cross now and then).
enum class NavPartition : int { watershed, monotone, layers };

// How the mesh is built. Lengths in metres, the slope in degrees.
struct NavMeshParams {
    float cell_size = 0.15f;               // horizontal resolution of the voxel grid
    float cell_height = 0.1f;              // vertical resolution
    float agent_height = 2.0f;             // the headroom a floor needs to be walkable
    float agent_radius = 0.5f;             // the mesh keeps this far from walls and edges (in
                                           // whole cells, rounded up)
    float agent_max_climb = 0.4f;          // the highest step an agent walks up
    float agent_max_slope = 45.0f;         // the steepest walkable surface
    float min_region_size = 8.0f;          // cells per side; islands smaller than its square drop
    float merge_region_size = 20.0f;       // cells per side; regions smaller than its square merge
    float edge_max_length = 12.0f;         // longest polygon edge along a border
    float edge_max_error = 1.3f;           // in cells: how far a border may stray from the voxels
    float detail_sample_distance = 6.0f;   // in cells: spacing of the height samples
    float detail_sample_max_error = 1.0f;  // in cell heights: how far the surface may stray
    NavPartition partition = NavPartition::watershed;
    // Not of the mesh but of its crowd: how many agents the screen moves at once. Every step
    // of the crowd walks all its places, taken or not, so a screen with a few agents moves
    // them for less with a small crowd.
    int max_agents = 128;
};

// Scene component that carries the build settings of its screen (the first one found).
class NavMeshSettings : public Component, public NavMeshParams {};

class NavAgent : public Component {
public:
    float speed = 3.5f;              // top speed, metres per second
    float acceleration = 8.0f;       // metres per second squared: how fast its speed changes
                                     // (up and down); its direction follows the path at once
    float angular_speed = 120.0f;    // degrees per second about the up axis
    float stopping_distance = 0.0f;  // it stops this far (along the path) from the destination
    float base_offset = 0.0f;        // the object's pivot stands this far above the mesh
    bool auto_braking = true;        // slow down so as to stop at the destination
    float radius = 0.5f;             // for steering around other agents
    float height = 2.0f;             // metres, likewise
    bool is_stopped = false;         // brakes to a halt on its path; false resumes it

    // Sends the agent to the point of the mesh nearest `target` (looked for below and around
    // it, a few metres at most); the whole path is planned in the call. False when the agent
    // is switched off or not on the mesh, or the point is not near the mesh or cannot be
    // reached: the agent then stands still.
    bool set_destination(Vec3 target);
    // The point it was last sent to, on the mesh.
    Vec3 destination() const { return destination_; }
    bool has_path() const { return has_path_; }
    // Along the path, metres; 0 without a path.
    float remaining_distance() const;
    // Metres per second, world; horizontal, as the height follows the surface.
    Vec3 velocity() const;
    // Forgets the path; the agent stands still at once.
    void reset_path();
    // Moves the object to `position` at once (its pivot, so base_offset included) and puts
    // the agent on the mesh there, keeping its destination. False when no mesh is near.
    bool warp(Vec3 position);
    // Switched off (or on an inactive object) an agent leaves the crowd and forgets its
    // destination; switched on again it joins the crowd where its object then stands.
    bool is_on_nav_mesh() const { return crowd_index_ >= 0; }

protected:
    void on_enabled_changed() override;
    void on_object_active_changed() override;

private:
    friend class NavWorld;
    NavWorld* world_ = nullptr;  // the screen's navigation, while both exist
    int crowd_index_ = -1;       // slot in the crowd, -1 when not in it
    bool placed_ = false;        // a place on the mesh was looked for
    bool logged_off_mesh_ = false;
    bool logged_no_route_ = false;
    bool has_destination_ = false;
    bool has_path_ = false;
    Vec3 destination_{0.0f};
    std::uint64_t destination_poly_ = 0;
    // The last two points this agent was sent to, as given and as snapped to the mesh (scripts
    // send their agent to the same point every frame, or between two): snapping is a search.
    struct Snapped {
        Vec3 target{0.0f};
        Vec3 at{0.0f};
        std::uint64_t poly = 0;
        std::uint64_t mesh = 0;      // the mesh it was snapped on (0: empty)
    };
    Snapped snapped_[2];
    int next_snapped_ = 0;
};

// The navigation of one screen: the mesh, its queries and the crowd of agents.
class NavWorld : public SceneModule {
public:
    NavWorld();
    ~NavWorld() override;

    // Rebuilds the mesh from the static colliders as they stand now, with the screen's
    // NavMeshSettings (or `params`), and puts every agent on it anew. A mesh built before in
    // this process from the same colliders and settings is reused.
    void build();
    void build(const NavMeshParams& params);
    // Forgets the meshes kept for reuse (so that the next build is a full one).
    static void clear_mesh_cache();
    bool has_mesh() const;
    const NavMeshParams& params() const { return params_; }
    double last_build_milliseconds() const { return build_ms_; }
    int polygon_count() const;

    // The corners of a path between the mesh points nearest `from` and `to` (first and last
    // included): straight when the line between them stays on the mesh, else along the
    // polygons of the cheapest route. False, with `corners` empty, when either end is not near the
    // mesh or the path does not reach `to`.
    bool find_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    // The nearest mesh point within a box of the given half extents around `p`.
    bool nearest_point(Vec3 p, Vec3& out, float horizontal_radius, float vertical_half_extent);
    // The point nearest `target` (straight-line distance) among the parts of the mesh that a
    // walk from the mesh point nearest `from` reaches. False when `from` is not near the mesh.
    bool nearest_reachable_point(Vec3 from, Vec3 target, Vec3& out);
    // Every polygon of the mesh, its corners in order (for map drawings).
    void for_each_polygon(const std::function<void(const Vec3* verts, int count)>& visit) const;

    void on_component_added(Component& component) override;
    void on_component_removed(Component& component) override;
    void on_scene_loaded() override;
    void move_agents(float dt) override;

private:
    friend class NavAgent;
    struct Impl;

    void clear_mesh();
    void place(NavAgent& agent);
    void unplace(NavAgent& agent);
    void agent_state_changed(NavAgent& agent);
    bool set_destination(NavAgent& agent, Vec3 target);
    void stand_still(NavAgent& agent);
    bool warp(NavAgent& agent, Vec3 position);
    float remaining_distance(const NavAgent& agent) const;
    Vec3 velocity(const NavAgent& agent) const;
    void log_off_mesh(NavAgent& agent);

    std::unique_ptr<Impl> impl_;
    NavMeshParams params_;
    double build_ms_ = 0.0;
};

std::unique_ptr<SceneModule> make_nav_world();
// The screen's navigation, or null.
NavWorld* find_nav_world(Scene& scene);

// Sends Recast's and Detour's heap allocations through `allocate` and `release` (both
// malloc-like), so that a tool or benchmark counting allocations sees the navigation library's
// too. Set it before any mesh exists, or with functions that can free what malloc gave.
void set_nav_allocator(void* (*allocate)(std::size_t), void (*release)(void*));

}  // namespace engine
