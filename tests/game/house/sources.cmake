list(APPEND TEST_SOURCES
  tests/game/house/bear_motion_test.cpp
  tests/game/house/house_scripts_test.cpp)
