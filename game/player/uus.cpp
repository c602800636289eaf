/*
 * Turns pointer presses into a per-frame drag: the handlers only record the press and its end, and
 * update measures movement from that record.
 */
#include "game/player/uus.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

void uus::fields(engine::Fields<uus>& f) {
    f.field("TouchDist", &uus::TouchDist)
        .field("PointerOld", &uus::PointerOld)
        .field("PointerId", &uus::PointerId)
        .field("Pressed", &uus::Pressed);
}

void uus::awake() {
    engine::PointerArea* area = object().get_component<engine::PointerArea>();
    if (!area) {
        engine::log("uus: no PointerArea on \"" + object().path() + "\"; the drag area stays idle");
        return;
    }
    area->on_pointer_down.add_listener(this, &uus::OnPointerDown);
    area->on_pointer_up.add_listener(this, &uus::OnPointerUp);
}

void uus::OnPointerDown(const engine::PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointer_id;
    // Starting from the press point keeps the distance from an earlier touch out of the first
    // drag.
    PointerOld = e.position;
}

// TouchDist keeps its last value until the next update replaces it.
void uus::OnPointerUp(const engine::PointerEvent&) { Pressed = false; }

void uus::update() {
    const engine::Input& in = engine::input();
    if (!Pressed) {
        TouchDist = in.look_motion();
        return;
    }
    engine::Vec2 current = in.mouse_position();
    if (PointerId >= 0) {
        const engine::Touch* finger = in.find_touch(PointerId);
        if (!finger) {
            Pressed = false;
            TouchDist = engine::Vec2(0.0f);
            return;
        }
        current = finger->position;
    }
    TouchDist = current - PointerOld;
    // Moves the reference on, so a press at x 100 followed by 130 and 135 gives 30, then 5;
    // without this the second would be 35.
    PointerOld = current;
}

}  // namespace game
