// The swarm workload, and the game's own cockroach swarm at the same sizes.
//
// swarm N F: N insects on the rectangle x and z from -10 to 10 at y = 0, each a scene object
// with its own behaviour, created at a random point with a random facing about the up axis and
// a first random target in the rectangle. Every frame each insect turns towards its target by
// spherical interpolation by the fraction 5 x frame time (clamped to 1), moves along its new
// facing by 1.0 x frame time, and when closer than 0.2 to the target draws a new random target.
// No physics bodies. F frames of 1/60 s (physics at 50 Hz, with nothing to simulate); the
// set-up and the checks are outside the timing, and the figure is the median of several runs.
//
// Checks after the timed frames: every insect stayed on y = 0 and inside the rectangle (grown
// by the slack of a turn: the arrival distance and the arc a turn carries an insect past its
// target), stands upright, moved no farther than speed x time from where it started, and the
// targets reached number about 0.56 per insect in 600 frames; and the insects' one-axis turn
// agrees with the engine's general look-at and slerp over 2,000 cases.
//
// insects N F: the game's Insects swarm in mode 0 with N cockroaches copied from a template
// with an animation controller (walk, and an idle-tagged rest of 0.5 s after each arrival), on
// the same rectangle, at the same speeds. Checks: N insects, each on the swarm's height, upright,
// inside the rectangle with the same slack, no farther than speed x time from its start, and in
// 60 more frames after the timed ones some insects rest.
//
// Output includes a line per workload and N:
//   RESULT workload=swarm N=1000 F=600 per_frame_us=X per_insect_ns=Y check=ok
//   RESULT workload=insects N=1000 F=600 per_frame_us=X per_insect_ns=Y check=ok

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/hazards/Insects.h"
#include "game/hazards/hazards_registry.h"
#include "game/registry.h"

namespace {

using engine::Vec3;

constexpr float half_side = 10.0f;         // the rectangle: -10 .. 10 in x and z
constexpr float speed = 1.0f;              // metres a second
constexpr float turn_rate = 5.0f;          // fraction of the remaining turn a second
constexpr float arrival = 0.2f;
// A turn from facing away carries an insect at most speed x ln 2 / turn_rate (0.14) past the
// point where it began to turn, which is within the arrival distance of a target inside.
constexpr float slack = arrival + 0.15f;
constexpr double frame_time = 1.0 / 60.0;

Vec3 random_point() {
    engine::Random& r = engine::random();
    float x = r.range_float(-half_side, half_side);
    float z = r.range_float(-half_side, half_side);
    return {x, 0.0f, z};
}

// A rotation about the up axis by the cosine and sine of its half angle: the quaternion
// (w, 0, y, 0).
struct HalfTurn {
    float w, y;
};

// The slerp from `from` towards the rotation that faces along (dx, dz) (yaw measured from +z
// towards +x), by `t` along the shorter arc: the one-axis case of the general look-at and
// slerp. The shorter arc between two rotations about one axis is half the turn between their
// facings taken within half a circle, so the facing (from the half angles, without trigonometry)
// and the direction give its cosine and sine through one dot and one cross product, and the
// result is `from` turned by t times that half. Turns below 0.1 rad, the insects' usual case,
// use series for the angle and its sine and cosine, cut where the next term falls below float
// precision.
HalfTurn turn_towards(HalfTurn from, float dx, float dz, float t) {
    float length2 = dx * dx + dz * dz;
    if (length2 < 1e-24f) {               // no direction: look_rotation's identity, facing +z
        dx = 0.0f;
        dz = 1.0f;
        length2 = 1.0f;
    }
    float inv = 1.0f / std::sqrt(length2);
    float facing_x = 2.0f * from.w * from.y;                  // sin of the facing's yaw
    float facing_z = from.w * from.w - from.y * from.y;       // its cos
    float c = (facing_x * dx + facing_z * dz) * inv;          // cos of the turn to the direction
    float s = (facing_z * dx - facing_x * dz) * inv;          // its sin
    float half_step_cos, half_step_sin;                        // cos and sin of t times half the turn
    if (c > 0.0f && std::fabs(s) < 0.1f) {
        float s2 = s * s;
        float x = 0.5f * t * s * (1.0f + s2 * (1.0f / 6.0f + s2 * (3.0f / 40.0f)));   // t * asin(s) / 2
        float x2 = x * x;
        half_step_sin = x * (1.0f - x2 * (1.0f / 6.0f - x2 * (1.0f / 120.0f)));
        half_step_cos = 1.0f - x2 * (0.5f - x2 * (1.0f / 24.0f));
    } else {
        float x = 0.5f * t * std::atan2(s, c);
        half_step_sin = std::sin(x);
        half_step_cos = std::cos(x);
    }
    return {from.w * half_step_cos - from.y * half_step_sin, from.y * half_step_cos + from.w * half_step_sin};
}

// One insect of the reference workload. Insects stay upright, so every rotation is one about
// the up axis and the turn towards the target is the one-axis slerp above.
class BenchInsect : public engine::Behaviour {
public:
    Vec3 start_position{0.0f};
    Vec3 target{0.0f};
    int reached = 0;
    float farthest = 0.0f;                 // the largest |x| or |z| the insect reached
    float highest = 0.0f;                  // the largest |y|

