#pragma once
// Numbers as the kits write them into transcript lines: shortest plain form ("55", "12.5").
#include <cstdio>
#include <string>

namespace ws::kits {

inline std::string KitNumber(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    std::string s = b;
    return s == "-0" ? "0" : s;
}

}  // namespace ws::kits
