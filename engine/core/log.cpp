/*
 * Each line written to a Log goes to its in-memory list, then optionally to stderr and to a trace.
 * The free log function forwards to whichever Log was last set through an atomic pointer, and
 * writes straight to stderr while none is set.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/core/trace.h"

namespace engine {

namespace {

std::atomic<Log*> current{nullptr};

// One fwrite per line, so lines from two threads never interleave mid-line.
void write_stderr(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace

void Log::write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_to_stderr) write_stderr(line);
    if (trace) trace->emit("log", {{"text", line}});
}

bool Log::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void set_current_log(Log* log) { current.store(log); }

Log* current_log() { return current.load(); }

void log(std::string_view line) {
    // Loaded once, so a reset to null on another thread cannot fall between the test and the call.
    if (Log* l = current.load()) {
        l->write(line);
    } else {
        write_stderr(line);
    }
}

}  // namespace engine
