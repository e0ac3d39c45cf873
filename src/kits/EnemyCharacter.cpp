/*
 * Keeps an enemy's hit points and carries it from its first hit to the removal of its body. A hit
 * alerts the EnemyBehaviour on the same object, lowers hitPoints and may push the part it struck;
 * the hit that brings them to 0 or less also runs the death steps once and schedules RemoveBody.
 * Hooks are called on enabling, on each frame, at death and after each hit that counted.
 */
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/NumberText.h"
#include "platform/Registry.h"
#include "platform/TranscriptNote.h"

namespace ws {

void EnemyCharacter::OnEnable() {
    auto& hooks = CharacterKitHooks::Get();
    if (hooks.enemyActivated) hooks.enemyActivated(*this);
    // Recorded after the hook, so hit points changed by the hook count as the starting value.
    // Enabling the enemy again records whatever it has left at that time.
    initialHitPoints = hitPoints;
}

void EnemyCharacter::Update() {
    auto& hooks = CharacterKitHooks::Get();
    if (hooks.enemyFrame) hooks.enemyFrame(*this);
}

bool EnemyCharacter::ApplyDamage(const EnemyHit& hit) {
    if (hitPoints <= 0) return false;  // already dead: the hit changes nothing
    auto& hooks = CharacterKitHooks::Get();
    if (auto* brain = gameObject().GetComponent<EnemyBehaviour>()) brain->alerted = true;
    hitPoints -= hit.damage;
    if (hit.hitBody && hit.bodyForce != 0)
        hit.hitBody->AddForce(hit.attackDir.Normalized() * hit.bodyForce, ForceMode::Impulse);
    Transcript::Note("damage",
                     gameObject().name() + " " + FormatFloat(hit.damage) + " hp=" + FormatFloat(hitPoints));

    // Hit points are not held at 0: 30 left and a hit of 50 gives -20. The dying hook and onDeath
    // still see death as false, but a further hit from them is turned away by the check at the
    // top.
    if (hitPoints <= 0 && !death) {
        if (hooks.enemyDying) hooks.enemyDying(*this, hit);
        onDeath.Invoke();
        if (AudioSource* v = voice.get()) v->Stop();
        death = true;
        // Down: the brain stops, the parts stop taking shots, and the body stays a while.
        if (auto* brain = gameObject().GetComponent<EnemyBehaviour>()) brain->SetEnabled(false);
        for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
        Invoke("RemoveBody", corpseTime);
    }
    // Runs for the killing hit too, after the death steps, so this hook can find death already
    // set.
    if (hooks.enemyDamaged) hooks.enemyDamaged(*this, hit);
    return true;
}

void EnemyCharacter::RemoveBody() { gameObject().SetActive(false); }

WS_REGISTER(EnemyCharacter, Component) {
    c.Field("hitPoints", &EnemyCharacter::hitPoints)
        .Field("initialHitPoints", &EnemyCharacter::initialHitPoints)
        .Field("onDeath", &EnemyCharacter::onDeath)
        .Field("voice", &EnemyCharacter::voice)
        .Field("corpseTime", &EnemyCharacter::corpseTime)
        .Field("ZombieHealth", &EnemyCharacter::ZombieHealth)
        .Field("healthbaractive", &EnemyCharacter::healthbaractive)
        .Field("death", &EnemyCharacter::death)
        .Field("baractivetime", &EnemyCharacter::baractivetime)
        .Op("RemoveBody", &EnemyCharacter::RemoveBody);
}

}  // namespace ws
