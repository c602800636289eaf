# The built-in player (--autoplay, --nights): a user of the game like the scenario runner,
# built into the program and the tests.
list(APPEND BOT_SOURCES bot/house.cpp bot/senses.cpp bot/night_player.cpp bot/bot.cpp bot/difficulty.cpp bot/game_run.cpp
     bot/report.cpp bot/nights.cpp bot/soak.cpp)
