#pragma once
// One gun of the shop, as authored with the scene: what the shop shows and what the gun costs.
#include <string>

#include "platform/Object.h"
#include "platform/Registry.h"

namespace ws {

struct GunStats {
    std::string GunName;
    float Damage = 0;          // 0..100
    float Stability = 0;       // 0..100
    float Magazine = 0;        // 0..100
    float Range = 0;           // 0..100
    Ref<GameObject> GunModel;  // the display model on the shop screen
    int GunPrice = 0;

    static void Describe(StructBuilder<GunStats>& b);
};

}  // namespace ws
