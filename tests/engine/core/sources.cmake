list(APPEND TEST_SOURCES
  tests/engine/core/component_kinds_test.cpp
  tests/engine/core/frame_test.cpp
  tests/engine/core/loader_test.cpp
  tests/engine/core/math_test.cpp
  tests/engine/core/object_test.cpp
  tests/engine/core/log_test.cpp
  tests/engine/core/prefs_test.cpp
  tests/engine/core/trace_test.cpp)
