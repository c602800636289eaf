list(APPEND ENGINE_SOURCES
  engine/physics/physics_components.cpp
  engine/physics/physics_world.cpp)
