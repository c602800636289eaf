list(APPEND ENGINE_SOURCES
  engine/core/behaviour.cpp
  engine/core/check.cpp
  engine/core/component.cpp
  engine/core/engine.cpp
  engine/core/log.cpp
  engine/core/math.cpp
  engine/core/object.cpp
  engine/core/prefs.cpp
  engine/core/random.cpp
  engine/core/ref.cpp
  engine/core/routine.cpp
  engine/core/scene.cpp
  engine/core/time.cpp
  engine/core/trace.cpp)
