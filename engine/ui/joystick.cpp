/*
 * Turns pointer events, key or gamepad vectors and a tool's hold into one direction. A press
 * claims the pad by storing its pointer id, drag and lift act only on that id, and release clears
 * it, so further moves of a finger whose hold was dropped do nothing until it presses again.
 */
#include "engine/ui/joystick.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {

Joystick::Joystick() {
    // The events are members of this component, so the listeners live exactly as long as it.
    on_pointer_down.add_listener([this](const PointerEvent& e) { press(e); });
    on_pointer_move.add_listener([this](const PointerEvent& e) { drag(e); });
    on_pointer_up.add_listener([this](const PointerEvent& e) { lift(e); });
}

Vec2 Joystick::apply_dead_zone(Vec2 v) const { return glm::length(v) < dead_zone ? Vec2(0.0f) : v; }

void Joystick::hold(Vec2 direction) {
    pointer_id_ = no_pointer;
    steered_ = false;
    direction_ = apply_dead_zone(glm::clamp(direction, Vec2(-1.0f), Vec2(1.0f)));
    held_ = direction_ != Vec2(0.0f);
}

// Idle input lets go only of what steer itself set; hold clears steered_, so a tool's direction
// survives a zero vector.
void Joystick::steer(Vec2 direction) {
    if (pointer_id_ != no_pointer) return;
    if (direction == Vec2(0.0f)) {
        if (steered_) release();
        return;
    }
    direction_ = apply_dead_zone(direction);
    held_ = direction_ != Vec2(0.0f);
    steered_ = true;
}

void Joystick::release() {
    pointer_id_ = no_pointer;
    steered_ = false;
    held_ = false;
    direction_ = Vec2(0.0f);
}

// With handle_range 100, a pointer 200 pixels above the centre has offset (0, -200), which becomes
// (0, -2), then (0, 2) and, cut to length 1, (0, 1).
void Joystick::follow(Vec2 pointer) {
    Vec2 offset = pointer - screen_rect(object()).center();
    Vec2 v = handle_range > 0.0f ? offset / handle_range : offset;
    v.y = -v.y;                                            // the screen's y runs down
    if (glm::length(v) > 1.0f) v = glm::normalize(v);
    direction_ = apply_dead_zone(v);
}

void Joystick::press(const PointerEvent& e) {
    if (pointer_id_ != no_pointer) return;                  // another pointer owns it
    pointer_id_ = e.pointer_id;
    steered_ = false;
    held_ = true;
    follow(e.position);
}

void Joystick::drag(const PointerEvent& e) {
    if (e.pointer_id == pointer_id_) follow(e.position);
}

void Joystick::lift(const PointerEvent& e) {
    if (e.pointer_id == pointer_id_) release();
}

void Joystick::on_enabled_changed() {
    if (!enabled()) release();
}

void Joystick::on_object_active_changed() {
    if (!object().is_active()) release();
}

}  // namespace engine
