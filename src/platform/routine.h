#pragma once
// Timed routines: C++20 coroutines owned by a component and started and stopped by name.
//
//   Routine PlayerController::dashForceCo() {
//       co_await waitSeconds(dashTimeSec);   // game time: stands still while the time scale is 0
//       dashFlag = false;
//   }
//   startRoutine("dashForceCo", dashForceCo());  // runs up to the first co_await at once
//   stopRoutine("dashForceCo");                  // ends every instance started under that name
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace lm {

class RoutineScheduler;

enum class WaitKind : uint8_t { None, NextFrame, GameTime, UnscaledTime };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;       // clock value (game or unscaled) at which the wait ends
    int64_t sinceFrame = 0; // frame in which the wait began; a wait never ends in that frame
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineWait wait;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        // Coroutine frames come from a free list so that starting routines during play does not
        // reach the heap once the list has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return bool(h_); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables. Each sets the wait on the routine's promise; the scheduler resumes it when due.
struct WaitSecondsAwaiter {
    double seconds;
    bool unscaled;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Waits in game time; a wait of 0 seconds or less lasts until the next frame.
inline WaitSecondsAwaiter waitSeconds(double s) { return {s, false}; }
// Waits in unscaled time (runs on while the game is paused).
inline WaitSecondsAwaiter waitUnscaledSeconds(double s) { return {s, true}; }
inline NextFrameAwaiter nextFrame() { return {}; }

}  // namespace lm
