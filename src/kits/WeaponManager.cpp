/*
 * Keeps one weapon of the ordered list in hand and turns the player's input into switching,
 * reloading and firing. Start settles the first weapon, and Update then handles a switch before
 * the trigger, so a shot in the same frame comes from the new gun. currentWeapon links them, with
 * -1 for empty hands.
 */
#include "platform/CharacterKit.h"
#include "platform/Registry.h"

namespace ws {

Weapon* WeaponManager::current() const {
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weaponOrder.size())) return nullptr;
    return weaponOrder[currentWeapon].get();
}

void WeaponManager::Start() {
    // The starting weapon is always in hand, owned or not: it is what the mission hands out.
    int first = firstWeapon;
    // An index outside the list or an empty slot becomes -1, which matches no i below, so every
    // weapon is hidden.
    if (first < 0 || first >= static_cast<int>(weaponOrder.size()) || !weaponOrder[first]) first = -1;
    for (int i = 0; i < static_cast<int>(weaponOrder.size()); ++i)
        if (Weapon* w = weaponOrder[i].get()) w->gameObject().SetActive(i == first);
    currentWeapon = first;
}

bool WeaponManager::SelectWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(weaponOrder.size())) return false;
    Weapon* next = weaponOrder[index].get();
    if (!next || (!next->haveWeapon && index != firstWeapon)) return false;
    // Choosing the gun already in hand skips this block, so its reload carries on.
    if (Weapon* w = current(); w && w != next) {
        w->CancelReload();
        w->gameObject().SetActive(false);
    }
    next->gameObject().SetActive(true);
    currentWeapon = index;
    return true;
}

void WeaponManager::Update() {
    PlayerCharacter* player = gameObject().GetComponent<PlayerCharacter>();
    if (!player) return;
    const CharacterInput& in = player->input;
    bool scripted = heldFireFrames > 0;
    // Counted down before the restarting check, so scripted frames run out even while the player
    // is down.
    if (scripted) --heldFireFrames;
    if (player->restarting) return;

    int n = static_cast<int>(weaponOrder.size());
    if (in.selectWeapon >= 0) {
        // "Select Weapon 1" is the first slot, "Select Weapon 0" the tenth.
        int slot = in.selectWeapon == 0 ? 9 : in.selectWeapon - 1;
        SelectWeapon(slot);
    } else if ((in.selectNextPress || in.selectPrevPress) && n > 0) {
        int step = in.selectNextPress ? 1 : -1;
        // Slots that SelectWeapon refuses are passed over. Adding n before the second remainder
        // keeps the index from going negative: from slot 0 of 3, one step back gives -1, then 2.
        for (int k = 1; k < n; ++k)
            if (SelectWeapon(((currentWeapon + step * k) % n + n) % n)) break;
    }
    Weapon* w = current();
    if (!w) return;
    // Only the gun in hand is ticked, which is why SelectWeapon cancels the reload of the one put
    // away.
    w->Tick();
    if (in.reloadPress) w->Reload();
    if (in.fireHold || scripted) w->Fire(*player);
}

WS_REGISTER(WeaponManager, Component) {
    c.Field("weaponOrder", &WeaponManager::weaponOrder)
        .Field("firstWeapon", &WeaponManager::firstWeapon)
        .Field("currentWeapon", &WeaponManager::currentWeapon)
        .Field("heldFireFrames", &WeaponManager::heldFireFrames)
        .Op("SelectWeapon", &WeaponManager::SelectWeapon);
}

}  // namespace ws
