# The swarm workload and the game's cockroach swarm (bench/swarm_bench.cpp):
# RESULT workload=swarm N=... F=... and RESULT workload=insects N=... F=... lines.
add_executable(bench_swarm bench/swarm_bench.cpp)
target_link_libraries(bench_swarm PRIVATE game benchmark::benchmark)
nh_warnings(bench_swarm)
