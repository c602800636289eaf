list(APPEND ENGINE_SOURCES engine/platform/links.cpp)
