/*
 * Runs a bomb objective as a one-way sequence: AtSite remembers a site and its cash, Plant arms
 * it, Detonate sets it off. The planted and detonated flags gate the steps, so a repeated Plant or
 * Detonate does nothing. Detonate swaps the site's children, deals the blast and pays the stored
 * bonus last. Blast searches the scene for its victims and returns how many it hit.
 */
#include "combat/BombCharge.h"

#include <string>

#include "game/CashReward.h"
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/TranscriptNote.h"

namespace ws {

namespace {
// Levels its own copy of a to b's height, so {3, 9, 4} and {0, 0, 0} are 5 apart.
float FlatDistance(Vec3 a, Vec3 b) {
    a.y = b.y;
    return (a - b).Length();
}

// The site's level, for the transcript: every level's site has the same name.
std::string SiteName(const GameObject& site) {
    const GameObject* level = site.parent();
    return level ? level->name() : site.name();
}

void Play(const AudioClip& clip) {
    if (!clip.empty()) Audio::PlayOneShot(clip, 1.0f, clip.name);
}
}  // namespace

// Looks at direct children only and switches every one with that name; no match changes nothing.
void BombCharge::SetChildShown(GameObject& parent, const char* child, bool shown) {
    for (int i = 0; i < parent.transform().childCount(); ++i) {
        GameObject& c = parent.transform().GetChild(i)->gameObject();
        if (c.name() == child) c.SetActive(shown);
    }
}

// Site and cash are replaced together until planting, then stay fixed, so another zone cannot move
// the charge.
void BombCharge::AtSite(GameObject* plantSite, int cash) {
    if (planted || !plantSite) return;
    site = plantSite;
    bonus = cash;
}

void BombCharge::Plant() {
    GameObject* s = site.get();
    // Also refuses a site that is hidden, itself or through a parent.
    if (planted || !s || !s->activeInHierarchy()) return;
    planted = true;
    SetChildShown(*s, "PlantZone", false);
    SetChildShown(*s, "Charge", true);
    SetChildShown(*s, "DetonateZone", true);
    Play(plantSound);
    Transcript::Note("bomb", "planted " + SiteName(*s));
}

void BombCharge::Detonate() {
    GameObject* s = site.get();
    if (!planted || detonated || !s) return;
    // Set before the blast, so a Detonate call made from a damage handler would return at once.
    detonated = true;
    // The site's own position serves when it has no "Charge" child.
    Vec3 at = s->transform().position();
    for (int i = 0; i < s->transform().childCount(); ++i) {
        GameObject& c = s->transform().GetChild(i)->gameObject();
        if (c.name() == "Charge") at = c.transform().position();
    }
    SetChildShown(*s, "Charge", false);
    SetChildShown(*s, "DetonateZone", false);
    Play(blastSound);
    const int caught = Blast(at);
    Transcript::Note("bomb", "blast " + SiteName(*s) + " caught=" + std::to_string(caught));
    CashReward::Add(bonus);
}

int BombCharge::Blast(Vec3 at) {
    // Everyone caught is listed first: a kill can bring the next enemy in, and the blast is over
    // by then.
    std::vector<SoldierHitBox*> soldiers;
    for (SoldierHealth* h : FindObjectsOfType<SoldierHealth>()) {
        if (!h->alive() || FlatDistance(h->transform().position(), at) > radius) continue;
        // One box per soldier, the first not marked HeadShot, so the damage lands once; a soldier
        // without such a box is neither hit nor counted.
        SoldierHitBox* body = nullptr;
        for (SoldierHitBox* box : h->gameObject().GetComponentsInChildren<SoldierHitBox>())
            if (!box->HeadShot && !body) body = box;
        if (body) soldiers.push_back(body);
    }
    std::vector<EnemyBodyPart*> zombies;
    for (EnemyCharacter* z : FindObjectsOfType<EnemyCharacter>()) {
        if (!z->alive() || FlatDistance(z->transform().position(), at) > radius) continue;
        EnemyBodyPart* part = nullptr;
        // Here the body part is the first one with an empty headShotSound.
        for (EnemyBodyPart* p : z->gameObject().GetComponentsInChildren<EnemyBodyPart>())
            if (p->headShotSound.empty() && !part) part = p;
        if (part) zombies.push_back(part);
    }
    for (SoldierHitBox* box : soldiers) box->Damage(damage);
    for (EnemyBodyPart* part : zombies) {
        Vec3 dir = part->transform().position() - at;
        part->ApplyDamage(damage, dir, at, &gameObject(), false, true);
    }
    // Counts those hit, whether or not the damage killed them.
    return int(soldiers.size() + zombies.size());
}

WS_REGISTER(BombCharge, Component) {
    c.Field("radius", &BombCharge::radius)
        .Field("damage", &BombCharge::damage)
        .Field("plantSound", &BombCharge::plantSound)
        .Field("blastSound", &BombCharge::blastSound)
        .Field("site", &BombCharge::site)
        .Field("bonus", &BombCharge::bonus)
        .Field("planted", &BombCharge::planted)
        .Field("detonated", &BombCharge::detonated)
        .Op("AtSite", &BombCharge::AtSite)
        .Op("Plant", &BombCharge::Plant)
        .Op("Detonate", &BombCharge::Detonate);
}

}  // namespace ws
