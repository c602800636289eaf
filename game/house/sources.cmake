list(APPEND GAME_SOURCES
  game/house/BearMotion.cpp
  game/house/enemychase.cpp
  game/house/flickering.cpp
  game/house/house_registry.cpp
  game/house/keldrikood.cpp
  game/house/ohtlik2.cpp
  game/house/ohtlik3.cpp
  game/house/pealiigub.cpp
  game/house/spawner.cpp
  game/house/treiler.cpp)
