#pragma once
// The bear's body language: moves its limbs, drawn from primitives under its object, by the
// state of the animators on them and by the speed of its navigation agent.
//
// Each part that carries an animator (body, head, both legs, the striking and the waving arm)
// is posed every frame against the pose it had at start:
//   walking   the legs swing in opposite phase about the hip, the arms against the legs, the
//             body and head bob and sway; the cycle advances with the distance walked
//             (one cycle every strideLength metres) and its size grows with the speed up to
//             fullSpeed, so a slow bear shuffles and a fast one strides
//   standing  the swing eases out at easeRate per second and every part comes to rest in
//             its start pose exactly
//   strike    while the striking arm's animator is in strikeState the arm goes up over the
//             head and comes down in front, over that state's length, and holds there
//   wave      while the waving arm's animator is in waveState the arm is raised to the side
//             and waves
// A part whose animator is switched off (or missing) holds the pose it has, as a stopped
// animation would: the capture freezes the body and head, the escape the legs.
//
// The parts' local transforms are the only thing written; colliders on the bear's object
// and its other children stay where they are.

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/nav/nav.h"
#include "engine/scene/registry.h"

namespace game {

class BearMotion : public engine::Behaviour {
public:
    // The animated parts, by the names the rules know them by.
    engine::Ref<engine::Animator> konnib;          // the body
    engine::Ref<engine::Animator> konnib1;         // the head
    engine::Ref<engine::Animator> uksjalg;         // the left leg, pivoting at the hip
    engine::Ref<engine::Animator> teinejalg;       // the right leg
    engine::Ref<engine::Animator> loob;            // the striking arm, pivoting at the shoulder
    engine::Ref<engine::Animator> lopuslehvitab;   // the waving arm
    std::string strikeState = "karuloob";
    std::string waveState = "lehvitab";

    float strideLength = 1.1f;                     // metres walked per full cycle of both legs
    float fullSpeed = 2.5f;                        // metres per second at which the swing is full
    float legSwing = 32.0f;                        // degrees either way at full swing
    float armSwing = 22.0f;
    float bobHeight = 0.06f;                       // metres the body rises at full swing
    float sway = 5.0f;                             // degrees of side-to-side roll at full swing
    float easeRate = 3.0f;                         // swing gained or lost per second (full = 1)

    static void fields(engine::Fields<BearMotion>& f);

    void start() override;
    void update() override;

    // How far into its stride the bear is (0 stands still .. 1 full), for tests and tools.
    float swing() const { return swing_; }

private:
    struct Part {
        engine::Object* object = nullptr;
        engine::Vec3 rest_position{0.0f};
        engine::Quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    // The part of `animator` with its start pose, or an empty part when it has none.
    static Part rest_pose_of(const engine::Ref<engine::Animator>& animator);
    // Whether the part may move this frame: it exists and its animator runs.
    static bool moving(const Part& part, const engine::Ref<engine::Animator>& animator);
    static void pose(const Part& part, engine::Vec3 offset, engine::Quat turn);
    engine::Quat arm_pose(const engine::Ref<engine::Animator>& animator, float walk_degrees, float side) const;

    Part body_, head_, left_leg_, right_leg_, strike_arm_, wave_arm_;
    engine::Ref<engine::NavAgent> agent_;
    float phase_ = 0.0f;                           // radians, 0 .. 2 pi per stride
    float swing_ = 0.0f;
};

}  // namespace game
