// NavWorld: the screen's mesh, its queries and the crowd.
//
//   build             colliders -> Recast tile -> Detour mesh, query and crowd; agents placed
//   snap              the mesh point for a world point (agents, destinations, path ends)
//   agents            placement, destinations, arrival, the step at frame step 7
//   queries           find_path, nearest_point, for_each_polygon
//
// Paths are planned here, in full and at once, and handed to the crowd agent's corridor;
// the crowd then follows the corridor, steers round corners and other agents, and keeps the
// agent on the surface. Planning here rather than through the crowd's own request queue means
// a destination that cannot be reached is known in the same call, and a long path never
// arrives over several frames.

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/component_kinds.h"
#include "engine/core/lists.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/nav/detail/nav_build.h"
#include "engine/nav/detail/nearest_poly.h"
#include "engine/physics/physics.h"

namespace engine {

namespace {

constexpr int max_path_polys = 1024;
constexpr int query_nodes = 4096;
// An agent has arrived when it is this close (metres, along its path) to the end of its
// stopping distance, or would pass it within the step.
constexpr float arrive_distance = 0.01f;
// The acceleration the crowd is given: enough to turn the velocity round within any step.
constexpr float turn_at_once = 1e6f;

// Where the mesh point for a world point is looked for, in turn: on the floor at the point;
// below it (an object's pivot stands above the floor); around it at the same height (inside a
// table's footprint); around and below; and last a few metres about. Each pass is a box
// centred `drop` below the point; Detour favours the polygon right under the box's centre.
struct SnapPass {
    float drop, horizontal, vertical;
};
constexpr SnapPass snap_passes[] = {
    {0.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 1.5f}, {0.0f, 3.0f, 0.5f}, {1.0f, 3.0f, 2.0f}, {1.0f, 4.0f, 3.0f}};

struct DetourDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// Built tiles by their input, for the process: a screen loaded again (each night loads the
// house anew) gets its mesh without a build. A few entries; the oldest goes first.
struct CachedTile {
    detail::NavGeometry geometry;
    NavMeshParams params;
    std::vector<unsigned char> tile;
};
constexpr std::size_t cached_tiles = 4;

std::vector<CachedTile>& tile_cache() {
    static std::vector<CachedTile> cache;
    return cache;
}

// The settings the mesh is built from: all but the crowd's size, which the mesh does not depend on.
bool same_mesh_params(NavMeshParams a, const NavMeshParams& b) {
    a.max_agents = b.max_agents;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_geometry(const detail::NavGeometry& a, const detail::NavGeometry& b) {
    return a.verts == b.verts && a.walkable == b.walkable && a.obstacles == b.obstacles;
}

std::string describe(Vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

std::string quoted(const NavAgent& agent) { return "\"" + agent.object().name() + "\""; }

Vec3 to_vec(const float* v) { return Vec3(v[0], v[1], v[2]); }

float distance_2d(const float* a, const float* b) {
    float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Along the crowd's corners from the agent to the end of its path; negative when the end is
// not among the corners yet (the path goes on past them).
float corner_distance(const dtCrowdAgent& ag) {
    if (ag.ncorners == 0) return glm::distance(to_vec(ag.npos), to_vec(ag.targetPos));
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
    float d = glm::distance(to_vec(ag.npos), to_vec(ag.cornerVerts));
    for (int i = 1; i < ag.ncorners; ++i)
        d += glm::distance(to_vec(&ag.cornerVerts[(i - 1) * 3]), to_vec(&ag.cornerVerts[i * 3]));
    return d;
}

// Yaw in degrees of a horizontal direction: 0 along +z, 90 along +x.
float yaw_of(Vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// What the nav world keeps of a scene's components.
using NavKinds = ComponentKinds<Collider, NavAgent, NavMeshSettings>;

}  // namespace

struct NavWorld::Impl {
    NavKinds kinds;
    std::vector<Collider*> colliders;
    std::vector<NavAgent*> agents;
    std::vector<NavMeshSettings*> settings;
    std::unique_ptr<dtNavMesh, DetourDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query;
    std::unique_ptr<dtCrowd, DetourDeleter> crowd;
    detail::PolygonOutlines outlines;  // of the mesh, for the snaps
    dtQueryFilter filter;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(max_path_polys);
    std::vector<float> straight = std::vector<float>(max_path_polys * 3);
    std::uint64_t mesh_generation = 0;   // names the mesh in use (0: none); never reused
    std::vector<dtPolyRef> reached;  // nearest_reachable_point's search, reused

    // The nearest mesh point within the box. Detour picks its candidates by their bounds, so
    // the point it finds may lie outside the box; that counts as none.
    bool nearest_in_box(Vec3 center, float horizontal, float vertical, dtPolyRef& ref, Vec3& out) const {
        float extents[3] = {horizontal, vertical, horizontal};
        float nearest[3];
        if (dtStatusFailed(detail::find_nearest_poly(*query, outlines, &center.x, extents, filter, ref, nearest)) || !ref)
            return false;
        constexpr float slack = 1e-3f;
        Vec3 d = glm::abs(to_vec(nearest) - center);
        if (d.x > horizontal + slack || d.z > horizontal + slack || d.y > vertical + slack) {
            ref = 0;
            return false;
        }
        out = to_vec(nearest);
        return true;
    }

    bool snap(Vec3 p, dtPolyRef& ref, Vec3& out) const {
        for (const SnapPass& pass : snap_passes)
            if (nearest_in_box(p - up_axis * pass.drop, pass.horizontal, pass.vertical, ref, out)) return true;
        return false;
    }

    dtCrowdAgentParams agent_params(const NavAgent& a, float max_speed, int agents_in_crowd) const {
        dtCrowdAgentParams p{};
        p.radius = std::max(a.radius, 0.01f);
        p.height = std::max(a.height, 0.01f);
        p.maxAcceleration = turn_at_once;
        p.maxSpeed = std::max(max_speed, 0.0f);
        const bool crowded = agents_in_crowd > 1;
        // Detour gathers the walls within this range whenever the agent has moved a quarter of
        // it; only avoidance reads them, so alone an agent gathers them close by.
        p.collisionQueryRange = crowded ? p.radius * 12.0f : p.radius * 2.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        // Avoidance samples velocities every step; alone on the mesh an agent has no use for it.
        if (crowded) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    int agents_in_crowd() const {
        int n = 0;
        for (const NavAgent* a : agents) n += a->crowd_index_ >= 0 ? 1 : 0;
        return n;
    }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}

NavWorld::~NavWorld() {
    for (NavAgent* a : impl_->agents) {
        a->world_ = nullptr;
        a->crowd_index_ = -1;
    }
}

std::unique_ptr<SceneModule> make_nav_world() { return std::make_unique<NavWorld>(); }

NavWorld* find_nav_world(Scene& scene) { return scene.find_module<NavWorld>(); }

// ---- components --------------------------------------------------------------------------

void NavWorld::on_component_added(Component& component) {
    const NavKinds::Set kinds = impl_->kinds.of(component);
    if (kinds & NavKinds::bit<Collider>()) {
        impl_->colliders.push_back(&static_cast<Collider&>(component));
    } else if (kinds & NavKinds::bit<NavAgent>()) {
        auto& a = static_cast<NavAgent&>(component);
        impl_->agents.push_back(&a);
        a.world_ = this;
        a.placed_ = false;
    } else if (kinds & NavKinds::bit<NavMeshSettings>()) {
        impl_->settings.push_back(&static_cast<NavMeshSettings&>(component));
    }
}

void NavWorld::on_component_removed(Component& component) {
    const NavKinds::Set kinds = impl_->kinds.of(component);
    if (kinds & NavKinds::bit<Collider>()) {
        erase_once(impl_->colliders, &static_cast<Collider&>(component));
    } else if (kinds & NavKinds::bit<NavAgent>()) {
        auto& a = static_cast<NavAgent&>(component);
        unplace(a);
        a.world_ = nullptr;
        erase_once(impl_->agents, &a);
    } else if (kinds & NavKinds::bit<NavMeshSettings>()) {
        erase_once(impl_->settings, &static_cast<NavMeshSettings&>(component));
    }
}

void NavWorld::on_scene_loaded() { build(); }

// ---- build -------------------------------------------------------------------------------

void NavWorld::build() {
    NavMeshParams params;
    if (!impl_->settings.empty()) params = static_cast<const NavMeshParams&>(*impl_->settings.front());
    build(params);
}

void NavWorld::clear_mesh() {
    for (NavAgent* a : impl_->agents) {
        a->crowd_index_ = -1;
        a->placed_ = false;
        a->has_path_ = false;
        a->has_destination_ = false;
    }
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->outlines = {};
    impl_->mesh.reset();
    impl_->mesh_generation = 0;
}

void NavWorld::build(const NavMeshParams& params) {
    auto started = std::chrono::steady_clock::now();
    clear_mesh();
    params_ = params;
    detail::NavGeometry geometry;
    detail::collect_geometry(impl_->colliders, geometry);
    std::vector<unsigned char> tile;
    std::string error;
    bool built = false;
    auto& cache = tile_cache();
    auto cached = std::find_if(cache.begin(), cache.end(), [&](const CachedTile& c) {
        return same_mesh_params(c.params, params) && same_geometry(c.geometry, geometry);
    });
    if (cached != cache.end()) {
        tile = cached->tile;
        built = true;
    } else if (!geometry.empty() && detail::build_tile(geometry, params, tile, error)) {
        built = true;
        if (cache.size() == cached_tiles) cache.erase(cache.begin());
        cache.push_back({geometry, params, tile});
    }
    if (!geometry.empty() && !built)
        log("nav: the navigation mesh could not be built (" + error + "); agents stand still");
    if (built) {
        // The mesh owns and frees its copy of the tile.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
        std::copy(tile.begin(), tile.end(), data);
        impl_->mesh.reset(dtAllocNavMesh());
        impl_->query.reset(dtAllocNavMeshQuery());
        impl_->crowd.reset(dtAllocCrowd());
        float max_radius = params.agent_radius;
        for (const NavAgent* a : impl_->agents) max_radius = std::max(max_radius, a->radius);
        if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
            dtFree(data);  // not taken by a mesh that failed to load it
            log("nav: the navigation mesh could not be loaded; agents stand still");
            impl_->mesh.reset();
        } else if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh.get(), query_nodes)) ||
                   !impl_->crowd || !impl_->crowd->init(params.max_agents, std::max(max_radius, 0.5f), impl_->mesh.get())) {
            log("nav: out of memory for the navigation queries; agents stand still");
            impl_->mesh.reset();
        }
        if (!impl_->mesh) {
            impl_->crowd.reset();
            impl_->query.reset();
        } else {
            impl_->outlines = detail::PolygonOutlines(*impl_->mesh);
        }
    }
    static std::uint64_t meshes_made = 0;
    impl_->mesh_generation = impl_->mesh ? ++meshes_made : 0;
    build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    for (NavAgent* a : impl_->agents)
        if (a->is_active_and_enabled() && !a->object().is_destroyed()) place(*a);
}

void NavWorld::clear_mesh_cache() { tile_cache().clear(); }

bool NavWorld::has_mesh() const { return impl_->mesh != nullptr; }

int NavWorld::polygon_count() const {
    if (!impl_->mesh) return 0;
    const dtNavMesh& mesh = *impl_->mesh;
    int n = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

// ---- agents ------------------------------------------------------------------------------

void NavWorld::log_off_mesh(NavAgent& agent) {
    if (agent.logged_off_mesh_) return;
    agent.logged_off_mesh_ = true;
    if (impl_->mesh)
        log("nav: agent " + quoted(agent) + " is not on the navigation mesh; it stands still");
    else
        log("nav: no navigation mesh in this screen; agent " + quoted(agent) + " stands still");
}

void NavWorld::place(NavAgent& agent) {
    agent.placed_ = true;
    if (agent.crowd_index_ >= 0) return;
    if (!impl_->crowd) {
        log_off_mesh(agent);
        return;
    }
    Vec3 foot = agent.object().position() - up_axis * agent.base_offset;
    dtPolyRef ref = 0;
    Vec3 at;
    if (!impl_->snap(foot, ref, at)) {
        log_off_mesh(agent);
        return;
    }
    dtCrowdAgentParams p = impl_->agent_params(agent, agent.speed, impl_->agents_in_crowd() + 1);
    int index = impl_->crowd->addAgent(&at.x, &p);
    if (index < 0) {
        if (!agent.logged_off_mesh_) {
            agent.logged_off_mesh_ = true;
            log("nav: more than " + std::to_string(params_.max_agents) + " agents in this screen; agent " + quoted(agent) +
                " stands still");
        }
        return;
    }
    agent.crowd_index_ = index;
    agent.logged_off_mesh_ = false;
}

void NavWorld::unplace(NavAgent& agent) {
    if (agent.crowd_index_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.crowd_index_);
    agent.crowd_index_ = -1;
    agent.placed_ = false;
    agent.has_path_ = false;
}

void NavWorld::agent_state_changed(NavAgent& agent) {
    if (agent.is_active_and_enabled() && !agent.object().is_destroyed()) {
        if (!agent.placed_) place(agent);
        return;
    }
    // A switched-off agent leaves the crowd and forgets where it was going; switched on again
    // it joins where its object then stands.
    unplace(agent);
    agent.has_destination_ = false;
}

void NavWorld::stand_still(NavAgent& agent) {
    agent.has_path_ = false;
    if (agent.crowd_index_ < 0 || !impl_->crowd) return;
    impl_->crowd->resetMoveTarget(agent.crowd_index_);
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowd_index_);
    dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
    dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
    dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
    ag->ncorners = 0;
}

bool NavWorld::set_destination(NavAgent& agent, Vec3 target) {
    if (!agent.is_active_and_enabled() || agent.object().is_destroyed()) return false;
    if (!agent.placed_) place(agent);
    if (agent.crowd_index_ < 0) return false;  // no mesh, or off it: said when placed
    auto no_route = [&](const std::string& line) {
        stand_still(agent);
        agent.has_destination_ = false;
        if (!agent.logged_no_route_) {
            agent.logged_no_route_ = true;
            log(line);
        }
        return false;
    };
    dtPolyRef ref = 0;
    Vec3 at;
    const NavAgent::Snapped* known = nullptr;
    for (const NavAgent::Snapped& s : agent.snapped_)
        if (s.mesh != 0 && s.mesh == impl_->mesh_generation && std::memcmp(&s.target, &target, sizeof target) == 0)
            known = &s;
    if (known) {
        ref = static_cast<dtPolyRef>(known->poly);
        at = known->at;
    } else {
        if (!impl_->snap(target, ref, at))
            return no_route("nav: agent " + quoted(agent) + " was sent to " + describe(target) +
                            ", which is not near the navigation mesh; it stands still");
        agent.snapped_[agent.next_snapped_] = {target, at, ref, impl_->mesh_generation};
        agent.next_snapped_ = (agent.next_snapped_ + 1) % 2;
    }
    // The same point again (scripts send their agent every frame): nothing to plan.
    if (agent.has_destination_ && ref == agent.destination_poly_ && glm::distance(at, agent.destination_) < 1e-4f)
        return true;

    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowd_index_);
    if (agent.has_path_ && ref == agent.destination_poly_ && ag->corridor.getLastPoly() == ref) {
        // A target that moved within its polygon: move the end of the path.
        ag->corridor.moveTargetPosition(&at.x, impl_->query.get(), &impl_->filter);
        at = to_vec(ag->corridor.getTarget());
    } else {
        dtPolyRef start = ag->corridor.getFirstPoly();
        int count = 0;
        dtStatus status = impl_->query->findPath(start, ref, ag->npos, &at.x, &impl_->filter, impl_->path.data(),
                                                 &count, max_path_polys);
        if (dtStatusFailed(status) || count == 0 || impl_->path[count - 1] != ref)
            return no_route("nav: agent " + quoted(agent) + " cannot reach " + describe(at) + "; it stands still");
        ag->corridor.setCorridor(&at.x, impl_->path.data(), count);
        // The walls near the agent serve only obstacle avoidance; an agent alone on the mesh,
        // which does not avoid, keeps the ones it has (they are refreshed as it walks) instead
        // of a search of its neighbourhood at every new path.
        if (ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) ag->boundary.reset();
        ag->partial = false;
    }
    ag->targetRef = ref;
    dtVcopy(ag->targetPos, &at.x);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, impl_->query.get(), &impl_->filter);
    agent.has_destination_ = true;
    agent.has_path_ = true;
    agent.destination_ = at;
    agent.destination_poly_ = ref;
    agent.logged_no_route_ = false;
    return true;
}

