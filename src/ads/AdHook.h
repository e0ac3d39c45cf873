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
// fire in progress keeps running over the list it started with (entries may subscribe and
// unsubscribe meanwhile).
#include <atomic>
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

    AdHook() : head_(new Node) {}
    ~AdHook();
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

    std::vector<Entry> entries() const;
    size_t size() const;
    void Clear() {
        Update([](List& l) {
            l.clear();
            return true;
        });
    }

private:
    using List = std::vector<Entry>;
    struct Node {
        List list;
        Node* nextRetired = nullptr;
    };

    // A reader holds `readers_` while it uses the list it loaded; a replaced list is freed once
    // no reader is active, so a list is never freed under a reader.
    template <class F>
    auto Read(F use) const {
        readers_.fetch_add(1);
        struct Done {
            const AdHook& h;
            ~Done() {
                h.readers_.fetch_sub(1);
                h.Reclaim();
            }
        } done{*this};
        return use(head_.load()->list);
    }
    template <class F>
    void Update(F change) {
        readers_.fetch_add(1);  // `old` is read while another writer may retire it
        Node* old = head_.load();
        for (;;) {
            Node* next = new Node{old->list};
            if (!change(next->list)) {
                delete next;
                break;
            }
            if (head_.compare_exchange_weak(old, next)) {
                Retire(old);
                break;
            }
            delete next;
        }
        readers_.fetch_sub(1);
        Reclaim();
    }
    void Retire(Node* n) const;
    void Reclaim() const;

    std::atomic<Node*> head_;
    mutable std::atomic<int> readers_{0};
    mutable std::atomic<Node*> retired_{nullptr};
};

}  // namespace ws
