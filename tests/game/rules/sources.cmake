list(APPEND TEST_SOURCES
  tests/game/rules/capture_test.cpp
  tests/game/rules/escape_test.cpp
  tests/game/rules/fixtures_test.cpp
  tests/game/rules/frame_test.cpp
  tests/game/rules/items_test.cpp
  tests/game/rules/setup_test.cpp
  tests/game/rules/zones_test.cpp)
