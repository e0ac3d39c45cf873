/*
 * Passes damage on one part of a soldier to the SoldierHealth on this object or a parent, scaled
 * by damageMultiplier. The component is looked up once and kept, and without one the damage is
 * dropped. Damage reports to a hook, while DamageWithForce pushes the part's own Rigidbody
 * instead.
 */
#include "platform/Colliders.h"
#include "platform/Registry.h"
#include "platform/SquadKit.h"

namespace ws {

void SoldierHitBox::Awake() { health(); }

SoldierHealth* SoldierHitBox::health() {
    if (!healthComponent)
        for (GameObject* p = &gameObject(); p && !healthComponent; p = p->parent())
            if (auto* h = p->GetComponent<SoldierHealth>()) healthComponent = h;
    return healthComponent.get();
}

void SoldierHitBox::Damage(float damage) {
    SoldierHealth* h = health();
    if (!h) return;
    // Read before the damage goes in, so the hook can tell a killing hit from one on a body.
    bool wasAlive = h->health > 0;
    lastDamage = damage * damageMultiplier;
    h->ApplyDamage(lastDamage);
    // The hook gets the unscaled damage; the scaled value is in lastDamage.
    if (auto& hook = SquadKitHooks::Get().hitBoxDamaged) hook(*this, damage, wasAlive);
}

void SoldierHitBox::DamageWithForce(float damage, Vec3 force, Vec3 direction) {
    SoldierHealth* h = health();
    if (!h) return;
    lastDamage = damage * damageMultiplier;
    h->ApplyDamage(lastDamage);
    if (auto* body = gameObject().GetComponent<Rigidbody>())
        body->AddForce(direction.Normalized() * force.Length(), ForceMode::Impulse);
}

WS_REGISTER(SoldierHitBox, Component) {
    c.Field("healthComponent", &SoldierHitBox::healthComponent)
        .Field("damageMultiplier", &SoldierHitBox::damageMultiplier)
        .Field("lastDamage", &SoldierHitBox::lastDamage)
        .Field("headsound", &SoldierHitBox::headsound)
        .Field("HeadShot", &SoldierHitBox::HeadShot)
        .Op("Damage", &SoldierHitBox::Damage);
}

}  // namespace ws
