/*
 * Turns a running engine's input into scenario text, one line per event, as the events happen. The
 * constructor writes the starting state and then puts two callbacks into the engine: one writes a
 * line for each pushed input, the other a step line for each frame. Both append to the same
 * stream, so the order of the lines is the only record of which input came before which frame.
 */
#include "app/recorder.h"

#include <charconv>
#include <variant>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace app {

namespace {

const char* kind_word(engine::PointerEvent::Kind kind) {
    switch (kind) {
        case engine::PointerEvent::Kind::down:
            return "down";
        case engine::PointerEvent::Kind::move:
            return "move";
        case engine::PointerEvent::Kind::up:
            break;
    }
    // The last enumerator breaks out to this return, so the function returns a word on every path.
    return "up";
}

const char* axis_word(engine::GamepadAxis axis) {
    switch (axis) {
        case engine::GamepadAxis::left_x:
            return "left_x";
        case engine::GamepadAxis::left_y:
            return "left_y";
        case engine::GamepadAxis::right_x:
            return "right_x";
        case engine::GamepadAxis::right_y:
            break;
    }
    return "right_y";
}

}  // namespace

// to_chars without a precision gives the shortest text that reads back to the same float, whatever
// the locale: 0.1f becomes "0.1", where widening it to double first would give
// 0.10000000149011612.
std::string exact_float(float value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc{} ? std::string(text, end) : "0";
}

std::string exact_double(double value) {
    char text[40];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc{} ? std::string(text, end) : "0";
}

Recorder::Recorder(engine::Engine& engine, std::ostream& out, const std::string& first_screen)
    : engine_(engine), out_(out) {
    out_ << "# A run recorded by nighthouse --record: replay it with --script.\n";
    out_ << "seed " << engine.config().seed << "\n";
    if (engine.input.is_android()) out_ << "platform android\n";
    if (engine.ads.manual) out_ << "ads manual\n";
    out_ << "prefs clear\n";
    for (const auto& [key, value] : engine.prefs.values()) {
        if (const auto* whole = std::get_if<std::int32_t>(&value)) {
            out_ << "prefs set " << key << " " << *whole << "\n";
        } else {
            // A float is written with a point, which is how a scenario tells it from an int.
            std::string text = exact_float(std::get<float>(value));
            // 2.0f prints as "2", which would read as an int, so it becomes "2.0". Text with an
            // exponent is left out, since "1e-05.0" is no number.
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            if (text.find('.') == std::string::npos) text = exact_double(static_cast<double>(std::get<float>(value)));
            out_ << "prefs set " << key << " " << text << "\n";
        }
    }
    out_ << "start " << first_screen << "\n";
    // Both callbacks hold this object's address, and each assignment replaces whatever callback
    // was set before.
    engine.input.on_push = [this](const engine::PushedInput& input) { pushed(input); };
    engine.on_frame_start = [this](double delta) { stepped(delta); };
}

// Uses the engine and the stream, so both must outlive the recorder.
Recorder::~Recorder() {
    engine_.input.on_push = nullptr;
    engine_.on_frame_start = nullptr;
    out_.flush();
}

void Recorder::pushed(const engine::PushedInput& input) {
    using K = engine::PushedInput::Kind;
    switch (input.kind) {
        case K::key:
            out_ << "key " << input.key << " " << (input.down ? "down" : "up") << "\n";
            return;
        case K::pointer: {
            const engine::PointerEvent& e = input.pointer;
            const std::string at = exact_float(e.position.x) + " " + exact_float(e.position.y);
            // A negative id marks the mouse, whose line carries no id; touches keep theirs, so
            // that fingers stay apart.
            if (e.pointer_id < 0)
                out_ << "mouse " << kind_word(e.kind) << " " << at << "\n";
            else
                out_ << "touch " << kind_word(e.kind) << " " << e.pointer_id << " " << at << "\n";
            return;
        }
        case K::mouse_motion:
            out_ << "motion " << exact_float(input.motion.x) << " " << exact_float(input.motion.y) << "\n";
            return;
        case K::gamepad_axis:
            out_ << "pad " << axis_word(input.axis) << " " << exact_float(input.value) << "\n";
            return;
    }
}

void Recorder::stepped(double delta) {
    // Closes the frame's group: inputs written since the previous step line belong to this one. A
    // delta of 1/60 is written as 0.016666666666666666.
    out_ << "step " << exact_double(delta) << "\n";
    ++frames_;
}

}  // namespace app
