list(APPEND TEST_SOURCES tests/tools/house_test.cpp)
