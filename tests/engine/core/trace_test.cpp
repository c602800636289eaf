/*
 * Checks the exact text a Trace writes: one JSON object per emit, ended by a newline, with t,
 * frame and event first and the given fields after them in order. The helper runs one emit against
 * a fixed clock and frame and returns the line for comparison. The unset clock and the closed
 * trace are tested on a Trace directly, and the string and number formats through the static
 * functions that produce them.
 */
#include "engine/core/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The line one emit writes with the clock at `t` and the frame at `frame`, without its "\n".
std::string emitted(double t, std::int64_t frame, std::string_view event, const engine::TraceFields& fields,
                    std::string_view raw_key = {}, std::string_view raw_json = {}) {
    std::ostringstream out;
    engine::Trace trace;
    trace.clock = [t] { return t; };
    trace.frame = [frame] { return frame; };
    trace.open(&out);
    trace.emit(event, fields, raw_key, raw_json);
    std::string line = out.str();
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure here carries on;
    // hence the empty check, as pop_back on an empty string is undefined.
    EXPECT_TRUE(line.ends_with('\n')) << line;
    if (!line.empty()) line.pop_back();
    return line;
}

TEST(Trace, EventLines) {
    EXPECT_EQ(emitted(7.25, 435, "sound", {{"object", "surebs"}, {"what", "play"}}),
              R"({"t":7.250,"frame":435,"event":"sound","object":"surebs","what":"play"})");
    // The time keeps three decimals, so 5.0166666 rounds to 5.017.
    EXPECT_EQ(emitted(5.0166666, 301, "log", {{"text", "HandleAdLoaded event received"}}),
              R"({"t":5.017,"frame":301,"event":"log","text":"HandleAdLoaded event received"})");
    EXPECT_EQ(emitted(9.7, 582, "expect", {{"line", 12}, {"ok", true}}),
              R"({"t":9.700,"frame":582,"event":"expect","line":12,"ok":true})");
    EXPECT_EQ(emitted(7.25, 435, "prefs", {{"key", "volume"}, {"value", 0.8f}}),
              R"({"t":7.250,"frame":435,"event":"prefs","key":"volume","value":0.8})");
    // The raw JSON goes in last under its key, neither quoted nor escaped, so the caller has to
    // pass valid JSON.
    EXPECT_EQ(emitted(9.65, 579, "print", {}, "values", R"({"voti.x":12.609,"screen":"mang"})"),
              R"({"t":9.650,"frame":579,"event":"print","values":{"voti.x":12.609,"screen":"mang"}})");
    EXPECT_EQ(emitted(9.65, 579, "watch", {{"var", "enemychase.kuhulahed"}}, "value", "4"),
              R"({"t":9.650,"frame":579,"event":"watch","var":"enemychase.kuhulahed","value":4})");
}

TEST(Trace, UnsetClockWritesZeroAndClosedTraceWritesNothing) {
    std::ostringstream out;
    engine::Trace trace;
    trace.emit("load", {{"screen", "mang"}});  // closed: no output, no crash
    trace.open(&out);
    trace.emit("load", {{"screen", "mang"}});
    trace.emit("flush");
    EXPECT_EQ(out.str(),
              "{\"t\":0.000,\"frame\":0,\"event\":\"load\",\"screen\":\"mang\"}\n"
              "{\"t\":0.000,\"frame\":0,\"event\":\"flush\"}\n");
}

TEST(Trace, JsonString) {
    struct Case {
        // A std::string and not a pointer, since one case holds a NUL that its explicit length 4
        // keeps in.
        std::string text;
        const char* json;
    };
    for (const Case& c : {
             Case{"", R"("")"},
             Case{"Day  1", R"("Day  1")"},
             Case{"say \"hi\"", R"("say \"hi\"")"},
             Case{"C:\\x", R"("C:\\x")"},
             Case{"a\nb\tc\r", R"("a\u000ab\u0009c\u000d")"},
             Case{std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
             Case{std::string("nul\0", 4), R"("nul\u0000")"},
             Case{"päev ☾", R"("päev ☾")"},
         }) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(engine::Trace::json_string(c.text), c.json);
    }
}

TEST(Trace, JsonNumber) {
    struct Case {
        double v;
        const char* json;
    };
    // Fractions keep six significant digits, so 123456.7 gives 123457, yet the whole number
    // 1234567 is written in full. Negative zero loses its sign, and NaN and the infinities become
    // null because JSON has no form for them.
    for (const Case& c : {
             Case{1.0, "1"},
             Case{0.0, "0"},
             Case{-0.0, "0"},
             Case{-3.0, "-3"},
             Case{0.5, "0.5"},
             Case{12.609, "12.609"},
             Case{5.401, "5.401"},
             Case{-0.25, "-0.25"},
             Case{0.175f, "0.175"},  // a float field, widened
             Case{1.0 / 3.0, "0.333333"},
             Case{123456.7, "123457"},
             Case{1234567.0, "1234567"},
             Case{0.0001, "0.0001"},
             Case{1.5e-7, "1.5e-07"},
             Case{2.5e20, "2.5e+20"},
             Case{std::nan(""), "null"},
             Case{std::numeric_limits<double>::infinity(), "null"},
             Case{-std::numeric_limits<double>::infinity(), "null"},
         }) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(engine::Trace::json_number(c.v), c.json);
    }
}

}  // namespace
