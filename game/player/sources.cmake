list(APPEND GAME_SOURCES
  game/player/FirstPersonBody.cpp
  game/player/FirstPersonLook.cpp
  game/player/HidingView.cpp
  game/player/PlayerMoveController.cpp
  game/player/myscript.cpp
  game/player/player_registry.cpp
  game/player/uus.cpp)
