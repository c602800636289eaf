#pragma once
// Lays the key, the hammer and the flashlight out for the night: when the screen's objects are
// created (awake, before any script of the screen starts) it draws one of ten spots for each,
// independently, key first, then hammer, then flashlight (engine::random().range_int(1, 11)),
// and only then moves the three items there. Only the world position changes; rotation and
// everything else stay as the scene has them. A dynamic item's body starts from the new place
// (the physics world takes a moved object's pose at its next step).
//
// The spot numbers are whole numbers kept in floats; whatever the scene puts in them is
// overwritten by the draw. The spots belong to the house of the game screen.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/registry.h"

namespace game {

class spawner : public engine::Behaviour {
public:
    float votmekoht = 0;                    // the key's spot, 1 to 10
    float haamrikoht = 0;                   // the hammer's spot, 1 to 10
    engine::Ref<engine::Object> pohivoti;   // the key
    engine::Ref<engine::Object> haamer;     // the hammer
    engine::Ref<engine::Object> taskulamp;  // the flashlight
    float lambikoht = 0;                    // the flashlight's spot, 1 to 10

    static void fields(engine::Fields<spawner>& f);

    void awake() override;

    // World coordinates of spot n (1 to 10) of each item.
    static engine::Vec3 key_spot(int n);
    static engine::Vec3 hammer_spot(int n);
    static engine::Vec3 flashlight_spot(int n);
};

}  // namespace game
