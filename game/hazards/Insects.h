#pragma once
// A swarm of cockroaches on a rectangle of floor. It copies `CockroachPrefab` into the slots
// 0 .. TheNumberCockroach - 1 of `Cockroach` at random points of the rectangle, at the height
// of its own object, and every frame keeps their number and size in line with its fields:
//
//   1. count: a lower count destroys the insects of the slots from the array's end down to the
//      new count (logging each slot number); a higher one refills the empty slots below it
//   2. size: with RandomSize each insect gets a scale of its own in [MinSize, MaxSize] once,
//      in the first frame after RandomSize was set; without it every insect has the scale Size
//   3. in mode 2, once TimeDestroy seconds have gathered, one random insect is replaced by a
//      fresh one at a random point (with the template's scale); the excess time is dropped
//
// The insects steer themselves (InsetChild) and read the swarm's Mode, SpeedMove and rectangle.
// The swarm creates its insects in start, so a swarm that the scene leaves switched off
// creates none until something switches it on (InsetCollider).
//
// The template stands switched off in the scene, as a pattern only; every copy is switched on.
// A `Cockroach` array shorter than the count is lengthened to it, so the count is always what
// the swarm keeps; with a count of 0 (or below) mode 2 has nobody to replace and replaces no
// one.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class Insects : public engine::Behaviour {
public:
    int TheNumberCockroach = 0;                    // insects kept, in slots 0 .. count - 1
    float Size = 1.0f;                             // uniform scale when sizes are not random
    bool SpawnEqualsSize = false;                  // refills get Size (else the template's scale)
    float SpeedMove = 0.0f;                        // every insect's forward speed, metres a second
    int Mode = 0;                                  // 0 wander, 1 shuttle, 2 wander and replace; else stand
    float MinX = 0.0f;                             // the rectangle, world x and z
    float MaxX = 0.0f;
    float MinZ = 0.0f;
    float MaxZ = 0.0f;
    std::vector<engine::Ref<engine::Object>> Cockroach;   // one insect per slot; empty when destroyed
    engine::Ref<engine::Object> CockroachPrefab;   // the template the insects are copied from
    bool RandomSize = false;                       // each insect a scale of its own
    float MinSize = 1.0f;
    float MaxSize = 1.0f;
    float TimeDestroy = 0.0f;                      // seconds between replacements in mode 2

    static void fields(engine::Fields<Insects>& f);

    void start() override;
    void update() override;

private:
    void create_insect(int slot);                  // a copy at a random point of the rectangle
    bool is_empty(int slot) const;
    void set_scale(int slot, float scale);
    void make_room();                              // the array at least as long as the count

    int ZapTheNumberCockroach = 0;                 // the count the slots were last brought to
    int rsz = 0;                                   // 1 once random sizes were handed out
    float ZapSize = 0.0f;                          // the Size last applied
    float tm = 0.0f;                               // seconds since the last replacement
};

}  // namespace game
