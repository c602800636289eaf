#pragma once
// Input state as scripts read it: the current touches, the mouse, keys held and keys that
// went down or up in this frame, and the platform the game runs on.
//
// Devices (the window, the scenario runner) push events between frames; begin_frame() applies
// them at the frame's input step, so the state is stable for the whole frame.
//
//   frame   event            is_key_held   was_key_pressed   was_key_released
//   n       key down         true          true              false
//   n+1     (held)           true          false             false
//   n+2     key up           false         false             true

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Platform { linux_desktop, android };

struct Touch {
    int finger_id = 0;
    Vec2 position{0.0f};       // reference pixels, origin top left
};

// A pointer event for the user interface: a touch finger, or the mouse (pointer_id -1).
struct PointerEvent {
    enum class Kind { down, move, up } kind = Kind::down;
    int pointer_id = -1;
    Vec2 position{0.0f};
};

class Input {
public:
    // Read by scripts.
    const std::vector<Touch>& touches() const { return touches_; }
    int touch_count() const { return static_cast<int>(touches_.size()); }
    Vec2 mouse_position() const { return mouse_; }
    bool is_mouse_held() const { return mouse_held_; }
    bool is_key_held(std::string_view key) const;
    bool was_key_pressed(std::string_view key) const;
    bool was_key_released(std::string_view key) const;
    Platform platform = Platform::linux_desktop;
    bool is_android() const { return platform == Platform::android; }

    // Pushed by devices between frames. Key names are lower case ("escape", "w", "space").
    void push_key(std::string_view key, bool down);
    void push_pointer(PointerEvent event);
    void push_mouse_move(Vec2 position);

    // The frame's input step: applies pushed events and hands the pointer events of this
    // frame to `pointer_events` for the user interface.
    void begin_frame();
    const std::vector<PointerEvent>& pointer_events() const { return frame_pointer_events_; }

private:
    struct KeyEvent {
        std::string key;
        bool down;
    };
    static bool contains(const std::vector<std::string>& keys, std::string_view key);

    std::vector<Touch> touches_;
    Vec2 mouse_{0.0f};
    bool mouse_held_ = false;
    std::vector<std::string> held_, pressed_, released_;
    std::vector<KeyEvent> pending_keys_;
    std::vector<PointerEvent> pending_pointers_, frame_pointer_events_;
};

}  // namespace engine
