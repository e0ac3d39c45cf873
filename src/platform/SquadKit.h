#pragma once
// The squad combat AI kit, as the game sees it.
//   SoldierHealth   a soldier's health, its once-only dead flag and the death check.
//   SoldierHitBox   a damageable region of a soldier (tag "HitBox"): multiplier, `HeadShot`.
//   SoldierAI       moves a soldier into range of the player and shoots through the player's
//                   damage handler.
//   SquadLeader / SquadFollower   the squad extension: followers keep near their leader.
// The game adds its rules through SquadKitHooks (installed once at start-up).
#include <functional>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace ws {

class AudioSource;
class PlayerCharacter;
class SoldierHealth;
class SoldierHitBox;
class SquadFollower;

struct SquadKitHooks {
    // Inside the death check (every damage that leaves health at or below zero), before the
    // kit's death handling. Without it the kit sets the dead flag itself.
    std::function<void(SoldierHealth&)> soldierDeathCheck;
    // After the single-value hit-box handler passed its damage to the health component;
    // `wasAlive` tells whether the soldier's health was above zero when the hit arrived.
    std::function<void(SoldierHitBox&, float damage, bool wasAlive)> hitBoxDamaged;

    static SquadKitHooks& Get();
};

class SoldierHealth : public Component {
public:
    float health = 100;
    float maxHealth = 100;
    bool dead = false;     // once-only: the death has been handled
    float corpseTime = 5;  // seconds the body stays after death

    // Takes damage off the health and runs the death check when it reaches zero.
    void ApplyDamage(float damage);
    void DeathCheck();
    void RemoveBody();  // hides the body after its corpse time
    bool alive() const { return health > 0 && !dead; }

private:
    bool bodyRemovalScheduled_ = false;
};

class SoldierHitBox : public Component {
public:
    Ref<SoldierHealth> healthComponent;  // the soldier it belongs to (looked up in the parents when empty)
    float damageMultiplier = 1;
    float lastDamage = 0;  // the multiplied damage of the latest hit
    // Fields the game adds.
    AudioClip headsound;
    bool HeadShot = false;

    void Awake() override;
    // The single-value damage handler: weapons, explosions and the AI's own bullets.
    void Damage(float damage);
    // The handler with a force and a direction (ragdoll pushes).
    void DamageWithForce(float damage, Vec3 force, Vec3 direction);
    SoldierHealth* health();
};

class SoldierAI : public Component {
public:
    float moveSpeed = 2.5f;
    float engageRange = 25;  // moves until the player is this close
    float sightRange = 80;
    float fireRate = 0.8f;  // seconds between shots
    float shotDamage = 4;
    float accuracy = 0.6f;  // chance of a shot to hit, 0..1
    Vec3 eyeOffset{0, 1.6f, 0};
    bool engaging = false;  // the player is in sight this frame

    void Update() override;
    void Think(float dt);

private:
    float shotTimer_ = -1;  // below zero until the first frame: then one fire interval
    Ref<PlayerCharacter> player_;
};

class SquadLeader : public Component {
public:
    std::vector<Ref<SquadFollower>> squadMembers;
    // Its members follow it from their first frame on.
    void Start() override;
};

class SquadFollower : public Component {
public:
    Ref<SquadLeader> leader;
    float followDistance = 3;
    float moveSpeed = 2.5f;

    void Update() override;
};

}  // namespace ws
