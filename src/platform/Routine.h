#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   Routine Blink() { while (true) { icon->SetActive(!icon->activeSelf()); co_await Wait(0.5f); } }
//   StartCoroutine(Blink());
//
// A routine runs on the main loop. It starts at once (up to its first co_await) in the call that
// starts it; hiding its owner's object stops it, destroying the owner ends it.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/SlabPool.h"

namespace ws {

struct Wait {  // game time: stops while the time scale is 0
    explicit Wait(float s) : seconds(s) {}
    float seconds;
};
struct WaitRealtime {  // real time, whatever the time scale
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
};
struct NextFrame {};
struct WaitUntil {  // checked once per frame, from the next frame on
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        enum class WaitKind : std::uint8_t { None, NextFrame, Scaled, Realtime, Until };
        // Largest first: the promise sits in every routine's frame, which a frame's routine step
        // reads for each routine it wakes.
        double seconds = 0;
        std::function<bool()> until;
        WaitKind wait = WaitKind::None;
        bool failed = false;

        // Coroutine frames share slabs too, so a scene's routines sit together. A frame's layout
        // may count on the usual 16-byte alignment of new whatever its size: round up to 16.
        static void* operator new(std::size_t size) { return detail::PoolAllocate(RoundUp(size)); }
        static void operator delete(void* p, std::size_t size) noexcept {
            detail::PoolFree(p, RoundUp(size));
        }
        static constexpr std::size_t RoundUp(std::size_t size) { return (size + 15) & ~std::size_t(15); }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failed = true; }

        std::suspend_always await_transform(Wait w) {
            wait = WaitKind::Scaled;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitRealtime w) {
            wait = WaitKind::Realtime;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(WaitUntil w) {
            wait = WaitKind::Until;
            until = std::move(w.condition);
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine frame to the scheduler.
    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies a started routine for StopCoroutine; 0 is none.
using RoutineId = uint64_t;

}  // namespace ws
