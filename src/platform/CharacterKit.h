#pragma once
// The first-person character and weapon kit, as the game sees it.
//   PlayerCharacter   the player's body: health, the damage handler, heal, the "Die" message.
//   PlayerCamera      on the main camera: names the player's body object.
//   LookControl       on the main camera: turns the view by the look input, at a sensitivity.
//   WeaponManager     on the player: the ordered weapon list, the weapon in hand, firing.
//   Weapon            one gun: damage, range, fire rate; fires along the camera's aim.
//   EnemyCharacter    a zombie's damage component: hit points, death, its health bar fields.
//   EnemyBodyPart     a damageable part of a zombie (tag "Flesh"): multiplier, head-shot sound.
//   EnemyBehaviour    a zombie's simple brain: walk to the player, strike when close.
//   HealthPickup      heals the player who touches it.
// The game adds its rules through CharacterKitHooks (installed once at start-up); the kit calls
// each hook at the moment written beside it and works without any of them.
#include <functional>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/EventList.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace ws {

class Rigidbody;
class Text;
class AudioSource;
class PlayerCharacter;
class LookControl;
class EnemyCharacter;
class EnemyBodyPart;
class HealthPickup;

// What the player's input mapping hands the kit each frame (buttons as held / pressed this frame).
struct CharacterInput {
    float moveX = 0, moveY = 0;  // -1..1
    float lookX = 0, lookY = 0;
    bool fireHold = false, firePress = false;
    bool zoomHold = false, reloadPress = false, jumpPress = false;
    bool selectNextPress = false, selectPrevPress = false;
    int selectWeapon = -1;  // 0..9 when "Select Weapon N" was pressed this frame, else -1
};

// One hit on a zombie, as the kit's damage path carries it from a weapon or a body part.
struct EnemyHit {
    float damage = 0;
    Vec3 attackDir;    // the way the shot travelled
    Vec3 attackerPos;  // where it came from
    GameObject* attacker = nullptr;
    bool fromPlayer = false;
    bool explosion = false;
    Rigidbody* hitBody = nullptr;  // the part's body, pushed by `bodyForce` along attackDir
    float bodyForce = 0;
    bool landed = false;  // set by the kit: the zombie was alive when the hit arrived
};

struct CharacterKitHooks {
    // Player damage handler, for a hit that arrives while health is 1 or more: `beforeDamage`
    // before the kit applies it, `afterDamage` after (health text already updated). Without an
    // `afterDamage` the kit itself sends "Die" when health falls below 1.
    std::function<void(PlayerCharacter&, float damage, GameObject* attacker, bool melee)> playerBeforeDamage;
    std::function<void(PlayerCharacter&, float damage, GameObject* attacker, bool melee)> playerAfterDamage;
    // Called at the start of the player's frame to refresh PlayerCharacter::input.
    std::function<void(PlayerCharacter&)> readInput;

    // Look component start: `lookStart` before the kit's own start steps, `lookStarted` after.
    std::function<void(LookControl&)> lookStart;
    std::function<void(LookControl&)> lookStarted;

    // Enemy character damage handler, for a hit on a zombie still alive: `enemyDying` when the
    // hit leaves it at or below zero and `death` is not yet set (before the kit's death steps);
    // `enemyDamaged` at the end of every such hit.
    std::function<void(EnemyCharacter&, const EnemyHit&)> enemyDying;
    std::function<void(EnemyCharacter&, const EnemyHit&)> enemyDamaged;
    // Enemy activation (before the kit records the initial hit points) and its every frame.
    std::function<void(EnemyCharacter&)> enemyActivated;
    std::function<void(EnemyCharacter&)> enemyFrame;

    // A player hit on a body part, after the kit passed the multiplied damage to the zombie
    // (`landed` tells whether the zombie was still alive to take it). Returns true when the hit is credited
    // as the head kill: the kit then plays the part's head-shot sound, may start slow motion and marks the
    // part's headshot as done.
    std::function<bool(EnemyBodyPart&, const EnemyHit&)> bodyPartPlayerHit;

    // A hurt player touched the pickup and was healed (before its sound and its removal).
    std::function<void(HealthPickup&, PlayerCharacter&)> pickupUsed;

    static CharacterKitHooks& Get();
};

class PlayerCharacter : public Component {
public:
    float hitPoints = 200;
    float maximumHitPoints = 200;
    bool invulnerable = false;  // hits still arrive (and run the hooks), health does not drop
    bool dead = false;          // once-only: the player's death has been handled
    bool restarting = false;    // down and waiting for the mission to end: input is ignored
    Ref<Text> healthText;       // shows the health as a whole number
    AudioClip painSound;
    AudioClip dieSound;
    Ref<GameObject> mainCamera;  // the view; found by the tag "MainCamera" when empty
    float walkSpeed = 4;         // units per second at full stick

    CharacterInput input;  // this frame's input (see CharacterKitHooks::readInput)
    // The last hit that came from somebody: where they stood and when (game time; far past when
    // none). The HUD's damage arc points there.
    Vec3 lastAttackerPos;
    double lastDamageTime = -100;

    void Awake() override;
    void Update() override;

    // The kit's damage handler: every hit on the player, from any source.
    void ApplyDamage(float damage, GameObject* attacker, bool melee);
    // Raises health by `amount`, never above the maximum.
    void HealPlayer(float amount);
    // The "Die" message: the kit's own death handling.
    void Die();

    GameObject* camera();
    void UpdateHealthText();
};

class PlayerCamera : public Component {
public:
    Ref<GameObject> playerObj;  // the player's body object
};

