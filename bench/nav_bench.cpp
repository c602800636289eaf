// Navigation cost: the `nav F M` reference workload (an agent patrolling two floors joined by a
// ramp, with M path queries a frame) and the mesh build of a three-storey house.
//
// Output includes the lines
//   RESULT workload=nav F=600 M=10 per_frame_us=X check=ok
//   BAKE level=nav bake_ms=X polygons=N
//   BAKE level=house bake_ms=X reuse_ms=Y polygons=N check=ok
// per_frame_us is the median over the repetitions of the whole frame (engine frame, agent step,
// M queries); bake times are medians too, measured apart from the frames, of full builds
// (reuse_ms: the same house loaded again, its mesh reused).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

namespace {

using engine::Vec3;

constexpr int frames_per_run = 600;
constexpr int queries_per_frame = 10;
constexpr double frame_time = 1.0 / 60.0;

using bench_support::quiet;

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A static box collider on an object of its own: centre, half extents, optional turn about x.
void add_box(engine::Scene& scene, const std::string& name, Vec3 center, Vec3 half, bool walkable,
             float pitch_degrees = 0.0f) {
    engine::Object& o = scene.create_object(name);
    o.set_local_position(center);
    o.set_local_rotation(engine::angle_axis(pitch_degrees, engine::right_axis));
    auto& box = o.add_component<engine::BoxCollider>();
    box.set_size(half * 2.0f);
    box.walkable = walkable;
}

// Opens an empty screen, lets `make` fill it, and builds its mesh with `params`.
engine::NavWorld* open_level(engine::Engine& e, void (*make)(engine::Scene&), const engine::NavMeshParams& params) {
    if (!e.open_scene_text(R"({"objects": []})", "nav bench")) return nullptr;
    engine::Scene& scene = *e.scene();
    make(scene);
    if (!engine::find_nav_world(scene)) scene.add_module(engine::make_nav_world());
    engine::NavWorld* world = engine::find_nav_world(scene);
    world->build(params);
    return world->has_mesh() ? world : nullptr;
}

// ---- the nav workload --------------------------------------------------------------------

const Vec3 waypoints[3] = {{3, 0, 2}, {6, 3, 20}, {-11, 0, -4}};

void make_nav_level(engine::Scene& s) {
    add_box(s, "lower", {0, -0.25f, 0}, {15, 0.25f, 7.5f}, true);
    add_box(s, "upper", {0, 2.75f, 21}, {15, 0.25f, 7.5f}, true);
    // Top face from (y 0, z 7.5) to (y 3, z 13.5): 6 along, 3 up; the box hangs 0.1 under it.
    const float run = 6.0f, rise = 3.0f, length = std::sqrt(run * run + rise * rise), thickness = 0.2f;
    const float pitch = -glm::degrees(std::atan2(rise, run));
    Vec3 top_middle(10, 1.5f, 10.5f);
    Vec3 normal(0, run / length, -rise / length);
    add_box(s, "ramp", top_middle - normal * (thickness * 0.5f), {2, thickness * 0.5f, length * 0.5f}, true, pitch);
    add_box(s, "obstacle1", {-5, 1, 0}, {1.5f, 1, 2}, false);
    add_box(s, "obstacle2", {3, 1, -3.5f}, {1, 1, 1}, false);
    add_box(s, "obstacle3", {-9, 1, 4}, {1, 1, 1}, false);
    add_box(s, "obstacle4", {0, 4, 21}, {2, 1, 2}, false);
    add_box(s, "obstacle5", {-9, 4, 18}, {1, 1, 3}, false);
}

engine::NavMeshParams nav_level_params() {
    engine::NavMeshParams p;
    p.cell_size = 0.3f;
    p.cell_height = 0.2f;
    p.agent_height = 2.0f;
    p.agent_radius = 0.6f;
    p.agent_max_climb = 0.9f;
    p.agent_max_slope = 45.0f;
    p.min_region_size = 12.0f;
    // Free in the workload: the open floors cut into layers, regions merged whatever their size
    // and long border edges left whole (none moves the mesh's outline), which gives fewer
    // polygons for every query to cross (24 against 29 cut by watershed).
    p.merge_region_size = 1000.0f;
    p.edge_max_length = 0.0f;
    p.partition = engine::NavPartition::layers;
    // One agent walks the level: a crowd of a few places, which each crowd step walks.
    p.max_agents = 4;
    return p;
}

// The patrol script: whenever the agent has no path, it heads for the next waypoint.
class Patrol : public engine::Behaviour {
public:
    engine::NavAgent* agent = nullptr;
    int target = 0;  // the waypoint it is walking to
    bool sent_ok = true;

