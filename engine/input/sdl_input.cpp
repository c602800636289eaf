#include "engine/input/sdl_input.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// SDL's key names in lower case with spaces as underscores: "Escape" -> "escape",
// "Left Shift" -> "left_shift", "A" -> "a".
std::string key_name(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

void SdlInput::set_window_size(int width, int height) {
    window_size_ = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Vec2 SdlInput::to_canvas(float window_x, float window_y) const {
    return {window_x / window_size_.x * reference_resolution.x, window_y / window_size_.y * reference_resolution.y};
}

bool SdlInput::handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            input.push_pointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::down : PointerEvent::Kind::up, -1,
                                to_canvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.push_mouse_move(to_canvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const PointerEvent::Kind kind = e.type == SDL_FINGERDOWN   ? PointerEvent::Kind::down
                                            : e.type == SDL_FINGERUP ? PointerEvent::Kind::up
                                                                     : PointerEvent::Kind::move;
            input.push_pointer({kind, static_cast<int>(e.tfinger.fingerId & 0x7fffffff),
                                to_canvas(e.tfinger.x * window_size_.x, e.tfinger.y * window_size_.y)});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) return true;
            input.push_key(key_name(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            return true;
        default: return false;
    }
}

}  // namespace engine
