#pragma once
// Text with a real font: FreeType renders the Latin-1 glyphs of a face at each pixel size in use
// into one atlas texture; lines are wrapped at the width of the text's rectangle (at spaces, or
// inside a word that is longer than the line) and placed by the text's alignment.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/GlRenderer.h"

namespace ws::desktop {

class FontAtlas {
public:
    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The regular and bold faces (TrueType files); the atlases become textures of `renderer`.
    // False with the reason in `error`.
    bool Load(GlRenderer& renderer, const std::string& regular, const std::string& bold, std::string& error);

    struct Line {
        std::u32string text;
        float width = 0;
    };
    // `text` (UTF-8) broken into lines no wider than `maxWidth` pixels at `px` pixels.
    std::vector<Line> Wrap(std::string_view text, float px, bool bold, float maxWidth);
    float LineHeight(float px, bool bold);

    // Draws `text` inside `box`; column and row 0, 1, 2 = left/top, centre, right/bottom.
    // Returns the rectangle its letters cover (empty when nothing was drawn).
    Rect Draw(GlRenderer& r, std::string_view text, const Rect& box, float px, bool bold, int column, int row,
              Color color);

private:
    struct Glyph {
        float advance = 0;
        int left = 0, top = 0, w = 0, h = 0;  // bitmap offset from the pen and size
        Rect uv;
    };
    struct Atlas {
        TextureId texture;
        float ascender = 0, lineHeight = 0;
        std::map<char32_t, Glyph> glyphs;
    };
    Atlas& AtlasFor(int px, bool bold);
    const Glyph& GlyphOf(Atlas& a, char32_t c);

    FT_Library lib_ = nullptr;
    FT_Face faces_[2] = {nullptr, nullptr};
    std::map<std::pair<int, bool>, Atlas> atlases_;
    GlRenderer* renderer_ = nullptr;
};

}  // namespace ws::desktop
