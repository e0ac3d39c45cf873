/*
 * Rewards a head kill once the damage is in: the health it reads is what the hit left.
 */
#include "combat/SoldierHeadshotHook.h"

#include "game/CashReward.h"
#include "game/GameManager.h"
#include "platform/Audio.h"
#include "platform/Colliders.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"

namespace ws {

void SoldierHeadshotHook::AfterHit(SoldierHitBox& box, float, bool wasAlive) {
    SoldierHealth* health = box.health();
    // Being alive before and at zero or below now means this hit did the killing.
    if (!health || !wasAlive || !box.HeadShot || health->health > 0) return;
    // Lowered before the payout, so the same flag cannot pay again.
    box.HeadShot = false;
    GameManager::Headshots += 1;
    Vec3 at = box.transform().position();
    Instantiate("Skull Canvas", at);
    CashReward::Add(kCash);
    if (auto* source = box.gameObject().GetComponent<AudioSource>())
        source->PlayOneShot(box.headsound);
    else if (!box.headsound.empty())
        Audio::PlayOneShot(box.headsound, 1.0f, box.headsound.name);
    if (GameObject* kit = Instantiate("MedKit", at))
        if (auto* body = kit->GetComponent<Rigidbody>()) body->AddForce(box.transform().up() * kMedKitPush);
}

}  // namespace ws
