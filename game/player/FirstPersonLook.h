#pragma once
// The look of the first-person body: turns the body about the up axis and tilts its camera
// about the sideways axis from a per-frame drag (lookaxis, screen pixels).
//
// lookaxis is a drag on the screen, whose y runs downwards: dragging right turns right, and
// dragging upwards (negative y) tilts the view upwards.
//
// The tilt limit works on the camera's target rotation as a quaternion (x, y, z, w): divided by
// w, its tilt is a = 2 atan(x); a is limited to MinimumX..MaximumX and x set back to tan(a / 2),
// with y and z kept and w = 1. The target keeps that unnormalised form (the next frame divides
// by w again, so its scale does not matter); the transform gets it normalised. A tilt of more
// than 45 degrees in one frame is applied and limited in steps (see LookRotation); a drag of
// more than a whole turn ends where a whole turn does.

#include "engine/core/math.h"

namespace engine {
class Object;
}

namespace game {

class FirstPersonLook {
public:
    float XSensitivity = 2.0f;                     // degrees of turn per pixel of horizontal drag
    float YSensitivity = 2.0f;                     // degrees of tilt per pixel of vertical drag
    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;                       // degrees
    float MaximumX = 90.0f;
    bool smooth = false;                           // ease towards the targets instead of setting them
    float smoothTime = 5.0f;                       // fraction of the way per second
    bool lockCursor = true;                        // lock and hide a desktop cursor

    engine::Quat m_CharacterTargetRot{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Quat m_CameraTargetRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_cursorIsLocked = true;
    engine::Vec2 lookaxis{0.0f};                   // this frame's drag; written by myscript

    // Scales both sensitivities (the stored look sensitivity over its default; 1 keeps them).
    float sensitivityScale = 1.0f;

    // Takes the targets from the body's and the camera's local rotations.
    void Init(const engine::Object& character, const engine::Object* camera);
    // One frame of the look rule; `frame_time` in seconds paces the smoothing. `camera` may be
    // null (the body still turns).
    void LookRotation(engine::Object& character, engine::Object* camera, float frame_time);
    // Desktop only: releasing Escape frees the cursor, a left click locks it again. While
    // locked, it asks the input for the lock each frame (the window then hides the cursor and
    // turns its motion into look motion).
    void UpdateCursorLock();
    bool IsCursorLocked() const { return lockCursor && m_cursorIsLocked; }   // locked means hidden

    static engine::Quat ClampRotationAroundXAxis(engine::Quat q, float minimum, float maximum);
};

}  // namespace game
