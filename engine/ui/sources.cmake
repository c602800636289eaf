list(APPEND ENGINE_SOURCES engine/ui/ui.cpp)
list(APPEND ENGINE_SOURCES engine/ui/joystick.cpp)
list(APPEND ENGINE_SOURCES engine/ui/font.cpp)
list(APPEND ENGINE_SOURCES engine/ui/pause_layer.cpp)
