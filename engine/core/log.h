#pragma once
// The game's log: plain lines with no levels. Every line is kept in memory (tests and the
// scenario runner read it back), written to stderr unless muted, and handed to the trace.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Trace;

class Log {
public:
    // Keeps the line, echoes it to stderr when asked and emits a trace event "log" with the
    // line as its "text".
    void write(std::string_view line);
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;  // a line equal to `line`
    void clear() { lines_.clear(); }

    bool echo_to_stderr = true;
    Trace* trace = nullptr;  // not owned; may stay null

private:
    std::vector<std::string> lines_;
};

// The log of the running engine; the engine sets it while it runs (see engine/core/engine.h).
// Without one, engine::log writes to stderr only.
void set_current_log(Log* log);
Log* current_log();

// Writes to the current log.
void log(std::string_view line);

}  // namespace engine
