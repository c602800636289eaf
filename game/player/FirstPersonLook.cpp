#include "game/player/FirstPersonLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace game {

void FirstPersonLook::Init(const engine::Object& character, const engine::Object* camera) {
    m_CharacterTargetRot = character.local_rotation();
    if (camera) m_CameraTargetRot = camera->local_rotation();
}

void FirstPersonLook::LookRotation(engine::Object& character, engine::Object* camera, float frame_time) {
    float yaw = lookaxis.x * XSensitivity * sensitivityScale;
    float pitch = lookaxis.y * YSensitivity * sensitivityScale;
    // A drag of any size costs what a small one does. Two whole turns leave the body's target
    // as it was, so only the rest of the yaw is applied; a limited tilt ends at the limit on
    // the finger's side once the drag passes a whole turn, so the pitch is cut there before it
    // is split into steps below. A drag that reads as no number (infinity times a zero
    // sensitivity) turns nothing.
    yaw = std::isfinite(yaw) ? std::fmod(yaw, 720.0f) : 0.0f;
    if (std::isnan(pitch))
        pitch = 0.0f;
    else if (clampVerticalRotation)
        pitch = std::clamp(pitch, -360.0f, 360.0f);
    else
        pitch = std::isfinite(pitch) ? std::fmod(pitch, 720.0f) : 0.0f;

    // A drag downwards (positive screen y) is a positive turn about the sideways axis, which
    // tips the view down; upwards tips it up.
    m_CharacterTargetRot = glm::normalize(m_CharacterTargetRot * engine::angle_axis(yaw, engine::up_axis));
    if (!clampVerticalRotation) {
        m_CameraTargetRot = m_CameraTargetRot * engine::angle_axis(pitch, engine::right_axis);
    } else {
        // The tilt angle read back from the quaternion wraps round past a half turn, so one
        // large step from a limit (a fast swipe) would land beyond straight up or down and be
        // clamped to the opposite limit. Steps of at most 45 degrees, each clamped, keep the
        // tilt on the side the finger went; an ordinary frame's drag is a single step, and the
        // largest (a whole turn) eight.
        int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(pitch) / 45.0f)));
        engine::Quat piece = engine::angle_axis(pitch / static_cast<float>(pieces), engine::right_axis);
        for (int i = 0; i < pieces; ++i)
            m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot * piece, MinimumX, MaximumX);
    }

    engine::Quat camera_target = glm::normalize(m_CameraTargetRot);
    if (smooth) {
        float t = smoothTime * frame_time;
        character.set_local_rotation(engine::slerp(character.local_rotation(), m_CharacterTargetRot, t));
        if (camera) camera->set_local_rotation(engine::slerp(camera->local_rotation(), camera_target, t));
    } else {
        character.set_local_rotation(m_CharacterTargetRot);
        if (camera) camera->set_local_rotation(camera_target);
    }
    UpdateCursorLock();
}

void FirstPersonLook::UpdateCursorLock() {
    if (!lockCursor) return;
    engine::Input& in = engine::input();
    if (in.is_android()) return;
    if (in.was_key_released("escape")) {
        m_cursorIsLocked = false;
        return;
    }
    for (const engine::PointerEvent& e : in.pointer_events())
        if (e.pointer_id == -1 && e.kind == engine::PointerEvent::Kind::up) m_cursorIsLocked = true;
    if (m_cursorIsLocked) in.request_cursor_lock();
}

engine::Quat FirstPersonLook::ClampRotationAroundXAxis(engine::Quat q, float minimum, float maximum) {
    // w is 0 only for a half turn about x, which a single frame's drag can reach; a tiny w of
    // the same sign reads it as the largest tilt that way instead of dividing by zero.
    if (std::abs(q.w) < 1e-6f) q.w = std::copysign(1e-6f, q.w);
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    float angle = 2.0f * glm::degrees(std::atan(q.x));
    angle = std::clamp(angle, minimum, maximum);
    q.x = std::tan(0.5f * glm::radians(angle));
    return q;
}

}  // namespace game
