#pragma once
// Bounds the pixel memory that downloaded pictures hold at once. A buffer taken here counts
// against the limit until its last owner lets go of it, wherever that happens. Thread-safe: the
// web worker takes buffers, the main loop lets them go.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ws::engine {

class PictureBudget {
public:
    explicit PictureBudget(size_t limitBytes);

    // A zeroed buffer of `bytes`, or null when it would take the pictures past the limit.
    std::shared_ptr<std::vector<uint8_t>> Take(size_t bytes);
    size_t inUse() const { return state_->used.load(); }
    size_t limit() const { return state_->limit; }

private:
    struct State {
        explicit State(size_t limit) : limit(limit) {}
        const size_t limit;
        std::atomic<size_t> used{0};
    };
    std::shared_ptr<State> state_;  // shared with the buffers, which may outlive the budget
};

}  // namespace ws::engine
