list(APPEND ENGINE_SOURCES
  engine/anim/animator.cpp
  engine/anim/anim_components.cpp)
