list(APPEND ENGINE_SOURCES engine/render/render_components.cpp)
