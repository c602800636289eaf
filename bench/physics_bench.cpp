// The physics workload, on the engine's own scene objects and frame loop.
//
// A static floor box 100 x 1 x 100 with its top at y = 0. K dynamic 1 m cubes in a cube-like
// grid (side ceil(cbrt(K))) centred over the origin with spacing 1.5, the bottom layer at
// y = 1.5, each jittered by up to 0.2 in x and z and turned at random (up to 0.5 rad about x and
// z, fully about y), then dropped. A kinematic capsule (radius 0.4, 1.8 tall) walks along x at
// 4 units a second on the lane z = 30 under gravity, standing on what a ray finds below it,
// turning at x = +12 and -12 (starting at -12), through 20 trigger boxes of half extents
// (0.2, 1, 1) standing on the floor at x = -9.5, -8.5, ..., 9.5 that count the capsule's
// enters and exits. F frames of 1/60 s, physics at 50 Hz; the set-up and the checks are outside
// the timing, and the figure is the median of several runs.
//
// Checks after the timed frames: each trigger's enter and exit counts equal those worked out
// from the capsule's positions; the capsule stayed on the floor; every cube fell, none sank
// through the floor or left it.
//
// Output includes a line per K:
//   RESULT workload=physics K=1000 F=600 per_frame_us=X check=ok

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/registry.h"
#include "game/registry.h"

namespace {

using engine::Vec3;

constexpr float lane_z = 30.0f;
constexpr float capsule_radius = 0.4f;
constexpr float capsule_height = 1.8f;
constexpr float gate_half[3] = {0.2f, 1.0f, 1.0f};
constexpr int gate_count = 20;

float gate_x(int j) { return -9.5f + static_cast<float>(j); }

// Walks the lane under its own gravity, standing on whatever a ray finds below it, and notes
// where it is at every step.
class BenchWalker : public engine::Behaviour {
public:
    float speed = 4.0f;
    float turn_at = 12.0f;
    std::vector<Vec3> positions;           // the capsule's centre at each physics step

    void fixed_update() override {
        float dt = engine::time().delta();
        Vec3 p = object().position();
        p.x += direction_ * speed * dt;
        if (p.x >= turn_at) {
            p.x = turn_at;
            direction_ = -1.0f;
        } else if (p.x <= -turn_at) {
            p.x = -turn_at;
            direction_ = 1.0f;
        }
        fall_speed_ += 9.81f * dt;
        p.y -= fall_speed_ * dt;
        const float half = 0.5f * capsule_height;
        engine::RaycastHit hit;
        if (engine::raycast(object().scene(), p + Vec3(0, half, 0), Vec3(0, -1, 0), 2.0f * half, hit, &object()) &&
            hit.point.y >= p.y - half) {
            p.y = hit.point.y + half;
            fall_speed_ = 0.0f;
        }
        body()->move_position(p);
        positions.push_back(p);
    }

private:
    engine::Rigidbody* body() {
        if (!body_) body_ = object().get_component<engine::Rigidbody>();
        return body_;
    }
    engine::Rigidbody* body_ = nullptr;
    float direction_ = 1.0f;
    float fall_speed_ = 0.0f;
};

// Counts the walker's enters and exits; anything else passing is not counted.
class BenchGate : public engine::Behaviour {
public:
    int enters = 0;
    int exits = 0;
    void on_trigger_enter(engine::Collider& other) override {
        if (other.object().name() == "Walker") ++enters;
    }
    void on_trigger_exit(engine::Collider& other) override {
        if (other.object().name() == "Walker") ++exits;
    }
};

void register_once() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry& r = engine::registry();
    game::register_all(r);
    r.add<BenchWalker>("BenchWalker");
    r.add<BenchGate>("BenchGate");
}

using bench_support::quiet;

std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(v));
    return buffer;
}

std::string vec(Vec3 v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "[%.6f, %.6f, %.6f]", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buffer;
}

struct Layout {
    std::string scene;
    std::vector<Vec3> cube_start;
};

Layout physics_scene(int cubes, std::uint32_t seed) {
    engine::Random rng(seed);
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(cubes)) - 1e-9));
    const float spacing = 1.5f;
    const float offset = 0.5f * static_cast<float>(side - 1) * spacing;
    const float to_degrees = 180.0f / 3.14159265f;
    Layout out;
    std::string& s = out.scene;
    s = R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]})";
    for (int i = 0; i < cubes; ++i) {
        int ix = i % side, iz = (i / side) % side, iy = i / (side * side);
        Vec3 p(static_cast<float>(ix) * spacing - offset + rng.range_float(-0.2f, 0.2f),
               1.5f + static_cast<float>(iy) * spacing,
               static_cast<float>(iz) * spacing - offset + rng.range_float(-0.2f, 0.2f));
        float rx = rng.range_float(-0.5f, 0.5f), ry = rng.range_float(0.0f, 2.0f * 3.14159265f),
              rz = rng.range_float(-0.5f, 0.5f);
        out.cube_start.push_back(p);
        s += ",\n{\"name\": \"cube" + std::to_string(i) + "\", \"position\": " + vec(p) + ", \"rotation\": " +
             vec(Vec3(rx, ry, rz) * to_degrees) +
             R"(, "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]})";
    }
    s += ",\n" R"({"name": "Walker", "position": )" + vec(Vec3(-12.0f, 0.5f * capsule_height, lane_z)) +
         R"(, "components": [{"type": "Rigidbody", "is_kinematic": true},
           {"type": "CapsuleCollider", "radius": )" + number(capsule_radius) + R"(, "height": )" + number(capsule_height) +
         R"(}, {"type": "BenchWalker"}]})";
    for (int j = 0; j < gate_count; ++j)
        s += ",\n{\"name\": \"gate" + std::to_string(j) + "\", \"position\": " + vec(Vec3(gate_x(j), 1.0f, lane_z)) +
             R"(, "components": [{"type": "BoxCollider", "is_trigger": true, "size": )" +
             vec(Vec3(gate_half[0], gate_half[1], gate_half[2]) * 2.0f) + R"(}, {"type": "BenchGate"}]})";
    s += "]}";
    return out;
}

