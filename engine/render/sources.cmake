list(APPEND ENGINE_SOURCES engine/render/render_components.cpp engine/render/render_list.cpp
     engine/render/frame_builder.cpp engine/render/occlusion_buffer.cpp engine/render/shape_meshes.cpp engine/render/png.cpp)
# The GL side, in builds with a window.
if(NH_WINDOW)
  list(APPEND ENGINE_SOURCES engine/render/gl.cpp engine/render/shaders.cpp engine/render/renderer.cpp
       engine/render/canvas_renderer.cpp)
endif()
