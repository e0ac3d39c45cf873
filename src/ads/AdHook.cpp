#include "ads/AdHook.h"

#include "ads/Handler.h"

namespace ws {

void AdHook::Fire() const {
    const std::shared_ptr<const List> run = list_.load();
    for (const Entry& e : *run)
        if (Handler* h = e.owner.get()) (h->*e.operation)();
}

}  // namespace ws
