list(APPEND GAME_SOURCES
  game/state/shared_state.cpp)
