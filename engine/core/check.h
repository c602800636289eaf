/*
 * Provides the check macros and the two functions they report through. NDEBUG picks the set: with
 * it a failure is logged and the macro returns from the enclosing function, without it the program
 * aborts. The condition is evaluated once in either build, so its side effects are kept.
 */
#pragma once
// ENGINE_CHECK guards invariants of our own code: in debug builds a broken one stops the
// program at once; in release builds it writes a log line and the caller returns.

#include <cstdlib>
#include <string_view>

namespace engine::detail {
[[noreturn]] void check_failed_fatal(const char* cond, std::string_view message, const char* file, int line);
void check_failed_logged(const char* cond, std::string_view message, const char* file, int line);
}  // namespace engine::detail

#ifdef NDEBUG
// The return leaves the function that uses the macro, so this form fits only functions returning
// void. The do/while makes it one statement, usable in an if without braces.
#define ENGINE_CHECK(cond, message)                                                   \
    do {                                                                              \
        if (!(cond)) {                                                                \
            ::engine::detail::check_failed_logged(#cond, (message), __FILE__, __LINE__); \
            return;                                                                   \
        }                                                                             \
    } while (0)
// For functions with a result: value is evaluated only when the check fails.
#define ENGINE_CHECK_RETURN(cond, message, value)                                     \
    do {                                                                              \
        if (!(cond)) {                                                                \
            ::engine::detail::check_failed_logged(#cond, (message), __FILE__, __LINE__); \
            return value;                                                             \
        }                                                                             \
    } while (0)
#else
#define ENGINE_CHECK(cond, message)                                                  \
    do {                                                                             \
        if (!(cond)) ::engine::detail::check_failed_fatal(#cond, (message), __FILE__, __LINE__); \
    } while (0)
// value is dropped here, so a mistake in it shows up only in builds with NDEBUG.
#define ENGINE_CHECK_RETURN(cond, message, value) ENGINE_CHECK(cond, message)
#endif
