list(APPEND TEST_SOURCES tests/game/house/house_scripts_test.cpp)
