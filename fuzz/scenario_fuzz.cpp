// The scenario language: any text parses whole or is refused at its first bad line, with a
// message that names the file and the line.

#include "app/scenario.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    app::ParsedScenario parsed = app::parse_scenario(fuzz::text_of(data, size), "fuzz.scn");
    fuzz::require(parsed.ok() || parsed.error.starts_with("fuzz.scn:"), "a refusal that does not name the file",
                  parsed.error);
    return 0;
}
