list(APPEND TEST_SOURCES tests/engine/platform/links_test.cpp)
