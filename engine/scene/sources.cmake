list(APPEND ENGINE_SOURCES
  engine/scene/registry.cpp
  engine/scene/loader.cpp
  engine/scene/engine_components.cpp)
