// The command line: the input's lines are the words after the program's name. Every command
// line is read whole or refused with a message, and one that is read holds values in range.

#include <span>
#include <vector>

#include "app/command_line.h"
#include "app/run_length.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text_of(data, size);
    std::vector<std::string> words;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        words.push_back(text.substr(from, at - from));
    if (from < text.size()) words.push_back(text.substr(from));
    app::CommandLine line = app::parse_command_line(std::span<const std::string>(words));
    // An accepted command line holds only values the program can run with.
    if (line.ok()) {
        const app::Options& o = line.options;
        if (o.fps < 1 || o.fps > 1000 || o.window_width < 1 || o.window_height < 1) __builtin_trap();
        if (o.seconds && !(*o.seconds >= 0 && *o.seconds <= app::max_run_seconds)) __builtin_trap();
    }
    return 0;
}
