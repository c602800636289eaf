/*
 * Builds each trace event as one JSON line in memory and hands it to the open stream in a single
 * write. The line starts with time, frame and event name, then takes the fields in the order given
 * and the raw JSON last. Keys and texts share one quoting helper, and numbers go through helpers
 * that keep the line valid JSON.
 */
#include "engine/core/trace.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices and
// ec needs no check.
void append_int(std::string& out, std::int64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void append_value(std::string& out, const TraceValue& v) {
    if (const auto* d = std::get_if<double>(&v.value)) {
        out += Trace::json_number(*d);
    } else if (const auto* i = std::get_if<std::int64_t>(&v.value)) {
        append_int(out, *i);
    } else if (const auto* b = std::get_if<bool>(&v.value)) {
        out += *b ? "true" : "false";
    } else {
        out += Trace::json_string(std::get<std::string>(v.value));
    }
}

}  // namespace

void Trace::emit(std::string_view event, const TraceFields& fields, std::string_view raw_key,
                 std::string_view raw_json) {
    // Leaves before the clock and frame callbacks are called or any text is built.
    if (!out_) return;
    const double t = clock ? clock() : 0.0;
    std::string line = "{\"t\":";
    if (std::isfinite(t)) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 3);
        line.append(buf, ec == std::errc{} ? end : buf);
    } else {
        line += "null";
    }
    line += ",\"frame\":";
    append_int(line, frame ? frame() : 0);
    line += ",\"event\":";
    line += json_string(event);
    for (const auto& [key, value] : fields) {
        line += ',';
        line += json_string(key);
        line += ':';
        append_value(line, value);
    }
    if (!raw_key.empty()) {
        line += ',';
        line += json_string(raw_key);
        line += ':';
        // A key without a value would break the line's JSON, so empty raw_json becomes null.
        line += raw_json.empty() ? std::string_view("null") : raw_json;
    }
    line += "}\n";
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
    out_->flush();
}

std::string Trace::json_string(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string Trace::json_number(double v) {
    if (!std::isfinite(v)) return "null";
    if (v == 0.0) return "0";  // also -0
    // Below 1e15 the cast to 64 bits is exact. 1234567 prints in full here, where six digits would
    // give 1.23457e+06.
    if (std::trunc(v) == v && std::fabs(v) < 1e15) {
        std::string out;
        append_int(out, static_cast<std::int64_t>(v));
        return out;
    }
    // General format with 6 significant digits: trailing zeros are already dropped, and an
    // exponent appears only for very large or small magnitudes (valid JSON either way).
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, ec == std::errc{} ? end : buf);
}

}  // namespace engine
