#pragma once
// The look's drag area: a behaviour on a user-interface object with a PointerArea. It measures
// how far the pointer that pressed it has moved since the previous frame, in screen pixels.
//
//   frame  event                     update: TouchDist
//   n      pressed at (100, 100)     current - (100, 100): the move since the press
//   n+1    finger at (130, 90)       (30, -10)
//   n+2    released                  (0, 0)
//
// The current position is that of the finger whose id pressed the area, followed for its whole
// life whatever other fingers come and go; a mouse press (pointer id -1) reads the mouse. A
// finger that is gone without its release reaching the area ends the press with no drag.
// By id, not by index into the current list: when the walking thumb lifts while the other
// looks, the list shrinks, and an index would point at another finger or at nothing (and the
// view would jump by thousands of degrees).
//
// While not pressed, TouchDist is the look of devices without a pointer (the locked mouse's
// motion, the gamepad's right stick: Input::look_motion), (0, 0) on a touch screen.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/registry.h"

namespace game {

class uus : public engine::Behaviour {
public:
    engine::Vec2 TouchDist{0.0f};                  // move since the previous frame; (0, 0) when not pressed
    engine::Vec2 PointerOld{0.0f};                 // position at the previous frame (or at the press)
    int PointerId = 0;
    bool Pressed = false;

    static void fields(engine::Fields<uus>& f);

    void awake() override;                         // listens to the PointerArea on its object
    void update() override;

    void OnPointerDown(const engine::PointerEvent& e);
    void OnPointerUp(const engine::PointerEvent& e);
};

}  // namespace game
