#pragma once
// A hash map keyed by name that is searched with a string_view, without making a string: for
// lookups by name on every frame (input names, object names).
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ws {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

}  // namespace ws
