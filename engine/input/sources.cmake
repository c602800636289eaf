list(APPEND ENGINE_SOURCES engine/input/input.cpp)
if(NH_WINDOW)
  list(APPEND ENGINE_SOURCES engine/input/sdl_input.cpp)
endif()
