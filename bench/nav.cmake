# Navigation: the `nav 600 10` workload and the bake of a three-storey house.
add_executable(bench_nav bench/nav_bench.cpp)
target_link_libraries(bench_nav PRIVATE game benchmark::benchmark)
nh_warnings(bench_nav)
