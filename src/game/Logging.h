#pragma once
// The ad provider's and the analytics helper's debug lines ("GR >> ...") go through here.
#include <string>
#include <string_view>
#include <type_traits>

namespace ws {

class Logging {
public:
    static void Log(std::string_view message);
    // Numbers and flags are written in their text form.
    template <class T>
    requires std::is_arithmetic_v<T>
    static void Log(T value) {
        if constexpr (std::is_same_v<T, bool>)
            Log(std::string_view(value ? "True" : "False"));
        else
            Log(std::string_view(std::to_string(value)));
    }
};

}  // namespace ws
