list(APPEND TEST_SOURCES
  tests/game/screens_test.cpp)
