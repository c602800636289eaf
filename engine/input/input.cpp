#include "engine/input/input.h"

#include <algorithm>

namespace engine {

bool Input::contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool Input::is_key_held(std::string_view key) const { return contains(held_, key); }
bool Input::was_key_pressed(std::string_view key) const { return contains(pressed_, key); }
bool Input::was_key_released(std::string_view key) const { return contains(released_, key); }

void Input::push_key(std::string_view key, bool down) { pending_keys_.push_back({std::string(key), down}); }
void Input::push_pointer(PointerEvent event) { pending_pointers_.push_back(event); }
void Input::push_mouse_move(Vec2 position) { push_pointer({PointerEvent::Kind::move, -1, position}); }

void Input::begin_frame() {
    pressed_.clear();
    released_.clear();
    for (KeyEvent& k : pending_keys_) {
        if (k.down) {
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
        if (e.kind == PointerEvent::Kind::up) {
            if (it != touches_.end()) touches_.erase(it);
        } else if (it != touches_.end()) {
            it->position = e.position;
        } else {
            touches_.push_back({e.pointer_id, e.position});
        }
    }
}

}  // namespace engine
