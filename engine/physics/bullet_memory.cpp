// Bullet's heap allocations, kept in pools.
//
// Bullet allocates as it runs: a collision algorithm's child list for every test of a compound
// body, pair tables that grow, proxies for colliders switched on again. Every such allocation
// goes through here: blocks up to 4 KiB come from slabs of one size each and go back to a free
// list when Bullet frees them, so that a running game stops reaching the heap once it has met
// its largest scene. Larger blocks, and blocks Bullet allocated before these pools were
// installed, go to and from the heap as they came (a block is the pools' when it lies inside
// one of their slabs). Slabs are kept for the life of the program. Single-threaded, as the
// physics step is.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/physics.h"

namespace engine {

namespace {

class BlockPools {
public:
    static constexpr std::size_t grain = 16;             // block sizes are multiples of this
    static constexpr std::size_t largest = 4096;
    static constexpr std::size_t slab_bytes = 64 * 1024;

    void* (*upstream_allocate)(std::size_t) = std::malloc;
    void (*upstream_release)(void*) = std::free;

    void* allocate(std::size_t size) {
        if (size == 0) size = 1;
        if (size > largest) return upstream_allocate(size);
        std::size_t c = (size + grain - 1) / grain;
        Free*& head = free_[c];
        if (!head && !grow(c)) return nullptr;
        Free* block = head;
        head = block->next;
        return block;
    }

    void release(void* p) {
        if (!p) return;
        const Slab* slab = slab_of(p);
        if (!slab) {
            upstream_release(p);
            return;
        }
        auto* block = static_cast<Free*>(p);
        block->next = free_[slab->size_class];
        free_[slab->size_class] = block;
    }

private:
    struct Free {
        Free* next;
    };
    struct Slab {
        std::uintptr_t begin;
        std::uintptr_t end;
        std::size_t size_class;
    };

    // A new slab for class `c`, cut into free blocks.
    bool grow(std::size_t c) {
        auto* memory = static_cast<unsigned char*>(upstream_allocate(slab_bytes));
        if (!memory) return false;
        const std::size_t block = c * grain;
        Slab slab{reinterpret_cast<std::uintptr_t>(memory), reinterpret_cast<std::uintptr_t>(memory) + slab_bytes, c};
        slabs_.insert(std::upper_bound(slabs_.begin(), slabs_.end(), slab,
                                       [](const Slab& a, const Slab& b) { return a.begin < b.begin; }),
                      slab);
        for (std::size_t at = 0; at + block <= slab_bytes; at += block) {
            auto* f = reinterpret_cast<Free*>(memory + at);
            f->next = free_[c];
            free_[c] = f;
        }
        return true;
    }

    const Slab* slab_of(const void* p) const {
        auto address = reinterpret_cast<std::uintptr_t>(p);
        auto it = std::upper_bound(slabs_.begin(), slabs_.end(), address,
                                   [](std::uintptr_t a, const Slab& s) { return a < s.begin; });
        if (it == slabs_.begin()) return nullptr;
        --it;
        return address < it->end ? &*it : nullptr;
    }

    Free* free_[largest / grain + 1] = {};
    std::vector<Slab> slabs_;                            // sorted by address
};

// Never destroyed: Bullet objects that outlive static destruction still free into it.
BlockPools& pools() {
    static auto* p = new BlockPools;
    return *p;
}

void* pool_allocate(std::size_t size) { return pools().allocate(size); }
void pool_release(void* p) { pools().release(p); }

}  // namespace

void install_physics_pools() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    btAlignedAllocSetCustom(pool_allocate, pool_release);
}

void set_physics_allocator(void* (*allocate)(std::size_t), void (*release)(void*)) {
    install_physics_pools();
    pools().upstream_allocate = allocate;
    pools().upstream_release = release;
}

}  // namespace engine
