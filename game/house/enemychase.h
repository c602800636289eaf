#pragma once
// The bear: once per frame it decides where its navigation agent walks and how briskly it
// accelerates and turns. It patrols three waypoints (upper floor, basement, kitchen, then the
// upper floor again), walks to an item the player dropped, and chases the player who walks
// into its trigger volume while not hiding.
//
// The goal is shared::enemychase.kuhulahed, a whole number held in a float:
//   0 the dropped item named by shared::ontrigger.misasi (1 key, 2 flashlight, 3 hammer)
//   1 uleminekorrus   2 kelder   3 kook   4 the player
// A "pick" is a fresh patrol goal: engine::random().range_int(1, 3), so 1 or 2, never the
// kitchen (the bear heads there only from the basement).
//
// The frame's steps run in a fixed order, each seeing what the earlier ones wrote; every
// distance is the straight line from the bear's object to the named object, and every
// comparison is strict:
//    1-2  acceleration 1 and turning 50 deg/s, or 2 and 100 while the goal is 4
//    3    the agent stands still (squared velocity below 1e-10): misasi 0, pick
//    4    goal 0 with nothing dropped: pick
//    5    something dropped while the player carries an item again: misasi 0, pick
//    6    goal 4 and the player hides: pick
//    7    the player hides within 2: pick
//    8-10 within 2.5 of the item misasi names: misasi 0, pick
//    11-13 misasi names an item and the goal is not 4: goal 0, destination that item
//    14   goal 4 and the player farther than 15: pick
//    15-17 within 1 of the current leg's waypoint: the next leg (1 -> 2 -> 3 -> 1)
//    18   destination by goal: 1, 2, 3 their waypoints, 4 the player (0 was given above)
// So the acceleration follows the goal at the start of the frame and the destination the goal
// at its end. A destination is given anew every frame, so a moving player or item is followed.
//
//   frame  what happens                              goal
//   1      start: pick; step 3 (not moving yet)      pick, pick again
//   n      the player enters the trigger volume      4, destination the player
//   n+1    the player hides                          pick, destination that waypoint
//
// The trigger volume belongs on the bear's own object (trigger events reach the behaviours of
// the trigger's object and of its body's), and, like every trigger handler, this one is heard
// while the script is switched off too: an entry after the capture still writes the goal.
//
// A reference the scene left empty (or whose object is gone) makes the steps that need it do
// nothing; start says so once per field.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/nav/nav.h"
#include "engine/scene/registry.h"

namespace game {

class enemychase : public engine::Behaviour {
    engine::Ref<engine::NavAgent> enemy;  // the agent on this object, found at start

public:
    engine::Ref<engine::Object> player;
    engine::Ref<engine::Object> kook;           // kitchen waypoint
    engine::Ref<engine::Object> kelder;         // basement waypoint
    engine::Ref<engine::Object> uleminekorrus;  // upper-floor waypoint
    // kuhulahed, the goal, is class-level: shared::enemychase.kuhulahed.
    engine::Ref<engine::Object> haamers;  // the hammer
    engine::Ref<engine::Object> votis;    // the key
    engine::Ref<engine::Object> lamps;    // the flashlight

    static void fields(engine::Fields<enemychase>& f);

    void start() override;
    void update() override;
    void on_trigger_enter(engine::Collider& other) override;

private:
    // The goal takes a fresh patrol pick, 1 or 2.
    static void pick();
    // Strictly nearer / farther than `limit`; false when the reference is empty.
    bool nearer(const engine::Ref<engine::Object>& target, float limit) const;
    bool farther(const engine::Ref<engine::Object>& target, float limit) const;
    void head_for(const engine::Ref<engine::Object>& target);
};

}  // namespace game
