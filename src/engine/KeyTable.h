#pragma once
// A map from string keys to small values, kept in one flat array (open addressing, linear
// probing), for the preferences store's tables. A key of up to 24 bytes is held in its slot, so
// a lookup reads one slot (a cache line) where a node-based map follows a bucket, the node before
// and the node, then the key's own heap copy; a write of a key not yet held allocates nothing
// unless the table grows. Keys are removed only all at once (`clear`).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ws {

template <class V>
class KeyTable {
    static_assert(std::is_trivially_copyable_v<V>, "slots are copied as they are when the table grows");

public:
    KeyTable() = default;
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;
    KeyTable(KeyTable&& o) noexcept { swap(o); }
    KeyTable& operator=(KeyTable&& o) noexcept {
        KeyTable(std::move(o)).swap(*this);
        return *this;
    }
    ~KeyTable() { FreeKeys(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    V* Find(std::string_view key) { return const_cast<V*>(std::as_const(*this).Find(key)); }
    const V* Find(std::string_view key) const {
        if (size_ == 0) return nullptr;
        const uint64_t h = Hash(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.hash == 0) return nullptr;
            if (s.hash == h && s.Key() == key) return &s.value;
        }
    }

    // Sets `key` to `value`, adding it when it is not held.
    void Set(std::string_view key, const V& value) { *Place(key, value).first = value; }
    // Adds `key` with `value` unless it is held; whether it was added.
    bool Add(std::string_view key, const V& value) { return Place(key, value).second; }

    // Calls f(key, value) for each entry, in no set order, while f returns true.
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < capacity_; ++i) {
            const Slot& s = slots_[i];
            if (s.hash != 0 && !f(s.Key(), s.value)) return;
        }
    }

    // Removes every entry. The array stays for the next fill unless it was mostly empty, so a
    // table that once held many keys costs no more to walk or clear than the few it holds now.
    void clear() {
        FreeKeys();
        if (capacity_ > kKeptEmpty && size_ * 8 < capacity_) {
            slots_.reset();
            capacity_ = mask_ = 0;
        } else {
            for (size_t i = 0; i < capacity_; ++i) slots_[i].hash = 0;
        }
        size_ = 0;
    }

    void swap(KeyTable& o) noexcept {
        std::swap(slots_, o.slots_);
        std::swap(capacity_, o.capacity_);
        std::swap(mask_, o.mask_);
        std::swap(size_, o.size_);
    }

private:
    static constexpr size_t kInline = 24;
    static constexpr size_t kKeptEmpty = 64;  // slots an emptied table may keep however few it held
    // A cache line each (for a value of up to 24 bytes): a lookup that finds its key at once
    // reads one line.
    struct alignas(64) Slot {
        uint64_t hash;  // 0: empty
        size_t len;
        union {
            char inline_[kInline];
            char* heap;  // a longer key's bytes, owned by the table
        };
        V value;
        std::string_view Key() const { return {len <= kInline ? inline_ : heap, len}; }
    };

    static uint64_t Hash(std::string_view key) {
        const uint64_t h = std::hash<std::string_view>{}(key);
        return h != 0 ? h : 1;
    }

    // The slot of `key`, added with `value` when it was not held; whether it was added.
    std::pair<V*, bool> Place(std::string_view key, const V& value) {
        if ((size_ + 1) * 4 > capacity_ * 3) Grow();
        const uint64_t h = Hash(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.hash == h && s.Key() == key) return {&s.value, false};
            if (s.hash != 0) continue;
            s.len = key.size();
            char* bytes = s.inline_;
            if (key.size() > kInline) bytes = s.heap = new char[key.size()];
            if (!key.empty()) std::memcpy(bytes, key.data(), key.size());
            s.value = value;
            s.hash = h;
            ++size_;
            return {&s.value, true};
        }
    }

    void Grow() {
        const size_t capacity = capacity_ ? capacity_ * 2 : 16;
        std::unique_ptr<Slot[]> slots(new Slot[capacity]);
        for (size_t i = 0; i < capacity; ++i) slots[i].hash = 0;
        const size_t mask = capacity - 1;
        for (size_t i = 0; i < capacity_; ++i) {
            const Slot& s = slots_[i];
            if (s.hash == 0) continue;
            size_t at = s.hash & mask;
            while (slots[at].hash != 0) at = (at + 1) & mask;
            slots[at] = s;  // a long key's bytes move with it
        }
        slots_ = std::move(slots);
        capacity_ = capacity;
        mask_ = mask;
    }

    void FreeKeys() {
        for (size_t i = 0; i < capacity_; ++i)
            if (slots_[i].hash != 0 && slots_[i].len > kInline) delete[] slots_[i].heap;
    }

    std::unique_ptr<Slot[]> slots_;
    size_t capacity_ = 0;  // a power of two, or 0
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace ws
