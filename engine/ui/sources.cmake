list(APPEND ENGINE_SOURCES engine/ui/ui.cpp)
