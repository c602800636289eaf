list(APPEND ENGINE_SOURCES
  engine/audio/audio_source.cpp
  engine/audio/audio_system.cpp
  engine/audio/clip_bank.cpp
  engine/audio/device_backend.cpp
  engine/audio/offline_mixer.cpp
  engine/audio/synth.cpp
  engine/audio/wav.cpp)
