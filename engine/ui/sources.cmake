list(APPEND ENGINE_SOURCES engine/ui/ui.cpp)
list(APPEND ENGINE_SOURCES engine/ui/joystick.cpp)
