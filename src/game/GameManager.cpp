#include "game/GameManager.h"

#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void GameManager::Awake() {
    GameManager* registered = instance.get();
    if (registered && registered->gameObject().destroyed()) registered = nullptr;
    if (registered && registered != this) {
        Destroy(registered);
        // Removal is deferred to the end of the frame; it is no longer live from now on.
        instance = nullptr;
        return;
    }
    instance = this;
}

WS_REGISTER(GameManager, Component) {
    c.Static("instance", &GameManager::instance)
        .Static("sound", &GameManager::sound)
        .Static("ModeNum", &GameManager::ModeNum)
        .Static("GunNum", &GameManager::GunNum)
        .Static("Headshots", &GameManager::Headshots)
        .Static("TempGun", &GameManager::TempGun);
}

}  // namespace ws
