list(APPEND GAME_SOURCES
  game/player/ontrigger_capture.cpp
  game/player/ontrigger_escape.cpp
  game/player/ontrigger_fixtures.cpp
  game/player/ontrigger_frame.cpp
  game/player/ontrigger_items.cpp
  game/player/ontrigger_setup.cpp
  game/player/ontrigger_zones.cpp
  game/player/rules_registry.cpp)
