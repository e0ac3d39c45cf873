/*
 * Reads the pickup's position to spawn the marker, so the pickup must still exist.
 */
#include "combat/HealthPickupHook.h"

#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"

namespace ws {

void HealthPickupHook::Used(HealthPickup& pickup, PlayerCharacter&) {
    Instantiate("ten", pickup.transform().position());
}

}  // namespace ws