    void awake() override {
        engine::Object& o = object();
        o.set_local_position(random_point());
        o.set_local_rotation(engine::from_yaw_degrees(engine::random().range_float(0.0f, 360.0f)));
        start_position = o.local_position();
        target = random_point();
    }

    void update() override {
        engine::Object& o = object();
        const float dt = engine::time().delta();
        Vec3 p = o.local_position();
        HalfTurn facing = turn_towards({o.local_rotation().w, o.local_rotation().y}, target.x - p.x, target.z - p.z,
                                       std::min(turn_rate * dt, 1.0f));
        // Forward (+z) turned by (w, 0, y, 0).
        Vec3 ahead{2.0f * facing.w * facing.y, 0.0f, 1.0f - 2.0f * facing.y * facing.y};
        p += ahead * (speed * dt);
        o.set_local_rotation(engine::Quat(facing.w, 0.0f, facing.y, 0.0f));
        o.set_local_position(p);
        farthest = std::max({farthest, std::fabs(p.x), std::fabs(p.z)});
        highest = std::max(highest, std::fabs(p.y));
        Vec3 to_target = p - target;
        if (glm::dot(to_target, to_target) < arrival * arrival) {
            target = random_point();
            ++reached;
        }
    }
};

void register_once() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry& r = engine::registry();
    game::register_all(r);
    r.add<BenchInsect>("BenchInsect");
}

using bench_support::quiet;

std::string swarm_scene(int n) {
    std::string s = R"({"objects": [)";
    s.reserve(static_cast<std::size_t>(n) * 64 + 64);
    for (int i = 0; i < n; ++i) {
        s += i ? ",\n" : "\n";
        s += R"({"name": "i)" + std::to_string(i) + R"(", "components": [{"type": "BenchInsect"}]})";
    }
    return s + "]}";
}

std::string insects_scene(int n) {
    std::string slots;
    slots.reserve(static_cast<std::size_t>(n) * 6);
    for (int i = 0; i < n; ++i) slots += i ? ", null" : "null";
    return R"({"objects": [
      {"name": "swarm", "components": [
        {"type": "Insects", "TheNumberCockroach": )" + std::to_string(n) + R"(, "SpeedMove": 1, "Mode": 0,
         "MinX": -10, "MaxX": 10, "MinZ": -10, "MaxZ": 10, "Cockroach": [)" + slots + R"(],
         "CockroachPrefab": "roach"}]},
      {"name": "roach", "active": false, "components": [
        {"type": "Animator", "parameters": [{"name": "idle", "type": "int"}],
         "states": [{"name": "walk", "tag": "Walk"}, {"name": "rest", "tag": "Idle", "length": 0.5}],
         "transitions": [
           {"from": "walk", "to": "rest", "conditions": [{"parameter": "idle", "mode": "equals", "value": 1}]},
           {"from": "rest", "to": "walk", "exit_time": 1}]},
        {"type": "InsetChild", "SpeedRotate": 5, "DistanceStop": 0.2, "NameParametrIdle": "idle",
         "TagAnimationIdle": "Idle", "_Animator": "roach"}]}
    ]})";
}

bool upright(const engine::Object& o) { return glm::dot(o.rotation() * engine::up_axis, engine::up_axis) > 0.9999f; }

