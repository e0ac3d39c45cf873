#include "armory/TextUnits.h"

namespace ws {

namespace {
// Bytes of the UTF-8 sequence starting with `lead`, and how many 16-bit units it stands for.
// Stray continuation or invalid bytes count as one unit each, so a malformed text still types.
void Measure(unsigned char lead, size_t& bytes, int& units) {
    if (lead < 0x80) {
        bytes = 1, units = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        bytes = 2, units = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        bytes = 3, units = 1;
    } else if ((lead & 0xF8) == 0xF0) {
        bytes = 4, units = 2;
    } else {
        bytes = 1, units = 1;
    }
}
}  // namespace

int TextUnits::Length(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        size_t bytes;
        int units;
        Measure(static_cast<unsigned char>(s[i]), bytes, units);
        if (i + bytes > s.size()) bytes = 1, units = 1;
        i += bytes;
        n += units;
    }
    return n;
}

std::string TextUnits::Prefix(std::string_view s, int want) {
    size_t i = 0;
    int n = 0;
    while (i < s.size()) {
        size_t bytes;
        int units;
        Measure(static_cast<unsigned char>(s[i]), bytes, units);
        if (i + bytes > s.size()) bytes = 1, units = 1;
        if (n + units > want) break;
        i += bytes;
        n += units;
    }
    return std::string(s.substr(0, i));
}

}  // namespace ws
