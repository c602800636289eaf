list(APPEND ENGINE_SOURCES engine/ads/ads.cpp)
