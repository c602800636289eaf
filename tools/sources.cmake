# Developer tools built into the program and the tests: the house map (--map FILE.png).
list(APPEND TOOL_SOURCES tools/house_map.cpp)
