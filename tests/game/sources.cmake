list(APPEND TEST_SOURCES
  tests/game/screens_test.cpp
  tests/game/night_audio_test.cpp
  tests/game/player_test.cpp)
