// The settings store's file format: any text reads as a store or as damaged, and a store that
// was read writes back to text that reads as the same store.

#include "engine/core/prefs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    engine::Prefs store = engine::Prefs::parse(fuzz::text_of(data, size), &error);
    if (!error.empty()) {
        fuzz::require(store.values().empty(), "a damaged store that kept values", error);
        return 0;
    }
    const std::string written = store.serialize();
    std::string again_error;
    engine::Prefs again = engine::Prefs::parse(written, &again_error);
    fuzz::require(again_error.empty(), "a store written back does not read", again_error);
    fuzz::require(again.values() == store.values(), "a store written back reads as another store", written);
    return 0;
}
