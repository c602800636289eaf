#pragma once
// The trace: JSON Lines, one event an object, each stamped with the game clock ("t") and the
// frame number. Engine modules emit events through Trace::emit; nothing is written unless a
// sink is open, so a run without --trace pays only a branch per event.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// One field of a trace event. Texts are escaped on output; numbers are printed compactly.
struct TraceValue {
    std::variant<double, std::int64_t, bool, std::string> value;
    TraceValue(double v) : value(v) {}
    TraceValue(float v) : value(static_cast<double>(v)) {}
    TraceValue(int v) : value(static_cast<std::int64_t>(v)) {}
    TraceValue(std::int64_t v) : value(v) {}
    TraceValue(bool v) : value(v) {}
    TraceValue(std::string v) : value(std::move(v)) {}
    TraceValue(std::string_view v) : value(std::string(v)) {}
    TraceValue(const char* v) : value(std::string(v)) {}
};

using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

class Trace {
public:
    // Where the clock stamps come from; set by the engine.
    std::function<double()> clock;
    std::function<std::int64_t()> frame;

    void open(std::ostream* out) { out_ = out; }
    bool is_open() const { return out_ != nullptr; }

    // Writes {"t":..,"frame":..,"event":EVENT, fields...} and a newline, then flushes, so a run
    // that dies leaves every event before it. "t" has three decimals; an unset clock or frame
    // writes 0. `raw_json` (already JSON) is appended as the last field under `raw_key`, for
    // nested objects such as print's "values".
    void emit(std::string_view event, const TraceFields& fields = {}, std::string_view raw_key = {},
              std::string_view raw_json = {});

    // Quoted; '"', '\\' and control characters escaped (\u00XX), other bytes passed through.
    static std::string json_string(std::string_view text);
    // At most 6 significant digits with no trailing zeros, so a float field prints as the
    // value it was meant to be (0.175, not 0.17499999701976776); whole numbers below 1e15
    // print in full without a decimal point; NaN and infinities print as null.
    static std::string json_number(double v);

private:
    std::ostream* out_ = nullptr;
};

}  // namespace engine