bool NavWorld::warp(NavAgent& agent, Vec3 position) {
    agent.object().set_position(position);
    if (!impl_->crowd) {
        if (agent.is_active_and_enabled()) log_off_mesh(agent);
        return false;
    }
    if (!agent.is_active_and_enabled()) {
        dtPolyRef ref = 0;
        Vec3 at;
        return impl_->snap(position - up_axis * agent.base_offset, ref, at);
    }
    bool had_destination = agent.has_destination_;
    Vec3 destination = agent.destination_;
    unplace(agent);
    agent.logged_off_mesh_ = false;
    place(agent);
    if (agent.crowd_index_ < 0) {
        agent.has_destination_ = false;
        return false;
    }
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent.crowd_index_);
    agent.object().set_position(to_vec(ag->npos) + up_axis * agent.base_offset);
    agent.has_destination_ = false;
    if (had_destination) set_destination(agent, destination);
    return true;
}

float NavWorld::remaining_distance(const NavAgent& agent) const {
    if (!agent.has_path_ || agent.crowd_index_ < 0 || !impl_->crowd) return 0.0f;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent.crowd_index_);
    int count = 0;
    impl_->query->findStraightPath(ag->npos, ag->targetPos, ag->corridor.getPath(), ag->corridor.getPathCount(),
                                   impl_->straight.data(), nullptr, nullptr, &count, max_path_polys);
    float d = 0.0f;
    for (int i = 1; i < count; ++i)
        d += glm::distance(to_vec(&impl_->straight[(i - 1) * 3]), to_vec(&impl_->straight[i * 3]));
    return d;
}

