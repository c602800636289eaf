list(APPEND ENGINE_SOURCES engine/input/input.cpp)
