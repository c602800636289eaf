list(APPEND TEST_SOURCES tests/bot/bot_test.cpp)
