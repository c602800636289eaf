# Tests that draw: a second test program, run with SDL's offscreen driver (no desktop needed)
# and labelled `window`. Mesa reports a small leak at unload, so leak checks stay off here.
add_executable(window_tests tests/window/screens_drawn_test.cpp tests/window/render_test.cpp
               tests/window/replay_test.cpp)
target_link_libraries(window_tests PRIVATE app GTest::gtest GTest::gtest_main)
target_include_directories(window_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
nh_warnings(window_tests)
gtest_discover_tests(window_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX "window."
                     PROPERTIES LABELS window ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ASAN_OPTIONS=detect_leaks=0")
