#pragma once
// A list of listeners bound in the scene (button presses, a spawner's wave end, ...).
// Invoke calls every listener once, in order: the scene-bound calls first, then the ones added
// by code. A bound call whose target object is gone is skipped.
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace ws {

struct BoundCall {
    Ref<GameObject> target;
    std::string className;
    std::string method;
    OpArgs args;           // fixed arguments of the operation
    bool dynamic = false;  // pass the event's own value (a slider's value) instead of `arg`
};

class EventList {
public:
    std::vector<BoundCall> calls;

    void AddListener(std::function<void()> f) { listeners_.push_back({std::move(f), nullptr}); }
    void AddListener(std::function<void(float)> f) { listeners_.push_back({nullptr, std::move(f)}); }
    size_t size() const { return calls.size() + listeners_.size(); }

    void Invoke() const { Fire(nullptr); }
    void Invoke(float value) const { Fire(&value); }

private:
    void Fire(const float* value) const;
    struct Listener {
        std::function<void()> plain;
        std::function<void(float)> withValue;
    };
    std::vector<Listener> listeners_;
};

}  // namespace ws
