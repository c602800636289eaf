#pragma once
// The touch joystick: a round pad on the canvas that a finger (or the mouse) presses and drags.
// direction() is the pointer's offset from the centre of the element's rectangle, in units of
// handle_range pixels, limited to the unit circle, with x to the right and y forward (up on the
// screen, so a pointer below the centre gives a negative y). Offsets shorter than dead_zone
// read as zero.
//
//   frame  pointer                     direction()
//   n      down 50 px right of centre  (0.5, 0)      a press deflects at once
//   n+1    moves 200 px above centre   (0, 1)        follows, limited to the circle
//   n+2    up                          (0, 0)
//
// The first pointer that presses it owns it until it lifts; other pointers are ignored. Tools
// hold it without a pointer (hold) until they change or release it. The movement keys and the
// gamepad's stick steer it (steer, each frame at the input step) while no pointer owns it, and
// let go when they go idle; a tool's hold is left alone by idle keys. Hiding or switching it
// off lets go.

#include "engine/ui/ui.h"

namespace engine {

class Joystick : public PointerArea {
public:
    Joystick();

    float handle_range = 100.0f;           // reference pixels from the centre to full deflection
    float dead_zone = 0.0f;                // 0..1: deflections below it read as zero

    Vec2 direction() const { return direction_; }
    bool is_held() const { return held_; }

    // Holds the stick at `direction` (each axis limited to -1..1) until changed; a pointer that
    // presses it takes over. (0, 0) lets go.
    void hold(Vec2 direction);
    void release();
    // The keyboard's or the gamepad's vector this frame (already within the unit circle).
    void steer(Vec2 direction);
    // Where the knob sits from the centre, in canvas pixels (y down): the deflection drawn.
    Vec2 knob_offset() const { return Vec2(direction_.x, -direction_.y) * handle_range; }

protected:
    void on_enabled_changed() override;
    void on_object_active_changed() override;

private:
    void press(const PointerEvent& e);
    void drag(const PointerEvent& e);
    void lift(const PointerEvent& e);
    void follow(Vec2 pointer);
    Vec2 apply_dead_zone(Vec2 v) const;

    static constexpr int no_pointer = -2;  // -1 is the mouse
    Vec2 direction_{0.0f};
    bool held_ = false;
    bool steered_ = false;                 // held by keys or a gamepad, not by a tool
    int pointer_id_ = no_pointer;
};

}  // namespace engine
