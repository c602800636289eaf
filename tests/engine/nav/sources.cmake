list(APPEND TEST_SOURCES
  tests/engine/nav/nav_test.cpp
  tests/engine/nav/nearest_poly_test.cpp)
