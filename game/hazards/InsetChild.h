#pragma once
// One insect of a swarm (Insects). Every frame it steers towards a point of the swarm's
// rectangle: it turns towards the point by the fraction SpeedRotate x frame time of the
// remaining turn, moves along its new facing by the swarm's SpeedMove x frame time, and has
// arrived when it is within DistanceStop of the point.
//
// Swarm mode 0 or 2, wander: walk to a random point, raise the idle request on arrival, draw
// the next point when the animation is not in an idle-tagged state. Mode 1, shuttle: walk
// between two random points for ever, whatever the animation plays; reaching the first point
// takes the first step towards the second in the same frame. Other modes: stand.
//
// The idle pause goes through the animation controller: the request (idleAnim) is handed to
// the controller's integer parameter NameParametrIdle at each physics step, and the insect
// does not wander while the controller's current state bears the tag TagAnimationIdle.
//
//   frame  physics step   controller            insect                         idleAnim
//   n      idle = 0       walk                  reaches its point              1
//   n+1    idle = 1       enters the idle state stands (idle-tagged state)     0
//   ...    idle = 0       idle                  stands                         0
//   m      -              leaves the idle state draws a new point, walks on    0
//
// A frame without a physics step between n and n+1 never shows the request to the controller.
// The controller is best placed before this script on the object, so that it changes state
// before the insect reads it in the same frame. An empty TagAnimationIdle names no state, and an
// insect without a controller never pauses.

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class Insects;

class InsetChild : public engine::Behaviour {
public:
    engine::Ref<Insects> _Insects;                 // set by the swarm that created the insect
    float SpeedRotate = 0.0f;                      // fraction of the remaining turn per second
    float DistanceStop = 0.0f;                     // arrival distance, metres
    std::string NameParametrIdle;                  // the controller's integer parameter for the request
    std::string TagAnimationIdle;                  // the tag of the controller's idle states
    engine::Ref<engine::Animator> _Animator;

    static void fields(engine::Fields<InsetChild>& f);

    void update() override;
    void fixed_update() override;

private:
    // The controller's current state as read at the start of the frame's step; it points into
    // the controller's own list of states, which does not change while the screen runs.
    struct StateInfo {
        const std::string* tag = nullptr;
        bool IsTag(const std::string& t) const { return tag && !t.empty() && *tag == t; }
    };

    // One step towards `target`; true when the insect has arrived.
    bool steer(const Insects& swarm, engine::Vec3 target);
    engine::Vec3 random_point(const Insects& swarm) const;

    engine::Vec3 PosTarg{0.0f};
    engine::Vec3 ZapStartPos{0.0f};
    engine::Vec3 ZapEndPos{0.0f};
    int Mode = 0;                                  // wander: 0 choose a point, 1 walk to it
    int mode2 = 0;                                 // shuttle: 0 choose, 1 to the first, 2 to the second
    int idleAnim = 0;                              // 1 from the frame of arrival to the next frame
    StateInfo ASI;
    int idle_parameter = -1;                       // where NameParametrIdle sits among the parameters
};

}  // namespace game
