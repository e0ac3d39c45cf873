/*
 * Heals the player who walks into the pickup. PickUp looks for a PlayerCharacter on the object
 * that entered or above it, then heals only if hit points are missing. A used pickup can hide its
 * pooled objects and destroy itself; at full health it stays and just plays its other sound.
 */
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void HealthPickup::OnTriggerEnter(GameObject& other) { PickUp(other); }

void HealthPickup::PickUp(GameObject& other) {
    if (gameObject().destroyed() || !other.CompareTag("Player")) return;  // a used pickup heals once
    PlayerCharacter* player = nullptr;
    // The object that entered may be a child of the player, so the search climbs until a
    // PlayerCharacter turns up.
    for (GameObject* p = &other; p && !player; p = p->parent()) player = p->GetComponent<PlayerCharacter>();
    if (!player) return;
    if (player->hitPoints < player->maximumHitPoints) {
        // HealPlayer holds the result to the maximum: 90 of 100 plus 25 ends at 100.
        player->HealPlayer(healthToAdd);
        if (auto& used = CharacterKitHooks::Get().pickupUsed) used(*this, *player);
        if (!pickupSound.empty()) Audio::PlayOneShot(pickupSound, 0.75f, pickupSound.name);
        if (removeOnUse) {
            // Pooled objects go back to their pool (hidden), the pickup itself goes away.
            for (auto& r : pooledObjects)
                if (GameObject* g = r.get()) g->SetActive(false);
            pooledObjects.clear();
            Destroy(&gameObject());
        }
    } else if (!fullHealthSound.empty()) {
        Audio::PlayOneShot(fullHealthSound, 0.75f, fullHealthSound.name);
    }
}

WS_REGISTER(HealthPickup, Component) {
    c.Field("healthToAdd", &HealthPickup::healthToAdd)
        .Field("pickupSound", &HealthPickup::pickupSound)
        .Field("fullHealthSound", &HealthPickup::fullHealthSound)
        .Field("removeOnUse", &HealthPickup::removeOnUse)
        .Field("pooledObjects", &HealthPickup::pooledObjects);
}

}  // namespace ws
