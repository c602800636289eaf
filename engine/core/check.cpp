/*
 * Reports a failed check: both functions build the same line, but one prints it to stderr and
 * aborts while the other logs it and returns to its caller.
 */
#include "engine/core/check.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace engine::detail {

namespace {

std::string check_line(const char* cond, std::string_view message, const char* file, int line) {
    std::string out = "check failed: ";
    out += cond;
    out += ": ";
    out += message;
    out += " (";
    out += file;
    out += ':';
    out += std::to_string(line);
    out += ')';
    return out;
}

}  // namespace

void check_failed_fatal(const char* cond, std::string_view message, const char* file, int line) {
    std::string out = check_line(cond, message, file, line);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
    // abort does not promise to flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void check_failed_logged(const char* cond, std::string_view message, const char* file, int line) {
    engine::log(check_line(cond, message, file, line));
}

}  // namespace engine::detail