    void update() override {
        if (agent->has_path()) return;
        target = (target + 1) % 3;
        sent_ok = agent->set_destination(waypoints[target]) && sent_ok;
    }
};

Vec3 random_floor_point(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-15.0f, 15.0f), z(-7.5f, 7.5f);
    bool upper = std::bernoulli_distribution(0.5)(rng);
    return {x(rng), upper ? 3.0f : 0.0f, z(rng) + (upper ? 21.0f : 0.0f)};
}

// A path between the floors crosses the band between them (z 7.5 .. 13.5) over the ramp
// (x 8 .. 12) and nowhere else.
bool crosses_by_ramp(const std::vector<Vec3>& corners) {
    bool crossed = false;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        Vec3 a = corners[i - 1], b = corners[i];
        float z0 = std::max(std::min(a.z, b.z), 7.5f), z1 = std::min(std::max(a.z, b.z), 13.5f);
        if (z0 > z1) continue;
        for (float z : {z0, z1}) {
            float t = std::abs(b.z - a.z) > 1e-6f ? (z - a.z) / (b.z - a.z) : 0.0f;
            float x = a.x + (b.x - a.x) * t;
            if (x < 8.0f - 1e-3f || x > 12.0f + 1e-3f) return false;
        }
        crossed = true;
    }
    return crossed;
}

struct NavRun {
    double per_frame_us = 0.0;
    std::vector<int> arrivals;  // waypoint index per arrival, in order
    int upper_arrival_frame = -1;
    bool ok = false;
    std::string failure;
};
std::vector<NavRun> nav_runs;
std::vector<double> nav_bakes_ms;
int nav_polygons = 0;