Vec3 NavWorld::velocity(const NavAgent& agent) const {
    if (agent.crowd_index_ < 0 || !impl_->crowd) return Vec3(0.0f);
    return to_vec(impl_->crowd->getAgent(agent.crowd_index_)->vel);
}

void NavWorld::move_agents(float dt) {
    for (NavAgent* a : impl_->agents)
        if (!a->placed_ && a->is_active_and_enabled() && !a->object().is_destroyed()) place(*a);
    if (!impl_->crowd) return;
    dtCrowd& crowd = *impl_->crowd;
    const int in_crowd = impl_->agents_in_crowd();

    // The speed handed to the crowd this step. Acceleration limits how fast the speed changes;
    // the direction follows the path at once (the crowd would otherwise spend the acceleration
    // on turning and swing wide of every corner), so the crowd is given an acceleration it never
    // reaches. Under auto-braking the speed is no more than stops the agent at the end of its
    // stopping distance. The crowd also slows every agent down within two radii of its path's
    // end by the distance left; that is divided back out, as braking is ours.
    for (NavAgent* a : impl_->agents) {
        if (a->crowd_index_ < 0) continue;
        const dtCrowdAgent* ag = crowd.getAgent(a->crowd_index_);
        float wanted = a->is_stopped || !a->has_path_ ? 0.0f : std::max(a->speed, 0.0f);
        float left = a->has_path_ ? corner_distance(*ag) : -1.0f;
        bool end_in_sight = left >= 0.0f && ag->ncorners > 0;
        if (end_in_sight && a->auto_braking)
            wanted = std::min(wanted, std::sqrt(2.0f * std::max(a->acceleration, 0.0f) *
                                                std::max(left - a->stopping_distance, 0.0f)));
        float current = glm::length(to_vec(ag->vel));
        float change = std::max(a->acceleration, 0.0f) * dt;
        float speed = std::max(std::clamp(wanted, current - change, current + change), 0.0f);
        if (end_in_sight) {
            float slow_radius = std::max(a->radius, 0.01f) * 2.0f;
            float to_end = std::min(distance_2d(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]), slow_radius);
            speed *= slow_radius / std::max(to_end, slow_radius * 1e-3f);
        }
        dtCrowdAgentParams p = impl_->agent_params(*a, speed, in_crowd);
        const bool avoided = ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE;
        crowd.updateAgentParameters(a->crowd_index_, &p);
        // An agent that starts avoiding (a second one came) looks at its walls afresh.
        if (!avoided && (p.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
            crowd.getEditableAgent(a->crowd_index_)->boundary.reset();
    }
    if (dt > 0.0f) crowd.update(dt, nullptr);

    for (NavAgent* a : impl_->agents) {
        if (a->crowd_index_ < 0) continue;
        const dtCrowdAgent* ag = crowd.getAgent(a->crowd_index_);
        Vec3 velocity = to_vec(ag->vel);
        if (a->has_path_) {
            float left = corner_distance(*ag);
            float reach = std::max(arrive_distance, glm::length(velocity) * dt);
            if (left >= 0.0f && left <= std::max(a->stopping_distance, 0.0f) + reach) {
                stand_still(*a);
                velocity = Vec3(0.0f);
            }
        }
        Object& o = a->object();
        o.set_position(to_vec(ag->npos) + up_axis * a->base_offset);
        Vec3 travel(velocity.x, 0.0f, velocity.z);
        if (glm::length(travel) > 1e-3f && a->angular_speed > 0.0f && dt > 0.0f) {
            Vec3 facing = o.forward();
            facing.y = 0.0f;
            float turn = yaw_of(travel) - (glm::length(facing) > 1e-6f ? yaw_of(facing) : 0.0f);
            turn = std::remainder(turn, 360.0f);
            float most = a->angular_speed * dt;
            turn = std::clamp(turn, -most, most);
            if (turn != 0.0f) o.set_rotation(angle_axis(turn, up_axis) * o.rotation());
        }
    }
}

// ---- queries -----------------------------------------------------------------------------

bool NavWorld::find_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    corners.clear();
    if (!impl_->query) return false;
    dtPolyRef start = 0, end = 0;
    Vec3 a, b;
    if (!impl_->snap(from, start, a) || !impl_->snap(to, end, b)) return false;
    // When the straight line between the ends stays on the mesh it is the shortest path, and
    // one walk along it is much cheaper than a search.
    float hit = 0.0f;
    float normal[3];
    int count = 0;
    dtStatus status = impl_->query->raycast(start, &a.x, &b.x, &impl_->filter, &hit, normal, impl_->path.data(), &count,
                                            max_path_polys);
    if (dtStatusSucceed(status) && hit == FLT_MAX && count > 0 && impl_->path[count - 1] == end) {
        corners.assign({a, b});
        return true;
    }
    status = impl_->query->findPath(start, end, &a.x, &b.x, &impl_->filter, impl_->path.data(), &count, max_path_polys);
    if (dtStatusFailed(status) || count == 0 || impl_->path[count - 1] != end) return false;
    int n = 0;
    status = impl_->query->findStraightPath(&a.x, &b.x, impl_->path.data(), count, impl_->straight.data(), nullptr,
                                            nullptr, &n, max_path_polys);
    if (dtStatusFailed(status) || n == 0) return false;
    corners.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) corners.push_back(to_vec(&impl_->straight[i * 3]));
    return true;
}

