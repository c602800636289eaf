list(APPEND TEST_SOURCES tests/engine/ads/ads_test.cpp)
