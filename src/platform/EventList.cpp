/*
 * Fires listeners from copies taken at the start: scene-bound calls go through the registry, then
 * functions added by code run directly. A listener added during a fire is first called by the next
 * one.
 */
#include "platform/EventList.h"

#include "platform/Debug.h"

namespace ws {

const std::vector<BoundCall>& EventList::bound() const {
    static const std::vector<BoundCall> none;
    return calls_ ? *calls_ : none;
}

void EventList::Fire(const float* value) const {
    // Held copies: a listener may rebind this list (or destroy its owner) while it runs.
    auto calls = calls_;
    auto listeners = listeners_;
    if (calls)
        for (const BoundCall& bc : *calls) {
            Component* target = bc.target.get();
            if (!target || target->destroyed()) continue;
            CallResult r = bc.dynamic ? Registry::Get().Call(*bc.op, target,
                                                             value ? OpArgs{OpArg::Float(*value)} : OpArgs{})
                                      : Registry::Get().Call(*bc.op, target, bc.args);
            // A failed call is logged and the calls after it still run.
            if (!r) Debug::Log("EventList: " + r.message);
        }
    for (const Listener& l : listeners) {
        if (l.plain) l.plain();
        // A float listener gets 0 when the event carries no value.
        if (l.withValue) l.withValue(value ? *value : 0.0f);
    }
}

}  // namespace ws
