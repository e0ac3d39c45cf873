#pragma once
// The interface's typeface: DejaVu Sans from the content folder (fonts/, shipped with the game
// under its licence), else the closest the system's fontconfig knows.
#include <filesystem>
#include <string>

namespace ws::desktop {

// The file of the regular or bold face, or empty (with what was tried in `tried`).
std::string FindFont(const std::filesystem::path& contentDir, bool bold, std::string& tried);

}  // namespace ws::desktop
