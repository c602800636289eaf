// The scene loader with whole scene files: every input is loaded into a fresh screen (every
// script type of the game registered) or refused with a message that names the file; a screen
// that loads runs one frame. Neither may crash, hang or grow without bound.

#include "engine/core/engine.h"
#include "engine/scene/registry.h"
#include "fuzz/fuzz_support.h"
#include "game/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (game::register_all(engine::registry()), true);
    (void)registered;
    engine::registry().reset_variables();
    engine::EngineConfig config;
    config.echo_log = false;
    config.content_dir = NH_SOURCE_DIR "/content";
    engine::Engine engine(config);
    engine.ads.manual = true;
    std::string error;
    if (engine.open_scene_text(fuzz::text_of(data, size), "fuzz.json", &error))
        engine.run_frame(1.0 / 60.0);
    else
        fuzz::require(error.starts_with("scene \"fuzz.json\""), "a refusal that does not name the file", error);
    return 0;
}
