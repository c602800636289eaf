#pragma once
// Input state as scripts read it: the current touches, the mouse, keys held and keys that
// went down or up in this frame, the gamepad's sticks, and the platform the game runs on.
//
// Devices (the window, the scenario runner) push events between frames; begin_frame() applies
// them at the frame's input step, so the state is stable for the whole frame. Every input a
// device produces enters through the push side, so recording the pushes replays a run.
//
// Key names are lower case with spaces as underscores: letters ("w", "e"), "space", "return",
// "escape", "up", "down", "left", "right", "keypad_enter"; the gamepad's buttons are keys too
// ("gamepad_a", "gamepad_b", "gamepad_start", "gamepad_dpup", ...). The window pushes the
// gamepad's B and the phone's back key as "escape" besides their own names, so every back rule
// hears one key.
//
//   frame   event            is_key_held   was_key_pressed   was_key_released
//   n       key down         true          true              false
//   n+1     (held)           true          false             false
//   n+2     key up           false         false             true

#include <functional>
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

enum class GamepadAxis { left_x, left_y, right_x, right_y };   // -1..1; y down as on the screen

// A pointer event for the user interface: a touch finger, or the mouse (pointer_id -1).
struct PointerEvent {
    enum class Kind { down, move, up } kind = Kind::down;
    int pointer_id = -1;
    Vec2 position{0.0f};
};

// One push of a device, as a recorder hears it (push_release_all and push_mouse_move are heard
// as the pushes they make).
struct PushedInput {
    enum class Kind { key, pointer, mouse_motion, gamepad_axis } kind = Kind::key;
    std::string key;          // key
    bool down = false;        // key
    PointerEvent pointer;     // pointer
    Vec2 motion{0.0f};        // mouse_motion
    GamepadAxis axis = GamepadAxis::left_x;  // gamepad_axis
    float value = 0.0f;       // gamepad_axis
};

class Input {
public:
    // Read by scripts.
    const std::vector<Touch>& touches() const { return touches_; }
    int touch_count() const { return static_cast<int>(touches_.size()); }
    // The touch of finger `finger_id`, or null once that finger has lifted.
    const Touch* find_touch(int finger_id) const;
    Vec2 mouse_position() const { return mouse_; }
    bool is_mouse_held() const { return mouse_held_; }
    bool is_key_held(std::string_view key) const;
    bool was_key_pressed(std::string_view key) const;
    bool was_key_released(std::string_view key) const;
    Platform platform = Platform::linux_desktop;
    bool is_android() const { return platform == Platform::android; }
    float gamepad_axis(GamepadAxis axis) const { return axes_[static_cast<int>(axis)]; }

    // The frame's look from devices without a pointer, in canvas pixels as a drag would move:
    // the locked mouse's motion plus the gamepad's right stick (gamepad_look_speed pixels a
    // second at full deflection, past gamepad_dead_zone).
    Vec2 look_motion() const { return look_motion_; }
    float gamepad_look_speed = 60.0f;
    float gamepad_dead_zone = 0.2f;
    // The movement keys and the gamepad's left stick as one stick: x right, y forward, each
    // in -1..1, diagonals of the keys normalised.
    Vec2 movement_keys() const;

    // The cursor lock: a script that wants the desktop cursor locked and hidden asks for it
    // every frame; after each frame the window locks it when that frame asked, else frees it.
    void request_cursor_lock() { lock_requested_ = true; }
    bool locked_cursor_wanted() const { return lock_requested_; }

    // Pushed by devices between frames. Key names are lower case ("escape", "w", "space").
    void push_key(std::string_view key, bool down);
    void push_pointer(PointerEvent event);
    void push_mouse_move(Vec2 position);
    // Motion of the locked (hidden, still) cursor, in canvas pixels.
    void push_mouse_motion(Vec2 delta);
    void push_gamepad_axis(GamepadAxis axis, float value);
    // Releases everything held (fingers, the mouse button, keys) and centres the sticks: for a
    // device that is about to lose the window (focus lost), which cannot report them later.
    void push_release_all();
    // Hears every push, in order, as it is made (a recorder of the run).
    std::function<void(const PushedInput&)> on_push;

    // The frame's input step: applies pushed events and hands the pointer events of this
    // frame to `pointer_events` for the user interface. `frame_time` (seconds) paces the
    // gamepad's look.
    void begin_frame(double frame_time = 1.0 / 60.0);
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
    float axes_[4] = {0, 0, 0, 0};
    struct AxisEvent {
        GamepadAxis axis;
        float value;
    };
    std::vector<AxisEvent> pending_axes_;
    Vec2 pending_motion_{0.0f}, look_motion_{0.0f};
    bool lock_requested_ = false;
};

}  // namespace engine
