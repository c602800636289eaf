list(APPEND TEST_SOURCES tests/engine/render/frame_builder_test.cpp tests/engine/render/occlusion_buffer_test.cpp)
