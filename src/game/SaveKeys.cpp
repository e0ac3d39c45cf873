/*
 * Builds the store keys that depend on a mode, gun or skin number.
 */
#include "game/SaveKeys.h"

#include "game/Modes.h"

namespace ws {

std::string SaveKeys::UnlockedLevel(int mode) {
    const Modes::Info* m = Modes::Find(mode);
    // Mode 1 gives "UnlockedLevel_Scifi"; callers must expect an empty key.
    return m ? std::string(m->unlockedKey) : std::string();
}

std::string SaveKeys::Gun(int gun) { return "Gun" + std::to_string(gun); }

std::string SaveKeys::GunSkin(int gun, int skin) { return Gun(gun) + "gunSkin" + std::to_string(skin); }

}  // namespace ws
