#pragma once
// A material that several renderers draw with. Changing one of its textures changes what every
// renderer sharing it shows; nothing about it is saved, so each run starts with the authored
// textures of the scene.
//
// A material is a component on its own scene object, so renderers anywhere in the same scene file
// can point at it ("Materials/M4"). Materials that name the same `asset` stand for one material
// of the game's assets, in whichever scene they are: a texture set on one is what the others
// start with, for the rest of the run (the shop's gun skin on the gun in the mission).
#include <map>
#include <string>
#include <string_view>

#include "platform/Assets.h"
#include "platform/Component.h"

namespace ws {

class Material : public Component {
public:
    // The texture under the standard property name "_MainTex".
    static constexpr std::string_view MainTex = "_MainTex";

    Sprite mainTexture;
    std::string asset;  // empty: this scene's own material

    // Takes the textures its asset was given earlier in the run.
    void Awake() override;

    // Sets a texture property; "_MainTex" is `mainTexture`. Writes a `texture` transcript line
    // ("PATH PROPERTY NAME") so a run shows which picture a material took.
    void SetTexture(std::string_view property, const Sprite& texture);
    // The texture of a property; an empty picture when it was never set.
    Sprite GetTexture(std::string_view property) const;

private:
    std::map<std::string, Sprite, std::less<>> others_;
};

}  // namespace ws