bool NavWorld::nearest_point(Vec3 p, Vec3& out, float horizontal_radius, float vertical_half_extent) {
    if (!impl_->query) return false;
    dtPolyRef ref = 0;
    return impl_->nearest_in_box(p, horizontal_radius, vertical_half_extent, ref, out);
}

bool NavWorld::nearest_reachable_point(Vec3 from, Vec3 target, Vec3& out) {
    if (!impl_->query) return false;
    dtPolyRef start = 0;
    Vec3 a;
    if (!impl_->snap(from, start, a)) return false;
    // A search with no distance limit visits every polygon joined to the start, so the
    // closest point of each is a candidate; the node pool holds the whole mesh.
    std::vector<dtPolyRef>& reached = impl_->reached;
    reached.resize(static_cast<std::size_t>(std::max(polygon_count(), 1)));
    int count = 0;
    dtStatus status = impl_->query->findPolysAroundCircle(start, &a.x, FLT_MAX / 4.0f, &impl_->filter, reached.data(),
                                                          nullptr, nullptr, &count, static_cast<int>(reached.size()));
    if (dtStatusFailed(status) || count == 0) return false;
    float best = FLT_MAX;
    for (int i = 0; i < count; ++i) {
        float on_poly[3];
        if (dtStatusFailed(impl_->query->closestPointOnPoly(reached[static_cast<std::size_t>(i)], &target.x, on_poly,
                                                            nullptr)))
            continue;
        const float d = glm::distance(to_vec(on_poly), target);
        if (d < best) {
            best = d;
            out = to_vec(on_poly);
        }
    }
    return best < FLT_MAX;
}

