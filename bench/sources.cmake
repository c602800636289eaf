# Benchmarks: Google Benchmark programs, each printing RESULT lines that tools can collect.
add_executable(bench_engine bench/engine_bench.cpp)
target_link_libraries(bench_engine PRIVATE game benchmark::benchmark)
nh_warnings(bench_engine)
# The counting allocator pairs the global new with free on purpose.
target_compile_options(bench_engine PRIVATE -Wno-mismatched-new-delete)
include(bench/physics.cmake OPTIONAL)
include(bench/nav.cmake OPTIONAL)
include(bench/swarm.cmake OPTIONAL)
include(bench/screen_loads.cmake OPTIONAL)
add_executable(bench_house bench/house_bench.cpp)
target_link_libraries(bench_house PRIVATE game benchmark::benchmark)
nh_warnings(bench_house)
