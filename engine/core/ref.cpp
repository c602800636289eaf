/*
 * Gives each object a slot in a table and moves the slot's generation on at removal, so that a
 * reused slot answers only to its newest id.
 */
#include "engine/core/ref.h"

namespace engine::detail {

ObjectId ObjectTable::add(Object* object) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    return ObjectId{index, slots_[index].generation};
}

void ObjectTable::remove(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // A stale id stops here, so removing twice frees the slot once.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;   // 0 stays the empty id
    free_.push_back(id.index);
}

}  // namespace engine::detail