void NavWorld::for_each_polygon(const std::function<void(const Vec3* verts, int count)>& visit) const {
    if (!impl_->mesh) return;
    const dtNavMesh& mesh = *impl_->mesh;
    Vec3 corners[DT_VERTS_PER_POLYGON];
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            for (int j = 0; j < poly.vertCount; ++j) corners[j] = to_vec(&tile->verts[poly.verts[j] * 3]);
            visit(corners, poly.vertCount);
        }
    }
}

// ---- NavAgent ----------------------------------------------------------------------------

bool NavAgent::set_destination(Vec3 target) { return world_ ? world_->set_destination(*this, target) : false; }

float NavAgent::remaining_distance() const { return world_ ? world_->remaining_distance(*this) : 0.0f; }

Vec3 NavAgent::velocity() const { return world_ ? world_->velocity(*this) : Vec3(0.0f); }

void NavAgent::reset_path() {
    if (world_) world_->stand_still(*this);
    has_path_ = false;
    has_destination_ = false;
}

bool NavAgent::warp(Vec3 position) {
    if (world_) return world_->warp(*this, position);
    object().set_position(position);
    return false;
}

void NavAgent::on_enabled_changed() {
    if (world_) world_->agent_state_changed(*this);
}

void NavAgent::on_object_active_changed() {
    if (world_) world_->agent_state_changed(*this);
}

}  // namespace engine
