#pragma once
// Numbers as the transcript and scenario text write them: the shortest plain form with at most
// six significant digits ("55", "12.5", "0.0166667"), and "0" for minus zero.
#include <cstdio>
#include <string>

namespace ws {

inline std::string FormatFloat(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    std::string s = b;
    return s == "-0" ? "0" : s;
}

}  // namespace ws