void BM_NavWorkload(benchmark::State& state) {
    for (auto _ : state) {
        NavRun result;
        engine::Engine e(quiet());
        engine::NavWorld::clear_mesh_cache();
        engine::NavWorld* world = open_level(e, make_nav_level, nav_level_params());
        if (!world) {
            state.SkipWithError("the nav level gave no mesh");
            return;
        }
        nav_bakes_ms.push_back(world->last_build_milliseconds());
        nav_polygons = world->polygon_count();

        engine::Object& walker = e.scene()->create_object("walker");
        walker.set_local_position(waypoints[0]);
        auto& agent = walker.add_component<engine::NavAgent>();
        agent.speed = 2.5f;
        agent.acceleration = 1.0f;
        agent.auto_braking = false;
        agent.radius = 0.6f;
        auto& patrol = walker.add_component<Patrol>();
        patrol.agent = &agent;
        e.scene()->activate_new(walker);

        std::mt19937 rng(20240601u);
        std::vector<Vec3> ends(static_cast<std::size_t>(frames_per_run * queries_per_frame * 2));
        for (Vec3& p : ends) p = random_floor_point(rng);
        std::vector<Vec3> corners;
        corners.reserve(256);
        int empty = 0, wrong_crossing = 0;
        bool had_path = false, on_ramp_ok = true, went_up = false;

        auto started = std::chrono::steady_clock::now();
        std::size_t q = 0;
        for (int f = 0; f < frames_per_run; ++f) {
            for (int i = 0; i < queries_per_frame; ++i, q += 2) {
                bool found = world->find_path(ends[q], ends[q + 1], corners);
                empty += !found || corners.empty();
                if (found && (ends[q].y != ends[q + 1].y) && !crosses_by_ramp(corners)) ++wrong_crossing;
            }
            e.run_frame(frame_time);
            // Observation only: what the agent did this frame.
            Vec3 at = walker.position();
            if (at.z > 7.6f && at.z < 13.4f) on_ramp_ok = on_ramp_ok && at.x > 8.0f && at.x < 12.0f;
            went_up = went_up || at.y > 2.9f;
            if (had_path && !agent.has_path()) {
                Vec3 goal = waypoints[patrol.target];
                bool there = std::hypot(at.x - goal.x, at.z - goal.z) < 0.1f && std::abs(at.y - goal.y) < 0.25f;
                result.arrivals.push_back(there ? patrol.target : -1);
                if (there && patrol.target == 1 && result.upper_arrival_frame < 0) result.upper_arrival_frame = f + 1;
            }
            had_path = agent.has_path();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        result.per_frame_us = seconds * 1e6 / frames_per_run;

        bool in_order = !result.arrivals.empty();
        for (std::size_t i = 0; i < result.arrivals.size(); ++i)
            in_order = in_order && result.arrivals[i] == static_cast<int>((i + 1) % 3);
        int upper_visits = static_cast<int>(std::count(result.arrivals.begin(), result.arrivals.end(), 1));
        if (!patrol.sent_ok)
            result.failure = "a waypoint could not be sent";
        else if (!in_order)
            result.failure = "the agent did not arrive at its waypoints in order";
        else if (upper_visits != 1)
            result.failure = "the upper waypoint was reached " + std::to_string(upper_visits) + " times";
        else if (!went_up || !on_ramp_ok)
            result.failure = "the agent did not climb by the ramp";
        else if (empty)
            result.failure = std::to_string(empty) + " queries came back empty";
        else if (wrong_crossing)
            result.failure = std::to_string(wrong_crossing) + " paths between floors missed the ramp";
        result.ok = result.failure.empty();
        state.counters["upper_arrival_frame"] = result.upper_arrival_frame;
        nav_runs.push_back(result);
        if (!result.ok) {
            state.SkipWithError(("check failed: " + result.failure).c_str());
            return;
        }
    }
}
BENCHMARK(BM_NavWorkload)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// ---- the house ---------------------------------------------------------------------------

// Three storeys 30 x 20 (x -15..15, z -10..10) with floors at y 0, 3 and 6, outer walls,
// inner walls with doorways, furniture, and a straight stair of 15 steps (0.2 up, 0.3 along)
// from each floor to the next, through an opening in the floor above.
struct Opening {
    float x0, x1, z0, z1;
};
const Opening stairwells[2] = {{11, 13, -8, -3.5f}, {6, 8, -8, -3.5f}};

void add_slab(engine::Scene& s, int storey, const Opening* hole) {
    const float y = 3.0f * static_cast<float>(storey) - 0.15f;
    const std::string name = "floor" + std::to_string(storey);
    auto piece = [&](const char* part, float x0, float x1, float z0, float z1) {
        add_box(s, name + part, {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}, {(x1 - x0) * 0.5f, 0.15f, (z1 - z0) * 0.5f},
                true);
    };
    if (!hole) {
        piece("", -15, 15, -10, 10);
        return;
    }
    piece("a", -15, hole->x0, -10, 10);
    piece("b", hole->x1, 15, -10, 10);
    piece("c", hole->x0, hole->x1, -10, hole->z0);
    piece("d", hole->x0, hole->x1, hole->z1, 10);
}

void make_house(engine::Scene& s) {
    for (int storey = 0; storey < 3; ++storey) {
        add_slab(s, storey, storey == 0 ? nullptr : &stairwells[storey - 1]);
        const float base = 3.0f * static_cast<float>(storey);
        const float wall_y = base + 1.35f;
        const std::string tag = std::to_string(storey);
        // Outer walls.
        add_box(s, "north" + tag, {0, wall_y, 10.1f}, {15.2f, 1.35f, 0.1f}, false);
        add_box(s, "south" + tag, {0, wall_y, -10.1f}, {15.2f, 1.35f, 0.1f}, false);
        add_box(s, "east" + tag, {15.1f, wall_y, 0}, {0.1f, 1.35f, 10}, false);
        add_box(s, "west" + tag, {-15.1f, wall_y, 0}, {0.1f, 1.35f, 10}, false);
        // A wall along x = 0 with a doorway at z -1..1, and one along z = 2 (x 0..15) with a
        // doorway at x 4..5.5.
        add_box(s, "inner_a" + tag, {0, wall_y, -5.5f}, {0.1f, 1.35f, 4.5f}, false);
        add_box(s, "inner_b" + tag, {0, wall_y, 5.5f}, {0.1f, 1.35f, 4.5f}, false);
        add_box(s, "inner_c" + tag, {2, wall_y, 2}, {2, 1.35f, 0.1f}, false);
        add_box(s, "inner_d" + tag, {10.25f, wall_y, 2}, {4.75f, 1.35f, 0.1f}, false);
        // Furniture: a table, a bed, a wardrobe, a sofa.
        add_box(s, "table" + tag, {-8, base + 0.4f, 4}, {1, 0.4f, 0.6f}, false);
        add_box(s, "bed" + tag, {-11, base + 0.3f, -6}, {1, 0.3f, 1.8f}, false);
        add_box(s, "wardrobe" + tag, {-3, base + 1.0f, 9.2f}, {1, 1.0f, 0.4f}, false);
        add_box(s, "sofa" + tag, {8, base + 0.4f, 7}, {2, 0.4f, 0.6f}, false);
        if (storey == 2) continue;
        const Opening& w = stairwells[storey];
        for (int step = 0; step < 15; ++step) {
            float top = base + 0.2f * static_cast<float>(step + 1);
            float z0 = w.z0 + 0.3f * static_cast<float>(step);
            add_box(s, "stair" + tag + "_" + std::to_string(step),
                    {(w.x0 + w.x1) * 0.5f, (base + top) * 0.5f, z0 + 0.15f},
                    {(w.x1 - w.x0) * 0.5f, (top - base) * 0.5f, 0.15f}, true);
        }
    }
}

std::vector<double> house_bakes_ms, house_reuses_ms;
int house_polygons = 0;
bool house_ok = true;

// A full build each time, then loads of the same house that reuse the built mesh (as each
// night's reload of the house does).
void BM_HouseBake(benchmark::State& state) {
    engine::Engine e(quiet());
    engine::NavWorld::clear_mesh_cache();
    engine::NavWorld* world = open_level(e, make_house, engine::NavMeshParams{});
    if (!world) {
        state.SkipWithError("the house gave no mesh");
        house_ok = false;
        return;
    }
    for (auto _ : state) {
        engine::NavWorld::clear_mesh_cache();
        world->build();
        house_bakes_ms.push_back(world->last_build_milliseconds());
    }
    for (int i = 0; i < 5; ++i) {
        world->build();
        house_reuses_ms.push_back(world->last_build_milliseconds());
    }
    house_polygons = world->polygon_count();
    // Every storey is reachable from the ground floor by the stairs.
    std::vector<Vec3> corners;
    for (float y : {3.0f, 6.0f}) house_ok = house_ok && world->find_path({-12, 0, 8}, {-12, y, 8}, corners);
    if (!house_ok) state.SkipWithError("check failed: the storeys are not joined by the stairs");
}
BENCHMARK(BM_HouseBake)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int status = 0;
    if (!nav_runs.empty()) {
        std::vector<double> per_frame;
        const NavRun* failed = nullptr;
        for (const NavRun& r : nav_runs) {
            per_frame.push_back(r.per_frame_us);
            if (!r.ok && !failed) failed = &r;
        }
        std::printf("RESULT workload=nav F=%d M=%d per_frame_us=%.2f check=%s\n", frames_per_run, queries_per_frame,
                    median(per_frame), failed ? "failed" : "ok");
        if (failed) {
            std::printf("nav check failed: %s\n", failed->failure.c_str());
            status = 1;
        } else {
            std::printf("nav: the agent reached the upper waypoint at frame %d\n",
                        nav_runs.front().upper_arrival_frame);
        }
        std::printf("BAKE level=nav bake_ms=%.2f polygons=%d\n", median(nav_bakes_ms), nav_polygons);
    }
    if (!house_bakes_ms.empty() || !house_ok) {
        std::printf("BAKE level=house bake_ms=%.2f reuse_ms=%.3f polygons=%d check=%s\n", median(house_bakes_ms),
                    median(house_reuses_ms), house_polygons, house_ok ? "ok" : "failed");
        if (!house_ok) status = 1;
    }
    return status;
}
