#include "platform/Colliders.h"
#include "platform/NumberText.h"
#include "platform/Registry.h"
#include "platform/SquadKit.h"
#include "platform/TranscriptNote.h"

namespace ws {

void SoldierHealth::ApplyDamage(float damage) {
    health -= damage;
    Transcript::Note("damage",
                     gameObject().name() + " " + FormatFloat(damage) + " hp=" + FormatFloat(health));
    if (health <= 0) DeathCheck();
}

void SoldierHealth::DeathCheck() {
    if (auto& hook = SquadKitHooks::Get().soldierDeathCheck)
        hook(*this);
    else
        dead = true;
    // The kit's death handling: the AI stops, the health component switches off, and the body
    // goes after a while. Later hits still arrive here and change nothing of this.
    if (auto* ai = gameObject().GetComponent<SoldierAI>()) ai->SetEnabled(false);
    if (auto* f = gameObject().GetComponent<SquadFollower>()) f->SetEnabled(false);
    SetEnabled(false);
    if (!bodyRemovalScheduled_) {
        bodyRemovalScheduled_ = true;
        // The body goes limp: its hit boxes stop blocking shots and whatever falls on them.
        for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
        Invoke("RemoveBody", corpseTime);
    }
}

void SoldierHealth::RemoveBody() { gameObject().SetActive(false); }

WS_REGISTER(SoldierHealth, Component) {
    c.Field("health", &SoldierHealth::health)
        .Field("maxHealth", &SoldierHealth::maxHealth)
        .Field("dead", &SoldierHealth::dead)
        .Field("corpseTime", &SoldierHealth::corpseTime)
        .Op("RemoveBody", &SoldierHealth::RemoveBody);
}

}  // namespace ws
