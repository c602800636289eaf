list(APPEND TEST_SOURCES
  tests/app/command_line_test.cpp
  tests/app/goto_test.cpp
  tests/app/scenario_test.cpp
  tests/app/settings_file_test.cpp)
