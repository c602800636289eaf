# Benchmarks: Google Benchmark programs, each printing RESULT lines that tools can collect.
add_executable(bench_engine bench/engine_bench.cpp)
target_link_libraries(bench_engine PRIVATE game benchmark::benchmark)
nh_warnings(bench_engine)
# The counting allocator pairs the global new with free on purpose.
target_compile_options(bench_engine PRIVATE -Wno-mismatched-new-delete)
include(bench/physics.cmake OPTIONAL)
include(bench/nav.cmake OPTIONAL)
include(bench/swarm.cmake OPTIONAL)
add_executable(bench_house bench/house_bench.cpp)
target_link_libraries(bench_house PRIVATE game benchmark::benchmark)
nh_warnings(bench_house)
# The renderer's frames need a GL context (the window build).
if(NH_WINDOW)
  add_executable(bench_render bench/render_bench.cpp)
  target_link_libraries(bench_render PRIVATE app benchmark::benchmark)
  nh_warnings(bench_render)
endif()
