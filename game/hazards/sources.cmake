list(APPEND GAME_SOURCES
  game/hazards/InsetChild.cpp
  game/hazards/InsetCollider.cpp
  game/hazards/Insects.cpp
  game/hazards/hazards_registry.cpp
  game/hazards/laser.cpp
  game/hazards/laser2.cpp)
