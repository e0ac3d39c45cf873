#pragma once
// A no-argument callback that holds any number of functions and runs them all, in the order they
// were added. Each callback type of the ad code is its own instantiation (the Tag), so a reward
// callback cannot be handed where a continuation is expected.
//
//   Handler::AfterLoading next = Handler::AfterLoading::Bind(this, &GamePlay::LevelCompleted);
//   next += Handler::AfterLoading(this, [self = Ref<GamePlay>(this)] { ... });
//
// Callbacks are kept across frames (by the provider, by the loading panel), so an entry that
// belongs to a component does nothing once that component is gone: Bind and the owner
// constructor check the owner through its generation-checked handle before every run.
#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

template <class Tag>
class MulticastCallback {
public:
    MulticastCallback() = default;
    // A free function; anything it reaches across frames must be held as a Ref<T>.
    MulticastCallback(std::function<void()> fn) {  // NOLINT: converting on purpose
        if (fn) entries_.push_back({std::move(fn), {}, {}});
    }
    // Runs `fn` only while `owner` still exists.
    MulticastCallback(const Component* owner, std::function<void()> fn) {
        if (fn) entries_.push_back({std::move(fn), owner ? owner->id() : ObjectId{}, {}});
    }
    // `owner->method()`, skipped once `owner` is gone. Two binds of the same owner and method are
    // equal, which is what `-=` removes by.
    template <class T>
    static MulticastCallback Bind(T* owner, void (T::*method)()) {
        MulticastCallback cb;
        if (!owner) return cb;
        std::string key = typeid(T).name();
        key.append(reinterpret_cast<const char*>(&method), sizeof method);
        cb.entries_.push_back({[ref = Ref<T>(owner), method] {
                                   if (T* t = ref.get()) (t->*method)();
                               },
                               owner->id(), std::move(key)});
        return cb;
    }

    // Appends every function of `other` (duplicates allowed).
    MulticastCallback& operator+=(const MulticastCallback& other) {
        entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
        return *this;
    }
    // Removes the last entry equal to `other`'s single bound entry; removes nothing when none is.
    MulticastCallback& operator-=(const MulticastCallback& other) {
        auto it = FindLast(entries_, other);
        if (it != entries_.rend()) entries_.erase(std::next(it).base());
        return *this;
    }
    // Whether `other` is a single bound entry that this callback already holds.
    bool contains(const MulticastCallback& other) const {
        return FindLast(entries_, other) != entries_.rend();
    }

    // Runs every function once, in order. A function may replace or clear the callback it was
    // called through: the run goes on with the functions held when it started.
    void Invoke() const {
        const std::vector<Entry> run = entries_;
        for (const Entry& e : run) {
            if (e.owner && !detail::Resolve(e.owner)) continue;
            e.fn();
        }
    }
    void operator()() const { Invoke(); }

    bool empty() const { return entries_.empty(); }
    explicit operator bool() const { return !entries_.empty(); }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::function<void()> fn;
        ObjectId owner;   // none: the function is free
        std::string key;  // the bound method; empty for functions that compare unequal to all
    };
    std::vector<Entry> entries_;

    // The last entry equal to `other`'s single bound entry (rend() when there is none).
    template <class Entries>
    static auto FindLast(Entries& entries, const MulticastCallback& other) {
        if (other.entries_.size() != 1 || other.entries_[0].key.empty()) return entries.rend();
        const Entry& want = other.entries_[0];
        return std::find_if(entries.rbegin(), entries.rend(),
                            [&](const Entry& e) { return e.owner == want.owner && e.key == want.key; });
    }
};

}  // namespace ws
