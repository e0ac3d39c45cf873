#pragma once
// The game's rules inside a zombie's damage handler: its death is reported to the scene's zombie
// spawner once, and every hit on a living zombie shows its health bar.
namespace ws {

class EnemyCharacter;
struct EnemyHit;

class ZombieDamageHook {
public:
    // The hit left the zombie at or below zero and its death was not yet reported.
    static void Dying(EnemyCharacter& zombie, const EnemyHit& hit);
    // The end of every hit on a zombie that was alive when it arrived.
    static void Damaged(EnemyCharacter& zombie, const EnemyHit& hit);
};

}  // namespace ws
