list(APPEND TEST_SOURCES
  tests/engine/audio/clips_test.cpp
  tests/engine/audio/mix_test.cpp)
