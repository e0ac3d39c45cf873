#pragma once
// A hash map keyed by name that is searched with a string_view, without making a string: for
// lookups by name on every frame (input names, object names).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ws {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

// A small, fixed set of names read many times a frame (input names): the entries in one array in
// the order they came, found through an open-addressed table by a hash of the name's length and
// its first and last (up to) eight bytes; a found slot is confirmed by comparing the whole name.
// Entries are never removed.
template <class V>
class FlatNameMap {
public:
    using Entry = std::pair<std::string, V>;

    // The entry's place in the order they came (stable: entries are never removed), or size().
    size_t index(std::string_view name) const {
        if (slots_.empty()) return entries_.size();
        for (size_t i = Hash(name) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const uint32_t at = slots_[i];
            if (at == 0) return entries_.size();
            if (entries_[at - 1].first == name) return at - 1;
        }
    }
    V* find(std::string_view name) {
        const size_t i = index(name);
        return i < entries_.size() ? &entries_[i].second : nullptr;
    }
    const V* find(std::string_view name) const { return const_cast<FlatNameMap*>(this)->find(name); }
    bool contains(std::string_view name) const { return index(name) < entries_.size(); }
    const V& at(size_t index) const { return entries_[index].second; }

    // The entry of that name, made (value-initialised) when missing.
    V& operator[](std::string_view name) {
        if (V* v = find(name)) return *v;
        if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(16, slots_.size() * 2));
        entries_.emplace_back(std::string(name), V{});
        Place(entries_.size() - 1);
        return entries_.back().second;
    }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    size_t size() const { return entries_.size(); }

private:
    static uint64_t Load8(const char* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    static size_t Hash(std::string_view s) {
        uint64_t h = uint64_t(s.size()) * 0x9E3779B97F4A7C15ull;
        if (s.size() >= 8) {
            h = (h ^ Load8(s.data())) * 0xBF58476D1CE4E5B9ull;
            h = (h ^ Load8(s.data() + s.size() - 8)) * 0x94D049BB133111EBull;
        } else if (s.size() >= 4) {
            uint32_t a, b;
            std::memcpy(&a, s.data(), 4);
            std::memcpy(&b, s.data() + s.size() - 4, 4);
            h = (h ^ (uint64_t(a) << 32 | b)) * 0xBF58476D1CE4E5B9ull;
        } else if (!s.empty()) {
            const auto at = [&s](size_t i) { return uint64_t(uint8_t(s[i])); };
            h = (h ^ (at(0) << 16 | at(s.size() / 2) << 8 | at(s.size() - 1))) * 0xBF58476D1CE4E5B9ull;
        }
        // Mixed down, so that the last bytes reach the low bits the table looks at.
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
        return size_t(h ^ (h >> 33));
    }
    void Place(size_t index) {
        size_t i = Hash(entries_[index].first) & (slots_.size() - 1);
        while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = uint32_t(index + 1);
    }
    void Rehash(size_t slots) {
        slots_.assign(slots, 0);
        for (size_t i = 0; i < entries_.size(); ++i) Place(i);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // entry index + 1; 0 is an empty slot
};

}  // namespace ws
