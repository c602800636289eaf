list(APPEND ENGINE_SOURCES
  engine/nav/nav_build.cpp
  engine/nav/nav_components.cpp
  engine/nav/nearest_poly.cpp
  engine/nav/nav_world.cpp)
