/*
 * Decides when a gun may shoot, what its shot strikes and what the hit did. Fire passes the
 * reload, shot interval and magazine gates in turn, then takes a target from AimedObject, hands it
 * to DeliverHit and notes the result on the player's WeaponManager. Timing rests on stored game
 * times compared with Time::time(), so a finished reload fills the magazine only when Tick next
 * runs.
 */
#include <algorithm>

#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Registry.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"

namespace ws {

namespace {
// The player's body, or one of the squad that follows the player.
bool OnPlayersSide(const GameObject* g, const PlayerCharacter& player) {
    // A ray can strike a child object, so the climb tests each ancestor too. A follower of some
    // other leader does not end it; only running out of parents gives false.
    for (; g; g = g->parent()) {
        if (g == &player.gameObject()) return true;
        if (const auto* f = g->GetComponent<SquadFollower>())
            if (const SquadLeader* l = f->leader.get(); l && &l->gameObject() == &player.gameObject())
                return true;
    }
    return false;
}
}  // namespace

GameObject* Weapon::AimedObject(PlayerCharacter& player, float range, Vec3* point) {
    GameObject* cam = player.camera();
    const Transform& from = cam ? cam->transform() : player.transform();
    // The shot leaves from inside the player's own body, and passes the player's allies (who
    // stand in the line of fire as soldiers do): neither stops it.
    auto hit = Physics::RaycastFirst(from.position(), from.forward(), range,
                                     [&player](const GameObject& g) { return OnPlayersSide(&g, player); });
    if (!hit) return nullptr;
    // Written only on a hit: after a null return the caller's point still holds its old value.
    if (point) *point = hit->point;
    return hit->gameObject;
}

namespace {
// What a hit did to an enemy that was alive when it arrived.
ShotHit Outcome(bool wasAlive, bool aliveNow, bool head) {
    if (!wasAlive) return ShotHit::None;
    if (!aliveNow) return ShotHit::Kill;
    return head ? ShotHit::Head : ShotHit::Body;
}
}  // namespace

// Each branch reads alive() before dealing the damage, since afterwards a corpse and a fresh kill
// look alike: true then false is a Kill, false then false is None. The first matching component
// takes the hit, so an object with both a body part and an EnemyCharacter is damaged once, through
// the part.
ShotHit Weapon::DeliverHit(GameObject& target, float dmg, Vec3 dir, PlayerCharacter& shooter) {
    if (auto* part = target.GetComponent<EnemyBodyPart>()) {
        EnemyCharacter* zombie = part->character.get();
        bool was = zombie && zombie->alive();
        part->ApplyDamage(dmg, dir, shooter.transform().position(), &shooter.gameObject(), true, false);
        // A part counts as a head when it has a head-shot sound; without one, a head hit is
        // reported as Body.
        return Outcome(was, zombie && zombie->alive(), !part->headShotSound.empty());
    }
    if (auto* box = target.GetComponent<SoldierHitBox>()) {
        SoldierHealth* h = box->health();
        bool was = h && h->alive();
        bool head = box->HeadShot || box->gameObject().name() == "Head";
        box->Damage(dmg);
        return Outcome(was, h && h->alive(), head);
    }
    // A hit straight on the character carries no part, so it can only be Body, Kill or None.
    if (auto* enemy = target.GetComponent<EnemyCharacter>()) {
        EnemyHit h;
        h.damage = dmg;
        h.attackDir = dir;
        h.attackerPos = shooter.transform().position();
        h.attacker = &shooter.gameObject();
        h.fromPlayer = true;
        bool was = enemy->alive();
        enemy->ApplyDamage(h);
        return Outcome(was, enemy->alive(), false);
    }
    return ShotHit::None;
}

void Weapon::Awake() {
    // The default -1 becomes a full magazine, and 40 rounds in a magazine of 30 become 30. A
    // stored 0 is in range and stays, so that gun starts empty.
    if (rounds < 0 || rounds > magazineSize) rounds = magazineSize;
}

float Weapon::reloadProgress() const {
    if (!reloading()) return -1;
    double span = reloadEnds_ - reloadStarted_;
    // A reload from 10.0 to 11.5 reads 0.4 at 10.6. A zero-length one counts as complete, which
    // avoids dividing by zero.
    return span > 0 ? float(std::clamp((Time::time() - reloadStarted_) / span, 0.0, 1.0)) : 1.0f;
}

bool Weapon::Reload() {
    if (magazineSize <= 0 || reloading() || rounds >= magazineSize) return false;
    reloadStarted_ = Time::time();
    // A negative reloadTime counts as 0, so the reload ends at the next Tick.
    reloadEnds_ = reloadStarted_ + std::max(0.0f, reloadTime);
    if (!reloadSound.empty()) Audio::PlayOneShot(reloadSound, 1.0f, reloadSound.name);
    return true;
}

void Weapon::Tick() {
    if (reloading() && Time::time() + 1e-6 >= reloadEnds_) {
        // Below zero is what reloading() takes as no reload.
        reloadEnds_ = -1;
        rounds = magazineSize;
    }
}

bool Weapon::Fire(PlayerCharacter& player) {
    double now = Time::time();
    // Ticking first lets a reload that is due now finish, so the shot can leave in this same call.
    Tick();
    if (reloading()) return false;
    if (now + 1e-6 < nextShot_) return false;  // frame times add up in steps; a hair early is on time
    if (magazineSize > 0 && rounds <= 0) {
        // The trigger on an empty magazine: one click, and the reload begins by itself.
        nextShot_ = now + fireRate;
        if (!emptySound.empty()) Audio::PlayOneShot(emptySound, 1.0f, emptySound.name);
        // Reload's result is not needed: the rounds are still 0 here, and Fire returns false
        // because no shot left.
        Reload();
        return false;
    }
    // The interval runs from this shot, not from the time it was due: at 0.15 s, a shot due at
    // 1.15 but fired at 1.16 puts the next at 1.31.
    nextShot_ = now + fireRate;
    if (magazineSize > 0) --rounds;
    if (!fireSound.empty()) Audio::PlayOneShot(fireSound, 1.0f, fireSound.name);
    GameObject* cam = player.camera();
    Vec3 dir = (cam ? cam->transform() : player.transform()).forward();
    ShotHit hit = ShotHit::None;
    if (GameObject* target = AimedObject(player, range)) hit = DeliverHit(*target, damage, dir, player);
    if (auto* wm = player.gameObject().GetComponent<WeaponManager>()) {
        wm->lastShotTime = now;
        // A miss, a wall or a corpse leaves the previous lastHit and its time in place; only
        // lastShotTime moves on.
        if (hit != ShotHit::None) {
            wm->lastHit = hit;
            wm->lastHitTime = now;
        }
    }
    return true;
}

WS_REGISTER(Weapon, Component) {
    c.Field("displayName", &Weapon::displayName)
        .Field("damage", &Weapon::damage)
        .Field("range", &Weapon::range)
        .Field("fireRate", &Weapon::fireRate)
        .Field("haveWeapon", &Weapon::haveWeapon)
        .Field("fireSound", &Weapon::fireSound)
        .Field("magazineSize", &Weapon::magazineSize)
        .Field("reloadTime", &Weapon::reloadTime)
        .Field("rounds", &Weapon::rounds)
        .Field("reloadSound", &Weapon::reloadSound)
        .Field("emptySound", &Weapon::emptySound)
        .Op("Reload", &Weapon::Reload);
}

}  // namespace ws