// Whether the capsule with its centre at `p` touches gate j: the distance between its upright
// segment and the box, against its radius.
bool touches(Vec3 p, int j) {
    const float half_segment = 0.5f * capsule_height - capsule_radius;
    float dx = std::max(0.0f, std::fabs(p.x - gate_x(j)) - gate_half[0]);
    float dz = std::max(0.0f, std::fabs(p.z - lane_z) - gate_half[2]);
    float low = p.y - half_segment, high = p.y + half_segment;
    float dy = std::max({0.0f, low - 2.0f * gate_half[1], 0.0f - high});
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= capsule_radius;
}

// Empty when the run did its work; otherwise what went wrong.
std::string check(engine::Scene& scene, const Layout& layout, int frames, int* enters_total, int* exits_total) {
    auto* walker = scene.find("Walker")->get_component<BenchWalker>();
    const std::vector<Vec3>& steps = walker->positions;
    int expected_steps = static_cast<int>(std::lround(frames / 60.0 / 0.02));
    if (static_cast<int>(steps.size()) != expected_steps)
        return "the walker took " + std::to_string(steps.size()) + " steps, not " + std::to_string(expected_steps);
    *enters_total = *exits_total = 0;
    for (int j = 0; j < gate_count; ++j) {
        int enters = 0, exits = 0;
        bool inside = false;
        for (Vec3 p : steps) {
            bool now = touches(p, j);
            enters += now && !inside;
            exits += inside && !now;
            inside = now;
        }
        auto* gate = scene.find("gate" + std::to_string(j))->get_component<BenchGate>();
        if (gate->enters != enters || gate->exits != exits)
            return "gate " + std::to_string(j) + " counted " + std::to_string(gate->enters) + " enters and " +
                   std::to_string(gate->exits) + " exits; the walker's positions give " + std::to_string(enters) +
                   " and " + std::to_string(exits);
        *enters_total += enters;
        *exits_total += exits;
    }
    if (*enters_total == 0) return "the walker never reached a gate";
    const float stand = 0.5f * capsule_height;
    for (Vec3 p : steps)
        if (std::fabs(p.y - stand) > 0.02f) return "the walker left the floor: y = " + std::to_string(p.y);
    if (std::fabs(scene.find("Walker")->position().y - stand) > 0.02f) return "the walker's object left the floor";
    for (std::size_t i = 0; i < layout.cube_start.size(); ++i) {
        Vec3 p = scene.find("cube" + std::to_string(i))->position();
        Vec3 start = layout.cube_start[i];
        if (!(p.y < start.y - 0.25f)) return "cube " + std::to_string(i) + " did not fall: y = " + std::to_string(p.y);
        if (p.y < 0.45f) return "cube " + std::to_string(i) + " sank into the floor: y = " + std::to_string(p.y);
        if (std::fabs(p.x) > 50.0f || std::fabs(p.z) > 50.0f || p.y > 20.0f)
            return "cube " + std::to_string(i) + " left the floor";
    }
    return {};
}


void BM_Physics(benchmark::State& state) {
    register_once();
    const int cubes = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    Layout layout = physics_scene(cubes, 1);
    int enters = 0, exits = 0, sleeping = 0;
    for (auto _ : state) {
        engine::Engine e(quiet());
        std::string error;
        if (!e.open_scene_text(layout.scene, "physics bench", &error)) {
            bench_support::fail(state, "physics K=" + std::to_string(cubes), error);
            return;
        }
        double seconds = bench_support::timed_frames(e, frames, 1.0 / 60.0);
        state.SetIterationTime(seconds);
        state.counters["per_frame_us"] = seconds * 1e6 / frames;
        if (const auto* physics = e.scene()->find_module<engine::PhysicsWorld>()) sleeping = physics->counts().sleeping;
        std::string failed = check(*e.scene(), layout, frames, &enters, &exits);
        if (!failed.empty()) {
            bench_support::fail(state, "physics K=" + std::to_string(cubes) + " F=" + std::to_string(frames), failed);
            return;
        }
    }
    state.counters["K"] = cubes;
    state.counters["F"] = frames;
    state.counters["enters"] = enters;
    state.counters["exits"] = exits;
    state.counters["sleeping"] = sleeping;     // cubes asleep after the last frame
}
BENCHMARK(BM_Physics)
    ->Args({100, 600})
    ->Args({1000, 600})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

using bench_support::counter;

// The RESULT line from each workload's median run.
void print_result(const benchmark::BenchmarkReporter::Run& r) {
    if (!bench_support::is_median(r)) return;
    const int cubes = int(counter(r, "K")), frames = int(counter(r, "F"));
    std::printf("RESULT workload=physics K=%d F=%d per_frame_us=%.1f check=%s\n", cubes, frames,
                counter(r, "per_frame_us"), bench_support::failures == 0 ? "ok" : "failed");
    std::printf("physics K=%d F=%d: the walker entered %d and left %d trigger boxes; %d cubes asleep at the end\n",
                cubes, frames, int(counter(r, "enters")), int(counter(r, "exits")), int(counter(r, "sleeping")));
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return bench_support::failures == 0 ? 0 : 1;
}
