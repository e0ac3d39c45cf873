#pragma once
// Cash for the player's hits on a zombie's body parts: 2 for every hit, 50 more for a close head
// kill (with a skull), a "fifty" marker for any other hit. Only hits that reach a living zombie
// count: the head kill is the hit that kills.
namespace ws {

class EnemyBodyPart;
struct EnemyHit;

class ZombieBodyPartHook {
public:
    static constexpr int kHitCash = 2;
    static constexpr int kHeadKillCash = 50;
    static constexpr float kHeadKillRange = 15;  // units between the shooter and the part

    // Returns whether the hit is the head kill.
    static bool PlayerHit(EnemyBodyPart& part, const EnemyHit& hit);
    static bool IsHeadKill(const EnemyBodyPart& part, const EnemyHit& hit);
};

}  // namespace ws
