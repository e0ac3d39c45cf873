#pragma once
// The charge of a level's bomb objective, shared by the bomb sites of a gameplay scene. A site
// is an object with three children: "PlantZone" (a "plant" BombPlant zone whose Plant listener
// calls AtSite), "DetonateZone" (a "detonate" zone, hidden until the charge is planted, out of
// the blast's reach) and "Charge" (the planted charge, hidden until then). The HUD's plant and
// detonate buttons call Plant and Detonate.
//
// The blast hits every living enemy within `radius` of the charge through the kits' own damage
// handlers (a soldier's body hit box, a zombie's body part, as an explosion), so its kills are
// counted by the spawners like any other; the level still completes only when every enemy is
// down. Going off pays `bonus` cash once.
#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class BombCharge : public Component {
public:
    float radius = 12;
    float damage = 10000;  // per enemy caught
    AudioClip plantSound;
    AudioClip blastSound;
    Ref<GameObject> site;  // the site the player reached last, until the charge is planted
    int bonus = 0;         // the cash that site pays when its charge goes off
    bool planted = false;
    bool detonated = false;

    // The player walked into `plantSite`'s plant zone; its charge pays `cash` when it goes off.
    void AtSite(GameObject* plantSite, int cash);
    // Plants the charge at the site: the plant zone goes, the detonate zone comes.
    void Plant();
    // Sets off a planted charge, once.
    void Detonate();

private:
    static void SetChildShown(GameObject& parent, const char* child, bool shown);
    int Blast(Vec3 at);
};

}  // namespace ws
