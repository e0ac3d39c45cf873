/*
 * Passes a hit on one part of an enemy up to the EnemyCharacter that owns the hit points. A hit
 * from the player is scaled by damageMultiplier and carries this part's body and force, so the
 * character can push it; other hits go through with their plain damage. After a player hit a hook
 * may claim it, which plays headShotSound and sets headShotDone.
 */
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Debug.h"
#include "platform/Registry.h"

namespace ws {

void EnemyBodyPart::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker,
                                bool fromPlayer, bool explosion) {
    if (!character) {
        // A part placed without its zombie: find it among the parents once.
        for (GameObject* p = &gameObject(); p && !character; p = p->parent())
            if (auto* ch = p->GetComponent<EnemyCharacter>()) character = ch;
    }
    EnemyCharacter* ch = character.get();
    if (!ch) {
        Debug::Log("EnemyBodyPart on " + gameObject().Path() + " has no enemy character to pass damage to");
        return;
    }
    EnemyHit hit;
    hit.damage = damage;
    hit.attackDir = attackDir;
    hit.attackerPos = attackerPos;
    hit.attacker = attacker;
    hit.fromPlayer = fromPlayer;
    hit.explosion = explosion;
    if (!fromPlayer) {
        ch->ApplyDamage(hit);
        return;
    }
    // Damage 20 with a multiplier of 2.5 reaches the character as 50.
    hit.damage = damage * damageMultiplier;
    hit.hitBody = body.get();
    hit.bodyForce = force;
    // This is false when the enemy was already dead. The hook below is called either way, so it
    // has to look at hit.landed to tell the two apart.
    hit.landed = ch->ApplyDamage(hit);
    auto& hooks = CharacterKitHooks::Get();
    if (hooks.bodyPartPlayerHit && hooks.bodyPartPlayerHit(*this, hit)) {
        if (!headShotSound.empty()) Audio::PlayOneShot(headShotSound, 1.0f, headShotSound.name);
        headShotDone = true;
    }
}

WS_REGISTER(EnemyBodyPart, Component) {
    c.Field("character", &EnemyBodyPart::character)
        .Field("damageMultiplier", &EnemyBodyPart::damageMultiplier)
        .Field("headShotSound", &EnemyBodyPart::headShotSound)
        .Field("headShotDone", &EnemyBodyPart::headShotDone)
        .Field("body", &EnemyBodyPart::body)
        .Field("force", &EnemyBodyPart::force)
        .Field("Skull", &EnemyBodyPart::Skull);
}

}  // namespace ws