// Empty when the insects' one-axis turn agrees with the general look-at and slerp over a spread
// of facings, directions (near, opposite and sideways) and fractions; otherwise the first case
// that does not.
std::string check_turn() {
    engine::Random r(7);
    for (int i = 0; i < 2000; ++i) {
        engine::Quat from = engine::from_yaw_degrees(r.range_float(0.0f, 360.0f));
        float heading = i % 4 == 0 ? r.range_float(-2.0f, 2.0f) : r.range_float(0.0f, 360.0f);   // some nearly ahead
        engine::Quat direction = i % 4 == 0 ? from * engine::from_yaw_degrees(heading) : engine::from_yaw_degrees(heading);
        Vec3 d = direction * engine::forward_axis * r.range_float(0.01f, 20.0f);
        float t = i % 8 == 1 ? 1.0f : r.range_float(0.0f, 0.5f);
        engine::Quat expected = engine::slerp(from, engine::look_rotation(d), t);
        HalfTurn got = turn_towards({from.w, from.y}, d.x, d.z, t);
        float sign = expected.w * got.w + expected.y * got.y < 0.0f ? -1.0f : 1.0f;   // q and -q are one rotation
        if (std::fabs(expected.w - sign * got.w) > 1e-5f || std::fabs(expected.y - sign * got.y) > 1e-5f ||
            std::fabs(expected.x) > 1e-6f || std::fabs(expected.z) > 1e-6f)
            return "the one-axis turn differs from slerp and look-at (case " + std::to_string(i) + ")";
    }
    return {};
}

// Empty when the reference run did its work; otherwise what went wrong.
std::string check_swarm(engine::Scene& scene, int n, int frames, int* reached_total) {
    const float travel = speed * static_cast<float>(frames * frame_time) + 1e-3f;
    int count = 0;
    *reached_total = 0;
    for (const auto& o : scene.objects()) {
        auto* insect = o->get_component<BenchInsect>();
        if (!insect) continue;
        ++count;
        const std::string who = "insect " + o->name();
        if (insect->highest > 1e-5f || std::fabs(o->position().y) > 1e-5f) return who + " left y = 0";
        if (!upright(*o)) return who + " is not upright";
        if (insect->farthest > half_side + slack) return who + " left the rectangle: " + std::to_string(insect->farthest);
        if (glm::distance(o->position(), insect->start_position) > travel) return who + " moved farther than speed x time";
        *reached_total += insect->reached;
    }
    if (count != n) return std::to_string(count) + " insects, not " + std::to_string(n);
    // About 0.56 targets an insect in 10 s (the mean distance between two points of the square
    // is about 10.4 m at 1 m/s); small swarms scatter more.
    const double per_insect = double(*reached_total) / n * (600.0 / frames);
    if (per_insect < 0.35 || per_insect > 0.8)
        return std::to_string(*reached_total) + " targets reached by " + std::to_string(n) + " insects is implausible";
    return {};
}

std::string check_insects(engine::Engine& e, int n, int frames, const std::vector<Vec3>& start, int* resting) {
    engine::Scene& scene = *e.scene();
    const auto& slots = scene.find("swarm")->get_component<game::Insects>()->Cockroach;
    if (static_cast<int>(slots.size()) != n) return "the swarm has " + std::to_string(slots.size()) + " slots";
    const float travel = speed * static_cast<float>(frames * frame_time) + 1e-3f;
    for (int i = 0; i < n; ++i) {
        const engine::Object* o = slots[static_cast<std::size_t>(i)].get();
        const std::string who = "insect " + std::to_string(i);
        if (!o) return who + " is missing";
        Vec3 p = o->position();
        if (std::fabs(p.y) > 1e-5f) return who + " left the swarm's height";
        if (!upright(*o)) return who + " is not upright";
        if (std::max(std::fabs(p.x), std::fabs(p.z)) > half_side + slack) return who + " left the rectangle";
        if (glm::distance(p, start[static_cast<std::size_t>(i)]) > travel) return who + " moved farther than speed x time";
    }
    // Untimed: the rests come and go.
    *resting = 0;
    std::vector<bool> was(static_cast<std::size_t>(n), false);
    for (int f = 0; f < 60; ++f) {
        e.run_frame(frame_time);
        for (int i = 0; i < n; ++i) {
            bool idle = slots[static_cast<std::size_t>(i)]->get_component<engine::Animator>()->current_state_tag() == "Idle";
            if (idle && !was[static_cast<std::size_t>(i)]) ++*resting;
            was[static_cast<std::size_t>(i)] = idle;
        }
    }
    if (*resting == 0) return "no insect rested after reaching its point";
    return {};
}

