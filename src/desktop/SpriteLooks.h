#pragma once
// What a picture looks like on screen. A picture named in scene data is the file
// content/textures/NAME.png when there is one; otherwise the interface draws a generated panel
// whose shape and colour follow the picture's name (buttons, rings, badges, backgrounds), so
// every screen is readable before any artwork exists. Pictures decoded at run time (downloaded
// tiles) are uploaded as they come.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/GlRenderer.h"
#include "platform/Assets.h"

namespace ws::desktop {

struct SpriteLook {
    QuadStyle style = QuadStyle::Fill;
    Color color{0.12f, 0.14f, 0.18f, 0.85f};
    float radius = 10;     // corner radius in reference pixels
    TextureId texture;     // a real picture, drawn in place of the generated panel
    bool visible = true;   // some pictures only group their children (the touch-control layer)
    bool outline = false;  // a crosshair: four ticks and a dot instead of a filled panel
    // The word a button's artwork would carry ("button_free_cash" -> "FREE CASH"); shown when the
    // button has no text of its own.
    std::string caption;
};

class SpriteLooks {
public:
    SpriteLooks(GlRenderer& r, std::filesystem::path contentDir) : r_(r), dir_(std::move(contentDir)) {}
    ~SpriteLooks();
    SpriteLooks(const SpriteLooks&) = delete;
    SpriteLooks& operator=(const SpriteLooks&) = delete;

    // The look of `sprite` on an image; `clickable` when the image belongs to a button.
    SpriteLook For(const Sprite& sprite, bool clickable);

private:
    TextureId FileTexture(const std::string& name);
    TextureId DecodedTexture(const Sprite& s);

    GlRenderer& r_;
    std::filesystem::path dir_;
    std::map<std::string, TextureId> files_;  // empty: no such file
    std::map<const std::vector<uint8_t>*, std::pair<std::shared_ptr<const std::vector<uint8_t>>, TextureId>>
        decoded_;
};

}  // namespace ws::desktop
