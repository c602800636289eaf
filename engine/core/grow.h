#pragma once
// Growing a reused buffer ahead of a batch of pushes.

#include <algorithm>
#include <cstddef>

namespace engine {

// Room for `n` elements in `v`, at least doubling its capacity as push_back would. A plain
// reserve(n), or an insert into too small a vector, makes it exactly as large as it needs, so
// every new most would go to the heap again.
template <typename Vector>
void reserve_doubling(Vector& v, std::size_t n) {
    if (n > v.capacity()) v.reserve(std::max(n, 2 * v.capacity()));
}

}  // namespace engine
