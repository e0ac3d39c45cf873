/*
 * Decides how an interface sprite is drawn: with its picture if there is one, otherwise with a
 * plain shape and colour chosen from its name. For builds the named look first, then looks for a
 * texture, from the sprite's own pixels or from a PNG in the textures folder, and lets it override
 * that look. Both kinds of texture are cached until the destructor frees them through the
 * renderer, which must therefore outlive this object.
 */
#include "desktop/SpriteLooks.h"

#include <stb_image.h>

#include <cctype>

namespace ws::desktop {

namespace {

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Splits 0xRRGGBB into channels from 0 to 1: 0x2f6fb5 gives 47/255, 111/255 and 181/255.
Color Rgb(int hex, float a = 1) {
    return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f,
            a};
}

// The first matching test wins, so the narrow names must stay above the broad ones: "button_back"
// turns red through "_back" before "button" could make it blue. A name that matches nothing and is
// not clickable keeps SpriteLook's defaults.
SpriteLook Generated(const std::string& n, bool clickable) {
    SpriteLook l;
    if (n.empty()) {
        l.color = clickable ? Rgb(0x2f6fb5) : Rgb(0x161a22, 0.8f);
        return l;
    }
    if (n == "touch_controls") {
        l.visible = false;
    } else if (n == "crosshair") {
        l.outline = true;
        l.color = Rgb(0xffffff, 0.95f);
    } else if (n == "hud_plate") {
        l.color = Rgb(0x0b0d10, 0.62f);  // under the HUD's numbers: the world shows dimmed
        l.radius = 10;
    } else if (n == "bar_fill") {
        l.color = Rgb(0xffffff);  // a bar's fill, tinted by what it shows (health, progress)
        l.radius = 3;
    } else if (Has(n, "loading_circle")) {
        l.style = QuadStyle::Ring;
        l.color = Rgb(0xffc83d);
    } else if (n == "coin") {
        l.style = QuadStyle::Disc;
        l.color = Rgb(0xf2b92b);
    } else if (Has(n, "minimap")) {
        l.style = QuadStyle::Disc;
        l.color = Rgb(0xe04040);
    } else if (Has(n, "dialog")) {
        l.color = Rgb(0x232b3a, 0.98f);
        l.radius = 18;
    } else if (Has(n, "background") || Has(n, "panel")) {
        l.color = Rgb(0x141921);  // opaque: the screen below must not show through
        l.radius = 16;
    } else if (Has(n, "lock") && !Has(n, "unlock")) {  // "level_unlocked" is a playable tile
        l.color = Rgb(0x3a3f4a, 0.92f);
        l.radius = 8;
    } else if (n == "level_selected" || Has(n, "focus")) {
        l.color = Rgb(0xf0b429);
    } else if (Has(n, "level_")) {
        l.color = Rgb(0x2f6fb5);
    } else if (Has(n, "_play") || Has(n, "_buy") || Has(n, "_yes") || Has(n, "_ok") || Has(n, "_store") ||
               Has(n, "_keep")) {
        l.color = Rgb(0x2e9e4f);
        l.radius = 14;
    } else if (Has(n, "_back") || Has(n, "_no") || Has(n, "_close") || Has(n, "_erase")) {
        l.color = Rgb(0xb8423a);
        l.radius = 14;
    } else if (Has(n, "button") || Has(n, "sound_")) {
        l.color = Rgb(0x2f6fb5);
        l.radius = 14;
    } else if (n == "mode_sandstorm") {
        l.color = Rgb(0xb8893e);
    } else if (n == "mode_scifi") {
        l.color = Rgb(0x3a7bd5);
    } else if (n == "mode_zombie") {
        l.color = Rgb(0x4f8a3c);
    } else if (Has(n, "stat_bar")) {
        l.color = Rgb(0xf0b429);
        // Has to come before the swatch test below, which would otherwise take clickable gun icons
        // too.
        l.radius = 4;
    } else if (n == "gun_tile" || (Has(n, "gun_icon") && clickable)) {
        l.color = Rgb(0x232a36, 0.95f);
        l.radius = 8;
    } else if (Has(n, "gun_icon") || Has(n, "skin_")) {
        // A swatch whose hue follows the name, so each gun and skin reads as its own.
        unsigned h = 2166136261u;
        // Unsigned arithmetic wraps, so the same name gives the same colour in every run. Each
        // channel takes one byte of the hash and lies between 0.35 and about 0.85, never near
        // black or white.
        for (char c : n) h = (h ^ unsigned(char(c))) * 16777619u;
        l.color = Color{0.35f + float(h & 255) / 512.0f, 0.35f + float((h >> 8) & 255) / 512.0f,
                        0.35f + float((h >> 16) & 255) / 512.0f, 1};
        l.radius = 6;
    } else if (n == "splash") {
        l.color = Rgb(0x1b2330);
        l.radius = 0;
    } else if (Has(n, "tutorial")) {
        l.color = Rgb(0x000000, 0.6f);
        l.radius = 0;
    } else if (clickable) {
        l.color = Rgb(0x2f6fb5);
        l.radius = 14;
    }
    // Separate from the chain above, so a button of any colour gets its caption:
    // "button_main_menu" loses its 7-letter prefix and reads "MAIN MENU", while "sound_on" keeps
    // the whole name and reads "SOUND ON".
    if (n.rfind("button_", 0) == 0 || n.rfind("sound_", 0) == 0) {
        std::string word = n.rfind("button_", 0) == 0 ? n.substr(7) : n;
        // The cast matters because toupper is undefined for negative char values.
        for (char& c : word) c = c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
        l.caption = word;
    }
    return l;
}

}  // namespace

