#include "combat/Inventory.h"

#include "game/GameManager.h"
#include "platform/CharacterKit.h"
#include "platform/Registry.h"

namespace ws {

void Inventory::Awake() {
    int g = GameManager::GunNum;
    // A gun number the scene has no entry for hands out nothing (the manager keeps its default).
    if (g < 0 || g >= int(_weapons.size()) || !_weapons[size_t(g)]) return;
    Weapon* chosen = _weapons[size_t(g)].get();
    if (WeaponManager* wm = _playerweapons.get()) {
        // Every match counts: the last one wins.
        for (size_t i = 0; i < wm->weaponOrder.size(); ++i)
            if (Weapon* w = wm->weaponOrder[i].get(); w && &w->gameObject() == &chosen->gameObject())
                wm->firstWeapon = int(i);
    }
    chosen->haveWeapon = true;
}

WS_REGISTER(Inventory, Component) {
    c.Field("_playerweapons", &Inventory::_playerweapons).Field("_weapons", &Inventory::_weapons);
}

}  // namespace ws
