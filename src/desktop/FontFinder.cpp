/*
 * Chooses a font file by trying the content folder first and the system's fontconfig second, and
 * returns a path only if it names a regular file. In the browser build the second step finds
 * nothing. The list of places tried is also filled in when fontconfig succeeds, so success shows
 * in the returned path alone.
 */
#include "desktop/FontFinder.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace ws::desktop {

namespace {

#ifdef __EMSCRIPTEN__
// A page has only the fonts of its content package.
std::string AskFontconfig(const char*) { return ""; }
#else
std::string AskFontconfig(const char* pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return "";
    std::string file;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (want) {
        FcConfigSubstitute(config, want, FcMatchPattern);
        FcDefaultSubstitute(want);
        FcResult result = FcResultNoMatch;
        // The match is the nearest installed font, which may be another family.
        FcPattern* match = FcFontMatch(config, want, &result);
        FcChar8* path = nullptr;
        // The path points into the match, so it is copied before the pattern is destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(want);
    }
    FcConfigDestroy(config);
    return file;
}
#endif

}  // namespace

std::string FindFont(const std::filesystem::path& contentDir, bool bold, std::string& tried) {
    const std::filesystem::path shipped =
        contentDir / "fonts" / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    std::error_code ec;
    if (std::filesystem::is_regular_file(shipped, ec)) return shipped.string();
    const char* pattern = bold ? "DejaVu Sans:bold" : "DejaVu Sans";
    std::string file = AskFontconfig(pattern);
    tried = shipped.string() + ", fontconfig \"" + pattern + "\"";
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
    return "";
}

}  // namespace ws::desktop
