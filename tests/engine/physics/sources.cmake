list(APPEND TEST_SOURCES tests/engine/physics/physics_test.cpp)