class LookControl : public Component {
public:
    float sensitivity = 0;                        // the look sensitivity (the base value)
    float workingSensitivity = 0;                 // the sensitivity in use this moment
    float minimumPitch = -60, maximumPitch = 60;  // degrees
    Ref<GameObject> playerObj;                    // turned about the vertical axis; the camera itself pitches

    void Start() override;
    void Update() override;

    // Turns the body and the camera so that the camera looks at the point.
    void AimAt(Vec3 worldPoint);
    float pitch() const { return pitch_; }

private:
    float pitch_ = 0;
};

class Weapon;

// What the player's last shot did, for the HUD's hit marker: the strongest of a body hit, a head
// hit and a kill (a kill by a head hit is a kill).
enum class ShotHit { None, Body, Head, Kill };

class WeaponManager : public Component {
public:
    std::vector<Ref<Weapon>> weaponOrder;  // the ordered weapon list
    int firstWeapon = 0;                   // index in weaponOrder of the weapon the mission starts with
    int currentWeapon = -1;                // index in weaponOrder of the weapon in hand
    int heldFireFrames = 0;                // frames of fire held by a script, on top of the input
    // The last shot that hit something: what it did and when (game time; far past when none).
    ShotHit lastHit = ShotHit::None;
    double lastHitTime = -100;
    double lastShotTime = -100;  // the last shot fired, hit or not

    void Start() override;
    void Update() override;

    // Takes weapon `index` in hand if the player has it. A reload under way on the gun put away
    // is dropped: its magazine stays as it was.
    bool SelectWeapon(int index);
    Weapon* current() const;
};

class Weapon : public Component {
public:
    std::string displayName;  // what the HUD calls it
    float damage = 20;
    float range = 200;
    float fireRate = 0.15f;   // seconds between shots
    bool haveWeapon = false;  // owned: the player can take it in hand
    AudioClip fireSound;
    // The magazine: rounds it holds and seconds a reload takes (0 rounds: fires without one).
    // The reserve is unlimited: a reload always fills the magazine.
    int magazineSize = 0;
    float reloadTime = 1.5f;
    int rounds = -1;  // rounds in the magazine; below zero until the mission starts: full
    AudioClip reloadSound;
    AudioClip emptySound;  // the click of the trigger on an empty magazine

    void Awake() override;

    // Fires once along the camera's aim if the weapon is ready; returns whether it fired. The
    // trigger on an empty magazine clicks and starts the reload; nothing fires while reloading.
    bool Fire(PlayerCharacter& player);
    // Starts a reload: false when there is no magazine, it is full, or a reload is under way.
    bool Reload();
    // Ends a reload whose time is up (the weapon manager calls it every frame).
    void Tick();
    // Drops a reload under way (the gun was put away); the magazine stays as it was.
    void CancelReload() { reloadEnds_ = -1; }
    bool reloading() const { return reloadEnds_ >= 0; }
    // 0..1 through the reload under way, below zero when none.
    float reloadProgress() const;

    // Where a shot from the camera would land: the hit object, or null.
    static GameObject* AimedObject(PlayerCharacter& player, float range, Vec3* point = nullptr);
    // Delivers a weapon hit to whatever the object is (a zombie body part, a soldier hit box);
    // returns what it did to a living enemy (None for a wall, a corpse or anything else).
    static ShotHit DeliverHit(GameObject& target, float damage, Vec3 dir, PlayerCharacter& shooter);

private:
    double nextShot_ = 0;
    double reloadStarted_ = -1, reloadEnds_ = -1;
};

class EnemyCharacter : public Component {
public:
    float hitPoints = 100;
    float initialHitPoints = 100;
    EventList onDeath;       // listeners of the kit's death steps
    Ref<AudioSource> voice;  // stopped at death
    float corpseTime = 5;    // seconds the body stays after death
    // Fields the game adds.
    Ref<GameObject> ZombieHealth;  // the health bar; its first child carries a slider
    bool healthbaractive = false;
    bool death = false;
    float baractivetime = 0;

    void OnEnable() override;
    void Update() override;

    // The kit's damage handler; returns whether the zombie was alive to take the hit.
    bool ApplyDamage(const EnemyHit& hit);
    void RemoveBody();  // hides the body after its corpse time
    bool alive() const { return hitPoints > 0; }
};

class EnemyBodyPart : public Component {
public:
    Ref<EnemyCharacter> character;  // the zombie this part belongs to
    float damageMultiplier = 1;
    AudioClip headShotSound;  // only head parts have one
    bool headShotDone = false;
    Ref<Rigidbody> body;  // the part's own body, pushed by hits
    float force = 2;
    std::string Skull;  // asset created at a head kill

    // The kit's body-part damage handler.
    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool fromPlayer,
                     bool explosion);
};

class EnemyBehaviour : public Component {
public:
    float walkSpeed = 1.5f;    // units per second
    float attackRange = 1.6f;  // strikes from this distance
    float attackDamage = 10;
    float attackInterval = 1.2f;  // seconds between strikes
    bool alerted = false;         // set by a hit: walks to the player from any distance
    float sightRange = 60;

    void Update() override;
    // One step of the brain for a given frame time (the benchmark drives it directly).
    void Think(float dt);

private:
    float strikeTimer_ = -1;  // below zero until the first frame: then one strike interval
    Ref<PlayerCharacter> player_;
};

class HealthPickup : public Component {
public:
    float healthToAdd = 25;
    AudioClip pickupSound;
    AudioClip fullHealthSound;
    bool removeOnUse = true;
    std::vector<Ref<GameObject>> pooledObjects;  // kit objects it holds, released when it goes

    void OnTriggerEnter(GameObject& other) override;
    // The contact handler proper (also the entry point of scripted touches).
    void PickUp(GameObject& other);
};

}  // namespace ws
