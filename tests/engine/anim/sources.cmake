list(APPEND TEST_SOURCES
  tests/engine/anim/anim_test.cpp
  tests/engine/anim/state_components_test.cpp)
