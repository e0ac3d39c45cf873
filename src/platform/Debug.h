#pragma once
// The debug log: the log file in the data directory, and `log` lines of the transcript.
#include <string_view>

namespace ws::Debug {
void Log(std::string_view line);
}
