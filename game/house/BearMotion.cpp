/*
 * Animates the bear procedurally from its speed and its animators' states. start records each
 * part's rest pose, and must do so before update first moves anything. Each frame update turns the
 * agent's speed into a swing size and a stride phase, derives the limb angles from the two, and
 * poses the parts whose animators run; the arms go through arm_pose, where a strike or wave
 * replaces the walking swing.
 */
#include "game/house/BearMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace game {

namespace {

constexpr float two_pi = 6.2831853f;

float smooth(float edge0, float edge1, float x) {
    // Gives 0 up to edge0 and 1 from edge1 on, with no jerk at either end; the edges must differ,
    // since their distance is the divisor.
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

engine::Quat pitch(float degrees) { return engine::angle_axis(degrees, engine::right_axis); }
engine::Quat roll(float degrees) { return engine::angle_axis(degrees, engine::forward_axis); }

// The strike, over the fraction t of its state: the arm swings up over the head (negative
// pitch brings a hanging arm forward and up), then comes down hard in front, and holds.
float strike_degrees(float t) {
    // The sum reaches -150 degrees at t = 0.45 and -50 at 0.65, then stays there even past t = 1,
    // because smooth clamps.
    return -150.0f * smooth(0.0f, 0.45f, t) + 100.0f * smooth(0.45f, 0.65f, t);
}

}  // namespace

void BearMotion::fields(engine::Fields<BearMotion>& f) {
    f.field("konnib", &BearMotion::konnib)
        .field("konnib1", &BearMotion::konnib1)
        .field("uksjalg", &BearMotion::uksjalg)
        .field("teinejalg", &BearMotion::teinejalg)
        .field("loob", &BearMotion::loob)
        .field("lopuslehvitab", &BearMotion::lopuslehvitab)
        .field("strikeState", &BearMotion::strikeState)
        .field("waveState", &BearMotion::waveState)
        .field("strideLength", &BearMotion::strideLength)
        .field("fullSpeed", &BearMotion::fullSpeed)
        .field("legSwing", &BearMotion::legSwing)
        .field("armSwing", &BearMotion::armSwing)
        .field("bobHeight", &BearMotion::bobHeight)
        .field("sway", &BearMotion::sway)
        .field("easeRate", &BearMotion::easeRate);
}

BearMotion::Part BearMotion::rest_pose_of(const engine::Ref<engine::Animator>& animator) {
    Part part;
    if (engine::Animator* a = animator.get()) {
        part.object = &a->object();
        part.rest_position = part.object->local_position();
        part.rest_rotation = part.object->local_rotation();
    }
    // Without an animator the object stays null, which makes moving reject the part.
    return part;
}

bool BearMotion::moving(const Part& part, const engine::Ref<engine::Animator>& animator) {
    const engine::Animator* a = animator.get();
    return part.object && a && a->is_active_and_enabled();
}

void BearMotion::pose(const Part& part, engine::Vec3 offset, engine::Quat turn) {
    // Builds on the rest pose rather than the current one, so frames do not add up and a zero
    // offset and turn restore it exactly. The object is not checked here; call moving first.
    part.object->set_local_position(part.rest_position + offset);
    part.object->set_local_rotation(part.rest_rotation * turn);
}

void BearMotion::start() {
    body_ = rest_pose_of(konnib);
    head_ = rest_pose_of(konnib1);
    left_leg_ = rest_pose_of(uksjalg);
    right_leg_ = rest_pose_of(teinejalg);
    strike_arm_ = rest_pose_of(loob);
    wave_arm_ = rest_pose_of(lopuslehvitab);
    agent_ = engine::Ref<engine::NavAgent>(object().get_component<engine::NavAgent>());
}

engine::Quat BearMotion::arm_pose(const engine::Ref<engine::Animator>& animator, float walk_degrees,
                                  float side) const {
    // Dereferenced unchecked: update calls this only after moving has found the animator.
    const engine::Animator& a = *animator.get();
    if (!strikeState.empty() && a.is_current_state(strikeState))
        return pitch(strike_degrees(static_cast<float>(a.normalized_time())));
    if (!waveState.empty() && a.is_current_state(waveState)) {
        // Time in the state, not a fraction of it, so the wave keeps its pace however long the
        // state is. The arm is fully raised at 0.4, and from 0.5 on it swings between 122 and 158
        // degrees.
        float t = static_cast<float>(a.state_time());
        float raised = 140.0f * smooth(0.0f, 0.4f, t);
        float wave = 18.0f * smooth(0.3f, 0.5f, t) * std::sin(two_pi * 2.0f * t);
        return roll(side * (raised + wave));
    }
    return pitch(walk_degrees);
}

void BearMotion::update() {
    const float dt = engine::time().delta();
    float speed = 0.0f;
    if (const engine::NavAgent* agent = agent_.get(); agent && agent->is_active_and_enabled()) {
        engine::Vec3 v = agent->velocity();
        // Vertical velocity is left out, so only ground speed drives the stride.
        speed = std::hypot(v.x, v.z);
    }
    const float target = fullSpeed > 0.0f ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 0.0f;
    const float step = easeRate * dt;
    // min and max stop the step at the target, so the swing settles exactly instead of jittering
    // around it; at a rate of 3 it goes from 0 to 1 in a third of a second.
    swing_ = swing_ < target ? std::min(target, swing_ + step) : std::max(target, swing_ - step);
    // At 2.5 m/s a 0.02 s frame covers 0.05 m, about 0.29 radians of a 1.1 m stride. Standing
    // still keeps the phase.
    if (strideLength > 0.0f) phase_ = std::fmod(phase_ + two_pi * speed * dt / strideLength, two_pi);

    const float s = std::sin(phase_);
    const float c = std::cos(phase_);
    // abs makes two rises per cycle, highest as the legs pass each other and zero when they are
    // furthest apart.
    const engine::Vec3 bob{0.0f, swing_ * bobHeight * std::abs(c), 0.0f};
    const float leg = swing_ * legSwing * s;
    const float arm = swing_ * armSwing * s;

    // A hanging limb swings forward under a negative pitch; each arm goes with the other leg.
    if (moving(left_leg_, uksjalg)) pose(left_leg_, engine::Vec3(0.0f), pitch(-leg));
    if (moving(right_leg_, teinejalg)) pose(right_leg_, engine::Vec3(0.0f), pitch(leg));
    if (moving(body_, konnib)) pose(body_, bob, roll(swing_ * sway * c));
    // The head tilts half as far as the body and the other way, which keeps it steadier.
    if (moving(head_, konnib1)) pose(head_, bob, roll(-0.5f * swing_ * sway * c));
    if (moving(strike_arm_, loob)) pose(strike_arm_, bob, arm_pose(loob, arm, -1.0f));
    if (moving(wave_arm_, lopuslehvitab)) pose(wave_arm_, bob, arm_pose(lopuslehvitab, -arm, 1.0f));
}

}  // namespace game
