/*
 * Gives a StructBuilder the four fields of GunSkin, each under its own member name.
 */
#include "armory/GunSkin.h"

namespace ws {

void GunSkin::Describe(StructBuilder<GunSkin>& b) {
    b.Field("GunTexture", &GunSkin::GunTexture)
        .Field("Skins", &GunSkin::Skins)
        .Field("skinPrice", &GunSkin::skinPrice)
        .Field("SkinName", &GunSkin::SkinName);
}

}  // namespace ws