void report_failure(benchmark::State& state, const char* workload, int n, const std::string& failed) {
    bench_support::fail(state, std::string(workload) + " N=" + std::to_string(n), failed);
}

void BM_Swarm(benchmark::State& state) {
    register_once();
    const int n = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    const std::string scene = swarm_scene(n);
    int reached = 0;
    for (auto _ : state) {
        engine::Engine e(quiet());
        std::string error;
        if (!e.open_scene_text(scene, "swarm bench", &error)) {
            report_failure(state, "swarm", n, error);
            return;
        }
        double seconds = bench_support::timed_frames(e, frames, frame_time);
        state.SetIterationTime(seconds);
        state.counters["per_frame_us"] = seconds * 1e6 / frames;
        state.counters["per_insect_ns"] = seconds * 1e9 / frames / n;
        std::string failed = check_swarm(*e.scene(), n, frames, &reached);
        if (failed.empty()) failed = check_turn();
        if (!failed.empty()) {
            report_failure(state, "swarm", n, failed);
            return;
        }
    }
    state.counters["N"] = n;
    state.counters["F"] = frames;
    state.counters["reached"] = reached;
}

void BM_Insects(benchmark::State& state) {
    register_once();
    const int n = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    const std::string scene = insects_scene(n);
    int resting = 0;
    for (auto _ : state) {
        engine::Engine e(quiet());
        std::string error;
        if (!e.open_scene_text(scene, "insects bench", &error)) {
            report_failure(state, "insects", n, error);
            return;
        }
        e.run_frame(frame_time);           // the swarm's start creates the insects
        std::vector<Vec3> start;
        for (const auto& r : e.scene()->find("swarm")->get_component<game::Insects>()->Cockroach)
            start.push_back(r ? r->position() : Vec3(0.0f));
        double seconds = bench_support::timed_frames(e, frames, frame_time);
        state.SetIterationTime(seconds);
        state.counters["per_frame_us"] = seconds * 1e6 / frames;
        state.counters["per_insect_ns"] = seconds * 1e9 / frames / n;
        std::string failed = check_insects(e, n, frames, start, &resting);
        if (!failed.empty()) {
            report_failure(state, "insects", n, failed);
            return;
        }
    }
    state.counters["N"] = n;
    state.counters["F"] = frames;
    state.counters["resting"] = resting;
}

BENCHMARK(BM_Swarm)
    ->Args({100, 600})
    ->Args({1000, 600})
    ->Args({10000, 600})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insects)
    ->Args({100, 600})
    ->Args({1000, 600})
    ->Args({10000, 600})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

using bench_support::counter;

// The RESULT line from each workload's median run.
void print_result(const benchmark::BenchmarkReporter::Run& r) {
    if (!bench_support::is_median(r)) return;
    const bool swarm = r.benchmark_name().rfind("BM_Swarm", 0) == 0;
    const int insects = int(counter(r, "N")), frames = int(counter(r, "F"));
    std::printf("RESULT workload=%s N=%d F=%d per_frame_us=%.1f per_insect_ns=%.1f check=%s\n", swarm ? "swarm" : "insects",
                insects, frames, counter(r, "per_frame_us"), counter(r, "per_insect_ns"),
                bench_support::failures == 0 ? "ok" : "failed");
    if (swarm)
        std::printf("swarm N=%d F=%d: %d targets reached\n", insects, frames, int(counter(r, "reached")));
    else
        std::printf("insects N=%d F=%d: %d rests began in 60 frames after the timed ones\n", insects, frames,
                    int(counter(r, "resting")));
}

}  // namespace

int main(int argc, char** argv) {
    bench_support::ResultReporter reporter(print_result);
    bench_support::run(argc, argv, reporter);
    return bench_support::failures == 0 ? 0 : 1;
}
