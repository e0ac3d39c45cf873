#pragma once
// Field values as scenario text: how `expect` and `dump` read and write them.
//   bool true/false, numbers in plain decimal, vectors "(x, y)" / "(x, y, z)", references by
//   their object's name ("none" when empty), lists "[a, b]", records "{name: value, ...}".
#include <string>
#include <string_view>

#include "platform/NumberText.h"
#include "platform/Registry.h"

namespace ws::app {

std::string FormatValue(const TypeDesc& t, const void* value);
// Whether `expected` (scenario text) matches the value; floats match within 1e-4.
// Sets `error` when the text cannot be read as that type.
bool MatchValue(const TypeDesc& t, const void* value, std::string_view expected, std::string& error);
// Writes the text into the value; false (with `error`) when it cannot be read as that type.
bool ParseValue(const TypeDesc& t, void* value, std::string_view text, std::string& error);

bool ParseInt(std::string_view s, int& out);
bool ParseFloat(std::string_view s, float& out);

}  // namespace ws::app
