list(APPEND TEST_SOURCES
  tests/engine/ui/text_test.cpp
  tests/engine/ui/canvas_layout_test.cpp
  tests/engine/ui/devices_test.cpp
  tests/engine/ui/pause_layer_test.cpp
  tests/engine/ui/canvas_draw_list_test.cpp)
