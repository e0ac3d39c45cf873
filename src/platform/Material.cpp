/*
 * Keeps a material's textures by property and shares those set at run time between materials
 * naming the same asset. SetTexture writes to the material and to the asset's table, and Awake
 * copies that table into a material that wakes later. Materials already awake are not updated.
 */
#include "platform/Material.h"

#include <string>

#include "platform/Registry.h"
#include "platform/TranscriptNote.h"

namespace ws {

namespace {
// The run's textures of each shared asset, by property. Main loop only, like all game code.
std::map<std::string, std::map<std::string, Sprite, std::less<>>, std::less<>>& AssetTextures() {
    static std::map<std::string, std::map<std::string, Sprite, std::less<>>, std::less<>> textures;
    return textures;
}
}  // namespace

void Material::Awake() {
    if (asset.empty()) return;
    auto it = AssetTextures().find(asset);
    if (it == AssetTextures().end()) return;
    // These replace what the material held before, including a main texture from its registered
    // field.
    for (const auto& [property, texture] : it->second) {
        if (property == MainTex)
            mainTexture = texture;
        else
            others_.insert_or_assign(property, texture);
    }
}

void Material::SetTexture(std::string_view property, const Sprite& texture) {
    if (property == MainTex)
        mainTexture = texture;
    else
        others_.insert_or_assign(std::string(property), texture);
    // The main texture is recorded under its property name too, which is how Awake recognises it.
    if (!asset.empty()) AssetTextures()[asset].insert_or_assign(std::string(property), texture);
    std::string detail = gameObject().Path();
    detail += ' ';
    detail += property;
    detail += ' ';
    detail += texture.name.empty() ? std::string("none") : texture.name;
    Transcript::Note("texture", detail);
}

Sprite Material::GetTexture(std::string_view property) const {
    if (property == MainTex) return mainTexture;
    auto it = others_.find(property);
    // A property never set gives an empty Sprite, not an error.
    return it == others_.end() ? Sprite{} : it->second;
}

WS_REGISTER(Material, Component) {
    c.Field("mainTexture", &Material::mainTexture).Field("asset", &Material::asset);
}

}  // namespace ws
