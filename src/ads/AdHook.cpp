#include "ads/AdHook.h"

#include <utility>

#include "ads/Handler.h"

namespace ws {

AdHook::~AdHook() {
    Reclaim();
    for (Node* n = retired_.exchange(nullptr); n;) delete std::exchange(n, n->nextRetired);
    delete head_.load();
}

void AdHook::Fire() const {
    Read([](const List& run) {
        for (const Entry& e : run)
            if (Handler* h = e.owner.get()) (h->*e.operation)();
        return 0;
    });
}

std::vector<AdHook::Entry> AdHook::entries() const {
    return Read([](const List& l) { return l; });
}

size_t AdHook::size() const {
    return Read([](const List& l) { return l.size(); });
}

void AdHook::Retire(Node* n) const {
    n->nextRetired = retired_.load();
    while (!retired_.compare_exchange_weak(n->nextRetired, n)) {
    }
}

void AdHook::Reclaim() const {
    if (readers_.load() != 0) return;
    Node* chain = retired_.exchange(nullptr);
    if (!chain) return;
    // Every list in the chain was replaced before it was retired, so a reader that starts now
    // cannot reach it; one that started earlier would still be counted.
    if (readers_.load() == 0) {
        while (chain) delete std::exchange(chain, chain->nextRetired);
        return;
    }
    while (chain) Retire(std::exchange(chain, chain->nextRetired));
}

}  // namespace ws
