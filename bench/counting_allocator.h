#pragma once
// Counts the heap allocations of a benchmark program: every global operator new, and those of
// the physics and navigation libraries (routed here through the engine), so that a steady
// state can show it allocates nothing. Include it in the one source file of a benchmark
// program: it replaces the program's global operator new.

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

namespace bench_support {

inline std::atomic<long long> allocation_count{0};

inline void* counted_malloc(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// Sends the libraries' allocations through the counter; call before the first engine.
inline void count_library_allocations() {
    engine::set_physics_allocator(counted_malloc, std::free);
    engine::set_nav_allocator(counted_malloc, std::free);
}

inline long long allocations() { return allocation_count.load(std::memory_order_relaxed); }

}  // namespace bench_support

void* operator new(std::size_t size) {
    if (void* p = bench_support::counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
