#pragma once
// The skins of one gun, as authored with the scene: the pictures, their prices and names by skin
// number, and the renderer whose shared material takes the chosen one.
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Renderer.h"

namespace ws {

struct GunSkin {
    Ref<Renderer> GunTexture;
    std::vector<Sprite> Skins;
    std::vector<int> skinPrice;
    std::vector<std::string> SkinName;

    static void Describe(StructBuilder<GunSkin>& b);
};

}  // namespace ws
