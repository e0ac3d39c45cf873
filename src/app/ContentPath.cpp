/*
 * Picks the content folder by trying places in order and noting each in one ContentSearch, whose
 * error text is then built from those notes.
 */
#include "app/ContentPath.h"

namespace ws::app {

namespace fs = std::filesystem;

std::string ContentSearch::Error() const {
    std::string s = "no content folder (build.json): looked in ";
    for (size_t i = 0; i < tried.size(); ++i) s += (i ? ", " : "") + tried[i];
    if (tried.size() > 1) s += "; --content DIR or WAVESTRIKE_CONTENT names one";
    return s;
}

ContentSearch FindContent(const std::string& given, const char* env, const fs::path& programDir,
                          const fs::path& installedDir) {
    ContentSearch s;
    auto holds = [&](const fs::path& dir) {
        s.tried.push_back(dir.string());
        // With an error code, a missing or unreadable path counts as false instead of throwing, so
        // the search goes on.
        std::error_code ec;
        if (!fs::is_regular_file(dir / "build.json", ec)) return false;
        s.found = dir;
        return true;
    };
    // A folder the player named is used as named: the runtime then says what is wrong in it.
    if (!given.empty() || (env && *env)) {
        s.found = given.empty() ? fs::path(env) : fs::path(given);
        s.tried.push_back(s.found.string());
        return s;
    }
    // The || stops at the first hit, so `tried` ends with the folder found. lexically_normal
    // removes the ".." by text alone, without reading the disk.
    if (!programDir.empty() && (holds(programDir / "content") ||
                                holds((programDir / ".." / "share" / "wavestrike").lexically_normal())))
        return s;
    if (!installedDir.empty()) holds(installedDir);
    return s;
}

fs::path ProgramDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace ws::app
