/*
 * Turns each SDL event into pushes on Input. Pointer, key and pad button events first ask the
 * pause layer through admit, and what it refuses is dropped. Mouse and finger positions pass
 * through to_canvas, which scales by the sizes stored in set_window_size, so those must follow the
 * real window. lock_cursor sets locked_, which handle reads to choose between look motion and
 * pointer events. Pads are opened and closed as their device events arrive, and open_ holds the
 * ones the destructor still has to close.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/input/input.h"
#include "engine/ui/pause_layer.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// SDL's names in lower case with spaces as underscores: "Escape" -> "escape",
// "Left Shift" -> "left_shift", "A" -> "a".
std::string lower_name(const char* sdl_name) {
    // SDL returns null for a button it has no name for; that becomes an empty name here.
    std::string name = sdl_name ? sdl_name : "";
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // the bytes of non-ASCII key names can be.
    for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Sint16 reaches one further down than up: -32768 / 32767 is just below -1, so the clamp brings it
// back to -1.
float axis_value(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

SdlInput::SdlInput() {
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlInput::~SdlInput() {
    // Pads are closed while the subsystem that owns them is still up.
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::set_window_size(int width, int height) {
    // At least 1 each way, since to_canvas divides by these.
    window_size_ = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
    canvas_ = canvas_size_for(width, height);
}

Vec2 SdlInput::to_canvas(float window_x, float window_y) const {
    // With the initial sizes, (640, 360) in a 1280 x 720 window becomes (960, 540) on the 1920 x
    // 1080 canvas. There is no offset, so relative motion can be scaled the same way.
    return {window_x / window_size_.x * canvas_.x, window_y / window_size_.y * canvas_.y};
}

void SdlInput::lock_cursor(bool locked) {
    // After a refused lock locked_ is still false, so the next request to lock tries again.
    if (locked == locked_) return;
    // Relative mode hides the cursor and reports motion only; it fails under drivers without
    // a pointer of their own, and then the mouse stays an ordinary pointer.
    locked_ = SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) == 0 && locked;
}

bool SdlInput::handle(const SDL_Event& e, Input& input, PauseLayer& pause, Overlay& overlay) {
    auto pointer = [&](PointerEvent event) {
        if (pause.admit(event.kind == PointerEvent::Kind::down, overlay)) input.push_pointer(event);
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events under this id; the finger cases handle
            // them, and taking both would count a touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (locked_) {
                // The result is ignored, but the call is still needed so that a click can end a
                // pause.
                pause.admit(down, overlay);                // a locked cursor presses nothing
                return true;
            }
            pointer({down ? PointerEvent::Kind::down : PointerEvent::Kind::up, -1,
                     to_canvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            if (locked_) {
                if (!pause.is_paused())
                    input.push_mouse_motion(to_canvas(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
                return true;
            }
            if (pause.admit(false, overlay))
                input.push_mouse_move(to_canvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const PointerEvent::Kind kind = e.type == SDL_FINGERDOWN   ? PointerEvent::Kind::down
                                            : e.type == SDL_FINGERUP ? PointerEvent::Kind::up
                                                                     : PointerEvent::Kind::move;
            // Masking to 31 bits keeps the id from being negative, so no finger can pass for the
            // mouse's -1.
            pointer({kind, static_cast<int>(e.tfinger.fingerId & 0x7fffffff),
                     to_canvas(e.tfinger.x * window_size_.x, e.tfinger.y * window_size_.y)});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Tested before admit, so the repeats of a key held down as a pause begins do not
            // count as presses.
            if (e.key.repeat) return true;
            const bool down = e.type == SDL_KEYDOWN;
            if (!pause.admit(down, overlay)) return true;
            input.push_key(lower_name(SDL_GetKeyName(e.key.keysym.sym)), down);
            if (e.key.keysym.sym == SDLK_AC_BACK) input.push_key("escape", down);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, while on removal it is an instance id. SDL sends
            // stick and button events only for opened pads.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) open_.push_back(c);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
            if (c) {
                SDL_GameControllerClose(c);
                // Taken out of the list so that the destructor does not close it a second time.
                open_.erase(std::remove(open_.begin(), open_.end(), c), open_.end());
            }
            // A pad pulled out mid-walk lets go of everything it held.
            for (GamepadAxis a : {GamepadAxis::left_x, GamepadAxis::left_y, GamepadAxis::right_x, GamepadAxis::right_y})
                input.push_gamepad_axis(a, 0.0f);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadAxis axis;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: axis = GamepadAxis::left_x; break;
                case SDL_CONTROLLER_AXIS_LEFTY: axis = GamepadAxis::left_y; break;
                case SDL_CONTROLLER_AXIS_RIGHTX: axis = GamepadAxis::right_x; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: axis = GamepadAxis::right_y; break;
                default: return true;                       // the triggers do nothing
            }
            // Sticks skip the pause layer, so one let go during a pause still reaches Input as
            // centred.
            input.push_gamepad_axis(axis, axis_value(e.caxis.value));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            if (!pause.admit(down, overlay)) return true;
            // The prefix keeps the pad's "a" apart from the keyboard's "a".
            input.push_key("gamepad_" + lower_name(SDL_GameControllerGetStringForButton(button)), down);
            if (button == SDL_CONTROLLER_BUTTON_B) input.push_key("escape", down);
            return true;
        }
        // The cases above return true even for events they drop, so false means only that the
        // event type is not handled here.
        default: return false;
    }
}

}  // namespace engine
