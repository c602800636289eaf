/*
 * Queues what devices push and turns the queues into one frame's input state. Each push first
 * tells on_push, then waits in a pending list; the state that scripts query stays as it was until
 * begin_frame drains the lists in push order. Key edges, pointer events and look motion are
 * rebuilt every frame, while held keys, touches, the mouse and stick positions carry over until an
 * event changes them.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Input::contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool Input::is_key_held(std::string_view key) const { return contains(held_, key); }
bool Input::was_key_pressed(std::string_view key) const { return contains(pressed_, key); }
bool Input::was_key_released(std::string_view key) const { return contains(released_, key); }

const Touch* Input::find_touch(int finger_id) const {
    for (const Touch& t : touches_)
        if (t.finger_id == finger_id) return &t;
    return nullptr;
}

// Opposite keys cancel out. With w and d held the keys give (1, 1), normalised to about (0.71,
// 0.71); adding a stick pushed the same way exceeds length 1 and is cut back to it.
Vec2 Input::movement_keys() const {
    auto held = [&](const char* a, const char* b) { return is_key_held(a) || is_key_held(b); };
    Vec2 keys{(held("d", "right") ? 1.0f : 0.0f) - (held("a", "left") ? 1.0f : 0.0f),
              (held("w", "up") ? 1.0f : 0.0f) - (held("s", "down") ? 1.0f : 0.0f)};
    // Normalising a zero vector would divide by zero, so no keys or cancelled keys skip it.
    if (keys != Vec2(0.0f)) keys = glm::normalize(keys);
    // The stick's y points down, so it is negated to make forward positive like the w key.
    Vec2 stick{gamepad_axis(GamepadAxis::left_x), -gamepad_axis(GamepadAxis::left_y)};
    if (glm::length(stick) < gamepad_dead_zone) stick = Vec2(0.0f);
    Vec2 v = keys + stick;
    return glm::length(v) > 1.0f ? glm::normalize(v) : v;
}

void Input::push_mouse_motion(Vec2 delta) {
    if (on_push) on_push({.kind = PushedInput::Kind::mouse_motion, .motion = delta});
    pending_motion_ += delta;
}
void Input::push_gamepad_axis(GamepadAxis axis, float value) {
    if (on_push) on_push({.kind = PushedInput::Kind::gamepad_axis, .axis = axis, .value = value});
    // on_push hears the value before clamping; replaying it through this method clamps it again to
    // the same result.
    pending_axes_.push_back({axis, std::clamp(value, -1.0f, 1.0f)});
}

void Input::push_release_all() {
    // What is held now and what was pressed since the last frame; a release of something
    // already released on its way changes nothing.
    const std::vector<PointerEvent> pending = pending_pointers_;
    // Both pending lists are copied because the pushes below append to them, which could
    // invalidate a loop running over the originals.
    const std::vector<KeyEvent> pending_keys = pending_keys_;
    for (const Touch& t : touches_) push_pointer({PointerEvent::Kind::up, t.finger_id, t.position});
    for (const PointerEvent& e : pending)
        if (e.kind == PointerEvent::Kind::down) push_pointer({PointerEvent::Kind::up, e.pointer_id, e.position});
    if (mouse_held_) push_pointer({PointerEvent::Kind::up, -1, mouse_});
    for (const std::string& k : held_) push_key(k, false);
    for (const KeyEvent& k : pending_keys)
        if (k.down) push_key(k.key, false);
    // Queued after any axis values still pending, so the zeros are the ones that last.
    for (GamepadAxis a : {GamepadAxis::left_x, GamepadAxis::left_y, GamepadAxis::right_x, GamepadAxis::right_y})
        push_gamepad_axis(a, 0.0f);
}

void Input::push_key(std::string_view key, bool down) {
    if (on_push) on_push({.kind = PushedInput::Kind::key, .key = std::string(key), .down = down});
    pending_keys_.push_back({std::string(key), down});
}
void Input::push_pointer(PointerEvent event) {
    if (on_push) on_push({.kind = PushedInput::Kind::pointer, .pointer = event});
    pending_pointers_.push_back(event);
}
void Input::push_mouse_move(Vec2 position) { push_pointer({PointerEvent::Kind::move, -1, position}); }

void Input::begin_frame(double frame_time) {
    lock_requested_ = false;
    // Applied before the right stick is read, so the look uses this frame's values; the last push
    // for an axis wins.
    for (const AxisEvent& a : pending_axes_) axes_[static_cast<int>(a.axis)] = a.value;
    pending_axes_.clear();
    Vec2 right{gamepad_axis(GamepadAxis::right_x), gamepad_axis(GamepadAxis::right_y)};
    if (glm::length(right) < gamepad_dead_zone) right = Vec2(0.0f);
    // The stick is a speed and is scaled by time: at 60 pixels a second, full deflection adds 1
    // pixel in a 1/60 s frame. Mouse motion is already a distance and is not scaled.
    look_motion_ = pending_motion_ + right * gamepad_look_speed * static_cast<float>(frame_time);
    pending_motion_ = Vec2(0.0f);

    pressed_.clear();
    released_.clear();
    for (KeyEvent& k : pending_keys_) {
        if (k.down) {
            // A repeated down for a held key is no new press. A down and up within one frame sets
            // both pressed and released but leaves the key not held.
            if (!contains(held_, k.key)) {
                held_.push_back(k.key);
                pressed_.push_back(k.key);
            }
        } else if (contains(held_, k.key)) {
            held_.erase(std::find(held_.begin(), held_.end(), k.key));
            released_.push_back(k.key);
        }
    }
    pending_keys_.clear();

    // Keeps this frame's events for pointer_events(); the clear then drops last frame's, which the
    // swap moved into the pending list.
    frame_pointer_events_.swap(pending_pointers_);
    pending_pointers_.clear();
    for (const PointerEvent& e : frame_pointer_events_) {
        if (e.pointer_id < 0) {
            mouse_ = e.position;
            if (e.kind == PointerEvent::Kind::down) mouse_held_ = true;
            if (e.kind == PointerEvent::Kind::up) mouse_held_ = false;
            continue;
        }
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.finger_id == e.pointer_id; });
        // A finger that goes down and up within one frame leaves no touch, though both events stay
        // in pointer_events().
        if (e.kind == PointerEvent::Kind::up) {
            if (it != touches_.end()) touches_.erase(it);
        } else if (it != touches_.end()) {
            it->position = e.position;
        } else {
            // A move from an unknown finger also lands here and starts a touch, just as a down
            // does.
            touches_.push_back({e.pointer_id, e.position});
        }
    }
}

}  // namespace engine
