#pragma once
// A list of listeners bound in the scene (button presses, a spawner's wave end, ...).
// Invoke calls every listener once, in order: the scene-bound calls first, then the ones added
// by code. A bound call whose target is gone is skipped.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace ws {

// One scene-bound call, resolved when the scene is built: firing looks up no names.
struct BoundCall {
    Ref<Component> target;       // the component the call goes to
    const OpDesc* op = nullptr;  // the operation, found in the registry at load
    OpArgs args;                 // fixed arguments of the operation
    bool dynamic = false;        // pass the event's own value (a slider's value) instead of `args`
};

class EventList {
public:
    // The scene data's calls, replacing any bound before.
    void Bind(std::vector<BoundCall> calls) {
        calls_ = std::make_shared<const std::vector<BoundCall>>(std::move(calls));
    }
    const std::vector<BoundCall>& bound() const;

    void AddListener(std::function<void()> f) { listeners_.push_back({std::move(f), nullptr}); }
    void AddListener(std::function<void(float)> f) { listeners_.push_back({nullptr, std::move(f)}); }
    size_t size() const { return (calls_ ? calls_->size() : 0) + listeners_.size(); }

    void Invoke() const { Fire(nullptr); }
    void Invoke(float value) const { Fire(&value); }

private:
    void Fire(const float* value) const;
    struct Listener {
        std::function<void()> plain;
        std::function<void(float)> withValue;
    };
    // Shared, so a fire keeps the calls alive even when a listener rebinds or frees this list.
    std::shared_ptr<const std::vector<BoundCall>> calls_;
    std::vector<Listener> listeners_;
};

}  // namespace ws
