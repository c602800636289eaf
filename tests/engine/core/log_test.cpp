/*
 * Exercises the lines a log keeps, the JSON trace event written for each of them, and the two ways
 * a failed check is reported. The free function engine::log and check_failed_logged are given no
 * log, so they write to the current one, and their tests first install a local log through
 * CurrentLog. The fatal form ends the process and therefore runs as a death test.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/check.h"
#include "engine/core/trace.h"

namespace {

// Makes `log` the current log for one test and restores the previous one after it.
struct CurrentLog {
    // The initializer saves the old pointer before the body replaces it. Declare the guard after
    // its log: destruction runs in reverse, so the old log is current again before the local one
    // is gone.
    explicit CurrentLog(engine::Log& log) : previous(engine::current_log()) { engine::set_current_log(&log); }
    ~CurrentLog() { engine::set_current_log(previous); }
    engine::Log* previous;
};

TEST(Log, KeepsLinesAndTracesThem) {
    std::ostringstream out;
    engine::Trace trace;
    trace.open(&out);
    engine::Log log;
    log.echo_to_stderr = false;
    log.trace = &trace;
    CurrentLog current(log);

    log.write("HandleAdLoaded event received");
    engine::log("settings: \"volume\" is damaged");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"HandleAdLoaded event received", "settings: \"volume\" is damaged"}));
    EXPECT_TRUE(log.contains("HandleAdLoaded event received"));
    EXPECT_FALSE(log.contains("HandleAdLoaded"));  // whole lines only
    EXPECT_EQ(out.str(), R"({"t":0.000,"frame":0,"event":"log","text":"HandleAdLoaded event received"})"
                         "\n"
                         R"({"t":0.000,"frame":0,"event":"log","text":"settings: \"volume\" is damaged"})"
                         "\n");
}

TEST(Check, ReleaseFailureWritesOneLogLine) {
    engine::Log log;
    log.echo_to_stderr = false;
    CurrentLog current(log);
    engine::detail::check_failed_logged("id.generation == slot.generation", "stale Ref", "object.cpp", 42);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"check failed: id.generation == slot.generation: stale Ref (object.cpp:42)"});
}

TEST(CheckDeathTest, DebugFailureStops) {
    // The expected text is a regular expression matched against the dying process's stderr, hence
    // the escaped parentheses and dot.
    EXPECT_DEATH(engine::detail::check_failed_fatal("count > 0", "destroyed twice", "object.cpp", 7),
                 "check failed: count > 0: destroyed twice \\(object\\.cpp:7\\)");
}

}  // namespace
