#include "engine/core/routine.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/grow.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {

namespace detail {

namespace {
// Free frames by size class (multiples of 64 bytes); frames above the largest class go to the
// heap each time. A class that runs out carves a block of frames at once, so that even scripts
// whose sequences multiply reach the heap only once in many starts.
constexpr std::size_t frame_grain = 64;
constexpr std::size_t frame_classes = 64;
constexpr std::size_t block_bytes = 4096;
constexpr std::size_t min_frames_per_block = 16;

struct FrameClass {
    std::vector<void*> free;
    std::size_t carved = 0;     // frames of this class ever made; `free` always has room for all
};

// Never destroyed, so that a frame released during the program's exit still finds its class.
struct FramePool {
    FrameClass classes[frame_classes];
    std::vector<void*> blocks;  // every block, kept for the program's life
};

FramePool& pool() {
    static auto* p = new FramePool;
    return *p;
}

std::size_t size_class_of(std::size_t size) { return (size + frame_grain - 1) / frame_grain; }

void carve_block(FrameClass& frames, std::size_t frame_bytes) {
    const std::size_t count = std::max(min_frames_per_block, block_bytes / frame_bytes);
    FramePool& p = pool();
    reserve_doubling(p.blocks, p.blocks.size() + 1);
    reserve_doubling(frames.free, frames.carved + count);
    auto* block = static_cast<char*>(::operator new(count * frame_bytes));
    p.blocks.push_back(block);
    frames.carved += count;
    for (std::size_t i = count; i-- > 0;) frames.free.push_back(block + i * frame_bytes);
}
}  // namespace

void* allocate_routine_frame(std::size_t size) {
    std::size_t c = size_class_of(size);
    if (c >= frame_classes) return ::operator new(size);
    FrameClass& frames = pool().classes[c];
    if (frames.free.empty()) carve_block(frames, c * frame_grain);
    void* frame = frames.free.back();
    frames.free.pop_back();
    return frame;
}

void release_routine_frame(void* frame, std::size_t size) noexcept {
    std::size_t c = size_class_of(size);
    if (c >= frame_classes) {
        ::operator delete(frame);
        return;
    }
    // Never grows here: the list has room for every frame of its class.
    pool().classes[c].free.push_back(frame);
}

}  // namespace detail

void WaitSeconds::await_suspend(Routine::handle h) const noexcept {
    const Time& time = current().time;
    auto& p = h.promise();
    p.resume_at = time.now() + duration;
    p.wait_frame = time.frame();
    p.waiting = true;
}

RoutineScheduler::~RoutineScheduler() { end_all(); sweep(); }

void RoutineScheduler::add(Routine::handle h, Behaviour* owner) {
    if (!owner->object().is_active()) {
        h.destroy();
        return;
    }
    entries_.push_back(Entry{h, owner, owner->object().id(), false});
}

void RoutineScheduler::resume_due(double now, std::int64_t frame) {
    // Sequences started while this step runs are appended and wait for a later frame.
    resuming_ = true;
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.ended) continue;
        if (!detail::object_table().find(e.object) || !e.owner->object().is_active()) {
            e.ended = true;
            continue;
        }
        auto& p = e.handle.promise();
        if (p.wait_frame >= frame || now + 1e-9 < p.resume_at) continue;
        Routine::handle h = e.handle;
        p.waiting = false;
        h.resume();
        // entries_ may have grown; re-take the entry by index.
        if (h.done()) entries_[i].ended = true;
    }
    resuming_ = false;
    sweep();
}

void RoutineScheduler::end_inactive() {
    for (Entry& e : entries_)
        if (!e.ended && (!detail::object_table().find(e.object) || !e.owner->object().is_active())) e.ended = true;
    if (!resuming_) sweep();
}

void RoutineScheduler::end_owned_by(const Behaviour* owner) {
    for (Entry& e : entries_)
        if (e.owner == owner) e.ended = true;
    if (!resuming_) sweep();
}

void RoutineScheduler::end_owned_by_object(const Object* object) {
    for (Entry& e : entries_)
        if (e.object == object->id()) e.ended = true;
    if (!resuming_) sweep();
}

void RoutineScheduler::end_all() {
    for (Entry& e : entries_) e.ended = true;
    if (!resuming_) sweep();
}

void RoutineScheduler::sweep() {
    // A sequence that ends itself (by deactivating its own object) is still on the stack; it
    // is destroyed here, after it has suspended, never while it runs.
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        if (!e.ended) return false;
        e.handle.destroy();
        return true;
    });
    entries_.erase(it, entries_.end());
}

}  // namespace engine
