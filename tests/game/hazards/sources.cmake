list(APPEND TEST_SOURCES
  tests/game/hazards/insects_test.cpp
  tests/game/hazards/laser_test.cpp)