SpriteLooks::~SpriteLooks() {
    for (auto& [n, t] : files_) r_.DeleteTexture(t);
    for (auto& [k, v] : decoded_) r_.DeleteTexture(v.second);
}

TextureId SpriteLooks::FileTexture(const std::string& name) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    TextureId t;
    // Only plain names: a picture name never walks out of the textures folder.
    if (name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        std::filesystem::path p = dir_ / "textures" / (name + ".png");
        int w = 0, h = 0, n = 0;
        if (std::filesystem::exists(p))
            if (uint8_t* px = stbi_load(p.string().c_str(), &w, &h, &n, 4)) {
                t = r_.MakeTexture(w, h, px);
                stbi_image_free(px);
            }
    }
    // Stored even when no picture was found, so a missing file costs one disk lookup per name; a
    // file added later is not noticed.
    files_[name] = t;
    return t;
}

// Cached by the address of the pixel buffer, so sprites sharing a buffer share one texture, and
// pixels changed in place do not reach a texture already made.
TextureId SpriteLooks::DecodedTexture(const Sprite& s) {
    auto it = decoded_.find(s.rgba.get());
    if (it != decoded_.end()) return it->second.second;
    // Four bytes per pixel: a 16 x 16 sprite needs at least 1024. The product is taken in size_t
    // so that large sizes do not overflow int. A refusal is not cached.
    if (s.width <= 0 || s.height <= 0 || s.rgba->size() < size_t(s.width) * size_t(s.height) * 4) return {};
    TextureId t = r_.MakeTexture(s.width, s.height, s.rgba->data());
    // Holding the buffer as well keeps its address from being reused by another picture, which
    // would then find this texture.
    decoded_[s.rgba.get()] = {s.rgba, t};
    return t;
}

SpriteLook SpriteLooks::For(const Sprite& sprite, bool clickable) {
    SpriteLook l = Generated(sprite.name, clickable);
    // A sprite's own pixels come before its name; if they are refused, the file is not tried and
    // the generated look stays.
    TextureId t = sprite.rgba           ? DecodedTexture(sprite)
                  : sprite.name.empty() ? TextureId()
                                        : FileTexture(sprite.name);
    // Undoes whatever the name chose: white leaves the picture untinted, a name hidden by default
    // shows again, and the caption goes.
    if (t) {
        l.texture = t;
        l.style = QuadStyle::Fill;
        l.color = {1, 1, 1, 1};
        l.radius = 0;
        l.outline = false;
        l.visible = true;
        l.caption.clear();
    }
    return l;
}

}  // namespace ws::desktop
