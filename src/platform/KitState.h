#pragma once
// Per-run state of a kit: made on first use in the current run and kept until the run ends.
#include <memory>
#include <typeindex>

namespace ws {

// The current run's slot for a kit's state, empty until first used.
std::shared_ptr<void>& KitSlot(std::type_index kit);

template <class T>
T& KitState() {
    std::shared_ptr<void>& slot = KitSlot(typeid(T));
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

}  // namespace ws
