#pragma once
// Hands the player the gun chosen in the shop: the weapon manager starts the mission with it,
// and it is marked as owned.
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class WeaponManager;
class Weapon;

class Inventory : public Component {
public:
    Ref<WeaponManager> _playerweapons;
    std::vector<Ref<Weapon>> _weapons;  // indexed by the shop's gun numbers

    void Awake() override;
};

}  // namespace ws
