list(APPEND ENGINE_SOURCES engine/audio/audio_source.cpp)
