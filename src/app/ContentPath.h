#pragma once
// Where the game's content folder is. The first that holds build.json wins:
//   1. --content DIR (used as named, never second-guessed: the runtime says what is wrong in it);
//   2. $WAVESTRIKE_CONTENT (likewise);
//   3. content/ beside the program (a folder copied whole);
//   4. ../share/wavestrike from the program's folder (an installed tree wherever it was moved or
//      unpacked; the build folder is laid out so too);
//   5. the install prefix's share/wavestrike, as configured at build time.
#include <filesystem>
#include <string>
#include <vector>

namespace ws::app {

struct ContentSearch {
    std::filesystem::path found;     // empty when none of the places holds content
    std::vector<std::string> tried;  // each place looked at, in order
    // "no content folder: looked in A, B, C (--content DIR or WAVESTRIKE_CONTENT names one)".
    std::string Error() const;
};

ContentSearch FindContent(const std::string& given, const char* env, const std::filesystem::path& programDir,
                          const std::filesystem::path& installedDir);
// The folder of the running program (/proc/self/exe), or empty when it cannot be read.
std::filesystem::path ProgramDir();

}  // namespace ws::app
