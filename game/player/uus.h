#pragma once
// The look's drag area: a behaviour on a user-interface object with a PointerArea. It measures
// how far the pointer that pressed it has moved since the previous frame, in screen pixels.
//
//   frame  event                     update: TouchDist
//   n      pressed at (100, 100)     current - (100, 100): the move since the press
//   n+1    finger at (130, 90)       (30, -10)
//   n+2    released                  (0, 0)
//
// The current position is the touch at index PointerId of the current touch list when there
// is one, else the mouse position (a mouse press has pointer id -1).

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
