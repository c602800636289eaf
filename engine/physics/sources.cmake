list(APPEND ENGINE_SOURCES
  engine/physics/bullet_memory.cpp
  engine/physics/detail/ray_box.cpp
  engine/physics/detail/trigger_cores.cpp
  engine/physics/physics_components.cpp
  engine/physics/physics_world.cpp)
