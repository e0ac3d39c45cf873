#pragma once
// Text lengths counted the way the player-facing texts are measured: in 16-bit units (a
// character outside the basic plane counts 2). Texts are stored as UTF-8.
#include <string>
#include <string_view>

namespace ws {

class TextUnits {
public:
    static int Length(std::string_view utf8);
    // The first `units` 16-bit units of the text. A character that would be cut in half is left
    // out, so the result is always whole UTF-8.
    static std::string Prefix(std::string_view utf8, int units);
};

}  // namespace ws
