// The content's settings file (settings.json): read whole or refused with a message that names
// the file.

#include "app/settings_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    app::LoadedSettings s = app::parse_settings(fuzz::text_of(data, size), "fuzz.json");
    fuzz::require(s.ok() || s.error.starts_with("settings: fuzz.json: "), "a refusal that does not name the file",
                  s.error);
    return 0;
}
