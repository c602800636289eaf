# libFuzzer targets of the parsers of outside input (NH_FUZZ, clang). Each links the game and
# the parsers it needs; tools/fuzz.sh runs them with the seed corpora and dictionaries beside
# this file.
set(NH_FUZZ_TARGETS scene_loader settings_file prefs scenario command_line)
set(NH_FUZZ_scene_loader_SOURCES)
set(NH_FUZZ_settings_file_SOURCES app/settings_file.cpp)
set(NH_FUZZ_prefs_SOURCES)
set(NH_FUZZ_scenario_SOURCES app/scenario.cpp)
set(NH_FUZZ_command_line_SOURCES app/command_line.cpp bot/difficulty.cpp)
foreach(target ${NH_FUZZ_TARGETS})
  add_executable(fuzz_${target} fuzz/${target}_fuzz.cpp ${NH_FUZZ_${target}_SOURCES})
  target_link_libraries(fuzz_${target} PRIVATE game)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  nh_warnings(fuzz_${target})
endforeach()
