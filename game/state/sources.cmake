list(APPEND GAME_SOURCES
  game/state/shared_state.cpp
  game/state/stored_keys.cpp)
