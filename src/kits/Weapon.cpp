#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Registry.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"

namespace ws {

GameObject* Weapon::AimedObject(PlayerCharacter& player, float range, Vec3* point) {
    GameObject* cam = player.camera();
    const Transform& from = cam ? cam->transform() : player.transform();
    // The shot leaves from inside the player's own body: its colliders never stop it.
    for (const RaycastHit& hit : Physics::RaycastAll(from.position(), from.forward(), range)) {
        bool own = false;
        for (const GameObject* g = hit.gameObject; g && !own; g = g->parent())
            own = g == &player.gameObject();
        if (own) continue;
        if (point) *point = hit.point;
        return hit.gameObject;
    }
    return nullptr;
}

void Weapon::DeliverHit(GameObject& target, float dmg, Vec3 dir, PlayerCharacter& shooter) {
    if (auto* part = target.GetComponent<EnemyBodyPart>()) {
        part->ApplyDamage(dmg, dir, shooter.transform().position(), &shooter.gameObject(), true, false);
    } else if (auto* box = target.GetComponent<SoldierHitBox>()) {
        box->Damage(dmg);
    } else if (auto* enemy = target.GetComponent<EnemyCharacter>()) {
        EnemyHit h;
        h.damage = dmg;
        h.attackDir = dir;
        h.attackerPos = shooter.transform().position();
        h.attacker = &shooter.gameObject();
        h.fromPlayer = true;
        enemy->ApplyDamage(h);
    }
}

bool Weapon::Fire(PlayerCharacter& player) {
    double now = Time::time();
    if (now + 1e-6 < nextShot_) return false;  // frame times add up in steps; a hair early is on time
    nextShot_ = now + fireRate;
    if (!fireSound.empty()) Audio::PlayOneShot(fireSound, 1.0f, fireSound.name);
    GameObject* cam = player.camera();
    Vec3 dir = (cam ? cam->transform() : player.transform()).forward();
    if (GameObject* target = AimedObject(player, range)) DeliverHit(*target, damage, dir, player);
    return true;
}

WS_REGISTER(Weapon, Component) {
    c.Field("damage", &Weapon::damage)
        .Field("range", &Weapon::range)
        .Field("fireRate", &Weapon::fireRate)
        .Field("haveWeapon", &Weapon::haveWeapon)
        .Field("fireSound", &Weapon::fireSound);
}

}  // namespace ws
