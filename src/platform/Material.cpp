#include "platform/Material.h"

#include <string>

#include "platform/Registry.h"
#include "platform/TranscriptNote.h"

namespace ws {

void Material::SetTexture(std::string_view property, const Sprite& texture) {
    if (property == MainTex)
        mainTexture = texture;
    else
        others_.insert_or_assign(std::string(property), texture);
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
    return it == others_.end() ? Sprite{} : it->second;
}

WS_REGISTER(Material, Component) { c.Field("mainTexture", &Material::mainTexture); }

}  // namespace ws
