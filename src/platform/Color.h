#pragma once
// Colours of interface widgets and drawn objects, written in scene data as "#RRGGBB" or
// "#RRGGBBAA".
#include <optional>
#include <string_view>

namespace ws {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    // Nothing for text that is not a colour in one of the two forms.
    static std::optional<Color> Parse(std::string_view hex);
};

}  // namespace ws
