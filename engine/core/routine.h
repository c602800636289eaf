#pragma once
// Timed sequences as C++20 coroutines.
//
//   engine::Routine kohesurub() {
//       co_await engine::seconds(0.7f);
//       ...
//   }
//   start_routine(kohesurub());
//
// A Routine starts eagerly: calling the function runs its body up to the first co_await.
// `seconds(s)` resumes it in the first frame whose game clock has reached the time of the wait
// plus s, at the frame's sequence step (after every update); `next_frame()` and `seconds(0)`
// resume it in a later frame, never in the frame that started the wait. The scheduler owns the
// coroutine frame once the Routine has been handed to start_routine; a Routine dropped without
// being started is destroyed with it.
//
//   frame  update()              sequence step
//   n      start_routine(r)      -            r runs to co_await seconds(0)
//   n+1    ...                   r resumes

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

namespace detail {
// Coroutine frames of sequences come from here: freed frames are kept by size and handed out
// again, so that scripts which start a sequence every few seconds (or every frame) do not go
// to the heap once the game has run for a while. Single-threaded, as the frame loop is.
void* allocate_routine_frame(std::size_t size);
void release_routine_frame(void* frame, std::size_t size) noexcept;
}  // namespace detail

class Routine {
public:
    struct promise_type {
        double resume_at = 0.0;         // game clock at which the wait ends
        std::int64_t wait_frame = 0;    // frame in which the wait began
        bool waiting = false;

        Routine get_return_object() { return Routine(handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t size) { return detail::allocate_routine_frame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::release_routine_frame(frame, size); }
    };
    using handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool is_done() const { return !handle_ || handle_.done(); }
    handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    handle handle_;
};

// Awaitable for a wait of game time; see the table above.
struct WaitSeconds {
    double duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds seconds(double s) { return WaitSeconds{s}; }
inline WaitSeconds next_frame() { return WaitSeconds{0.0}; }

}  // namespace engine
