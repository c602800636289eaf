# The physics workload (bench/physics_bench.cpp): RESULT workload=physics K=... F=... lines.
add_executable(bench_physics bench/physics_bench.cpp)
target_link_libraries(bench_physics PRIVATE game benchmark::benchmark)
nh_warnings(bench_physics)
