#pragma once
// The basement trigger: when the object "Sphere.006" (which the bear carries) enters its
// trigger volume, the walk to a dropped item is cleared (shared::ontrigger.misasi 0) and the
// bear's goal takes a fresh patrol pick, 1 or 2 (engine::random().range_int(1, 3)). That ends a
// walk to an item or a chase at once. Every new entry draws again; staying inside or leaving
// does nothing, and so does any other object.

#include "engine/core/behaviour.h"

namespace game {

class keldrikood : public engine::Behaviour {
public:
    void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace game
