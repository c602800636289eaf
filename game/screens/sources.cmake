list(APPEND GAME_SOURCES
  game/screens/Animation.cpp
  game/screens/adscene.cpp
  game/screens/avastseen.cpp
  game/screens/game_settings.cpp
  game/screens/hardscene.cpp
  game/screens/keyboard.cpp
  game/screens/opsetus.cpp
  game/screens/screen_names.cpp
  game/screens/surnudstseen.cpp
  game/screens/tovu.cpp
  game/screens/voidustseen.cpp)
