#pragma once
// Handles to scene objects and their components.
//
// Every object gets an ObjectId (slot index + generation) in one process-wide table. A Ref<T>
// holds such an id, and for a component also the component's address; it reads as empty once
// its object has been destroyed (the slot's generation moved on), so a script that keeps a
// reference across frames can test it instead of crashing on a stale pointer. Objects never
// move in memory while alive, and a component lives exactly as long as its object.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;      // 0: no object
    bool operator==(const ObjectId&) const = default;
};

namespace detail {

// The table behind ObjectId: alive objects by slot, generations bumped on release.
class ObjectTable {
public:
    ObjectId add(Object* object);
    void remove(ObjectId id);
    // Objects alive now, in every scene.
    std::size_t live() const { return slots_.size() - 1 - free_.size(); }
    Object* find(ObjectId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_{Slot{}};   // slot 0 is never used, so a zero id is always empty
    std::vector<std::uint32_t> free_;
};

// One table for the process; an inline variable, so a lookup needs no guard check.
inline ObjectTable object_table_instance;
inline ObjectTable& object_table() { return object_table_instance; }

}  // namespace detail

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target);                     // null gives an empty Ref

    T* get() const {
        if (!detail::object_table().find(id_)) return nullptr;
        return target_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    ObjectId id() const { return id_; }

private:
    ObjectId id_;
    T* target_ = nullptr;
};

}  // namespace engine
