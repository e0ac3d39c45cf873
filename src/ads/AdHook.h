#pragma once
// A tier-advance hook of the ad provider: an ordered list of entries, each bound to one
// provider's load operation (called through its virtual slot). The failure handler of a tier
// fires the hook to start the next tier's load.
//
//   Subscribe   appends one entry (duplicates allowed)
//   Unsubscribe removes the last entry equal to the given one (same provider, same operation);
//               none equal: nothing
//   Fire        runs every entry held when it starts, once each, in order
//
// The list itself is immutable; a change builds a new list and swaps it in with an atomic
// compare-and-swap, retrying while another writer got there first. No lock is taken, and a
// fire in progress keeps running over the list it started with.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/Object.h"

namespace ws {

class Handler;

class AdHook {
public:
    using Operation = void (Handler::*)();
    struct Entry {
        Ref<Handler> owner;
        Operation operation = nullptr;
        bool operator==(const Entry& o) const {
            return owner.id() == o.owner.id() && operation == o.operation;
        }
    };

    AdHook() : list_(std::make_shared<const List>()) {}
    AdHook(const AdHook&) = delete;
    AdHook& operator=(const AdHook&) = delete;

    void Subscribe(Entry e) {
        Update([&](List& l) {
            l.push_back(e);
            return true;
        });
    }
    void Unsubscribe(const Entry& e) {
        Update([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if (*it == e) {
                    l.erase(std::next(it).base());
                    return true;
                }
            return false;
        });
    }
    // Main loop: the entries call into the game. An entry whose provider is gone does nothing.
    void Fire() const;

    std::vector<Entry> entries() const { return *list_.load(); }
    size_t size() const { return list_.load()->size(); }
    void Clear() {
        Update([](List& l) {
            l.clear();
            return true;
        });
    }

private:
    using List = std::vector<Entry>;
    template <class F>
    void Update(F change) {
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*old);
            if (!change(*next)) return;
            if (list_.compare_exchange_weak(old, std::shared_ptr<const List>(std::move(next)))) return;
        }
    }
    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace ws
