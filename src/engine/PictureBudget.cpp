/*
 * Reserves the bytes in a shared atomic count before allocating, and gives them back from the
 * buffer's own deleter, which holds the count alive.
 */
#include "engine/PictureBudget.h"

namespace ws::engine {

PictureBudget::PictureBudget(size_t limitBytes) : state_(std::make_shared<State>(limitBytes)) {}

std::shared_ptr<std::vector<uint8_t>> PictureBudget::Take(size_t bytes) {
    size_t used = state_->used.load();
    do {
        // Subtracting instead of adding keeps a huge request from wrapping past the test. With a
        // limit of 100 and 70 used, 30 passes and 31 gets null.
        if (bytes > state_->limit - used) return nullptr;
    } while (!state_->used.compare_exchange_weak(used, used + bytes));
    std::unique_ptr<std::vector<uint8_t>> pixels;
    try {
        pixels = std::make_unique<std::vector<uint8_t>>(bytes);
    } catch (...) {
        state_->used -= bytes;
        throw;
    }
    // Should the shared pointer itself fail to allocate, it runs the deleter: the bytes go back.
    return std::shared_ptr<std::vector<uint8_t>>(pixels.release(),
                                                 [state = state_, bytes](std::vector<uint8_t>* v) {
                                                     delete v;
                                                     state->used -= bytes;
                                                 });
}

}  // namespace ws::engine
