list(APPEND TEST_SOURCES tests/engine/nav/nav_test.cpp)
