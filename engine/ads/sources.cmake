list(APPEND ENGINE_SOURCES
  engine/ads/ads.cpp
  engine/ads/advert_panel.cpp)
