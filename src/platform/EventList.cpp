#include "platform/EventList.h"

#include "platform/Debug.h"

namespace ws {

void EventList::Fire(const float* value) const {
    // Copy first: a listener may rebind this list (or destroy its owner) while it runs.
    auto calls_ = calls;
    auto listeners = listeners_;
    for (const BoundCall& bc : calls_) {
        GameObject* target = bc.target.get();
        if (!target) continue;
        const ClassInfo* cls = Registry::Get().Find(bc.className);
        if (!cls) continue;
        for (Component* c : target->components()) {
            if (!cls->isInstance(c)) continue;
            const ClassInfo* owner = nullptr;
            const OpDesc* op =
                Registry::Get().Of(*c)->FindOp(bc.method, &owner, bc.dynamic ? 1 : int(bc.args.size()));
            if (!op) break;
            OpArgs args = bc.args;
            if (bc.dynamic && value && op->params.size() == 1 && op->params[0] == ArgKind::Float)
                args = {OpArg::Float(*value)};
            if (args.size() != op->params.size()) {
                Debug::Log("EventList: " + bc.className + "." + bc.method + " takes " +
                           std::to_string(op->params.size()) + " argument(s)");
                break;
            }
            if (op->call)
                op->call(owner->self(c), args);
            else if (op->routine)
                c->StartCoroutine(op->routine(owner->self(c), args));
            break;
        }
    }
    for (const Listener& l : listeners) {
        if (l.plain) l.plain();
        if (l.withValue) l.withValue(value ? *value : 0.0f);
    }
}

}  // namespace ws
