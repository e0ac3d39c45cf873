/*
 * Turns UTF-8 text into textured quads. Wrap decodes the text and breaks it into measured lines,
 * and Draw places those lines in a box and hands the renderer one quad for each glyph that has
 * pixels. Both look glyphs up in an atlas chosen by whole pixel size and weight, which is built on
 * first use and kept until the destructor runs. Load has to succeed before any measuring or
 * drawing, because even a height query may rasterise glyphs and create a texture.
 */
#include "desktop/FontAtlas.h"

#include <algorithm>
#include <cmath>

namespace ws::desktop {

namespace {

// The lead byte gives the sequence length and each further byte adds six bits. Malformed input
// never stops the decoding: a stray or cut-off byte becomes one '?' and advances one byte, while a
// sequence of full length with a bad continuation becomes one '?' as a whole.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(U'?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. For C3 A9, C3 gives 3, and 3 * 64 + 0x29 is 233, the letter é.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            ok &= (n >> 6) == 2;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(ok ? cp : U'?');
        i += size_t(extra) + 1;
    }
    return out;
}

// Glyphs kept in every atlas: printable ASCII and Latin-1.
constexpr char32_t kFirst = 32, kLast = 255;

}  // namespace

// Textures are deleted through the renderer, so it must outlive this object. Faces belong to the
// library and go before it; the null checks cover a Load that stopped halfway.
FontAtlas::~FontAtlas() {
    for (auto& [key, a] : atlases_) renderer_->DeleteTexture(a.texture);
    for (FT_Face f : faces_)
        if (f) FT_Done_Face(f);
    if (lib_) FT_Done_FreeType(lib_);
}

// FreeType calls return zero on success. After a failure, whatever was already opened stays in the
// members for the destructor to release.
bool FontAtlas::Load(GlRenderer& renderer, const std::string& regular, const std::string& bold,
                     std::string& error) {
    renderer_ = &renderer;
    if (FT_Init_FreeType(&lib_)) {
        error = "FreeType did not start";
        return false;
    }
    const std::string* files[2] = {&regular, &bold};
    for (int i = 0; i < 2; ++i)
        if (FT_New_Face(lib_, files[i]->c_str(), 0, &faces_[i])) {
            error = "cannot read the font " + *files[i];
            return false;
        }
    return true;
}

// The returned reference stays valid when other sizes are added later, since a std::map does not
// move its entries.
FontAtlas::Atlas& FontAtlas::AtlasFor(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = atlases_.find(key);
    if (it != atlases_.end()) return it->second;
    Atlas& a = atlases_[key];
    FT_Face face = faces_[bold ? 1 : 0];
    // The size is a setting of the shared face, so it must come before the metrics and glyphs are
    // read. FreeType gives these in 1/64 pixel, hence the divisions by 64.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    a.ascender = float(face->size->metrics.ascender) / 64.0f;
    a.lineHeight = float(face->size->metrics.height) / 64.0f;
    // Shelf packing into a square atlas wide enough for the glyph set at this size.
    const int cell = px + 4;
    // The side is rounded up to a power of two. At 16 pixels, the root of 224 glyphs times a cell
    // of 20, plus 1, is about 300, which gives 512.
    const int side = 1 << int(std::ceil(std::log2(std::sqrt(float(kLast - kFirst + 1)) * cell + 1)));
    std::vector<uint8_t> pixels(size_t(side) * side, 0);
    int x = 1, y = 1, rowH = 0;
    for (char32_t c = kFirst; c <= kLast; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        int w = int(g->bitmap.width), h = int(g->bitmap.rows);
        // Starts a new shelf below the tallest glyph of this one. The spare pixel around glyphs
        // keeps linear filtering from picking up a neighbour's edge.
        if (x + w + 1 >= side) {
            x = 1;
            y += rowH + 1;
            rowH = 0;
        }
        if (y + h + 1 >= side) break;
        for (int r = 0; r < h; ++r)
            for (int k = 0; k < w; ++k)
                pixels[size_t(y + r) * side + size_t(x + k)] = g->bitmap.buffer[r * g->bitmap.pitch + k];
        Glyph gl;
        gl.advance = float(g->advance.x) / 64.0f;
        gl.left = g->bitmap_left;
        gl.top = g->bitmap_top;
        gl.w = w;
        gl.h = h;
        gl.uv = {float(x) / side, float(y) / side, float(w) / side, float(h) / side};
        a.glyphs[c] = gl;
        x += w + 1;
        rowH = std::max(rowH, h);
    }
    a.texture = renderer_->MakeAlphaTexture(side, side, pixels.data());
    return a;
}

