/*
 * Turns "#" and pairs of hex digits into channels from 0 to 1, refusing the whole text if one
 * digit is bad.
 */
#include "platform/Color.h"

namespace ws {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> Color::Parse(std::string_view hex) {
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return std::nullopt;
    // Alpha stays 1 when the text has only three pairs.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; 1 + 2 * i < hex.size(); ++i) {
        int hi = HexDigit(hex[1 + 2 * i]), lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "80" gives 8 * 16 + 0 = 128, so about 0.502.
        ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace ws