// A character without a glyph is shown as '?'; if that is absent too, the blank glyph takes no
// room and draws nothing.
const FontAtlas::Glyph& FontAtlas::GlyphOf(Atlas& a, char32_t c) {
    auto it = a.glyphs.find(c);
    if (it != a.glyphs.end()) return it->second;
    static const Glyph none;
    auto q = a.glyphs.find(U'?');
    return q != a.glyphs.end() ? q->second : none;
}

float FontAtlas::LineHeight(float px, bool bold) {
    return AtlasFor(std::max(1, int(std::lround(px))), bold).lineHeight;
}

// There is at least one line in the result: empty text gives one empty line, and a closing newline
// adds an empty line after it.
std::vector<FontAtlas::Line> FontAtlas::Wrap(std::string_view text, float px, bool bold, float maxWidth) {
    Atlas& a = AtlasFor(std::max(1, int(std::lround(px))), bold);
    std::vector<Line> lines;
    std::u32string all = DecodeUtf8(text);
    auto width = [&](const std::u32string& s) {
        float w = 0;
        for (char32_t c : s) w += GlyphOf(a, c).advance;
        return w;
    };
    size_t start = 0;
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para =
            all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        // Greedy: add words while they fit; a word wider than the line is cut where it overflows.
        Line cur;
        size_t i = 0;
        while (i < para.size()) {
            size_t sp = para.find(U' ', i);
            std::u32string word = para.substr(i, sp == std::u32string::npos ? std::u32string::npos : sp - i);
            std::u32string candidate = cur.text.empty() ? word : cur.text + U' ' + word;
            float cw = width(candidate);
            if (cw <= maxWidth || cur.text.empty()) {
                if (cw > maxWidth && cur.text.empty()) {
                    // Cut the long word at the last glyph that fits.
                    std::u32string part;
                    float pw = 0;
                    for (char32_t c : word) {
                        float adv = GlyphOf(a, c).advance;
                        // A part takes at least one glyph even when that glyph alone is too wide,
                        // so no empty pieces are made. With advances of 10 and a width of 25,
                        // "abcde" becomes "ab", "cd" and "e"; the last stays open for the words
                        // that follow.
                        if (pw + adv > maxWidth && !part.empty()) {
                            lines.push_back({part, pw});
                            part.clear();
                            pw = 0;
                        }
                        part.push_back(c);
                        pw += adv;
                    }
                    cur = {part, pw};
                } else {
                    cur = {candidate, cw};
                }
            } else {
                lines.push_back(cur);
                cur = {word, width(word)};
            }
            if (sp == std::u32string::npos) break;
            i = sp + 1;
        }
        lines.push_back(cur);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return lines;
}

Rect FontAtlas::Draw(GlRenderer& r, std::string_view text, const Rect& box, float px, bool bold, int column,
                     int row, Color color) {
    if (text.empty()) return {};
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Rounded once here so that wrapping and drawing use the same atlas and the line widths match
    // the glyphs drawn.
    int size = std::max(1, int(std::lround(px)));
    std::vector<Line> lines = Wrap(text, float(size), bold, std::max(box.w, 1.0f));
    Atlas& a = AtlasFor(size, bold);
    float total = a.lineHeight * float(lines.size());
    // Two lines of 20 in a box 100 high start 30 down when centred. Text taller than the box gives
    // a negative offset and sticks out equally above and below.
    float y = box.y + (row == 0 ? 0 : row == 1 ? (box.h - total) / 2 : box.h - total);
    for (const Line& line : lines) {
        float x = box.x + (column == 0 ? 0 : column == 1 ? (box.w - line.width) / 2 : box.w - line.width);
        // Only the baseline is rounded, to put glyph bitmaps on whole pixels; y keeps its fraction
        // so rounding does not add up over the lines.
        float baseline = std::round(y + a.ascender);
        x = std::round(x);
        for (char32_t c : line.text) {
            const Glyph& g = GlyphOf(a, c);
            // A space has no bitmap: it moves the pen but does not widen the returned rectangle.
            if (g.w > 0) {
                const Rect q{x + float(g.left), baseline - float(g.top), float(g.w), float(g.h)};
                r.Quad(q, color, QuadStyle::Glyph, 0, a.texture, g.uv);
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x + q.w), y1 = std::max(y1, q.y + q.h);
            }
            x += g.advance;
        }
        y += a.lineHeight;
    }
    return x1 > x0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

}  // namespace ws::desktop
