#include <cmath>

#include "platform/Registry.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"

namespace ws {

void SquadFollower::Update() {
    // A follower fights on its own once it sees the player; until then it keeps near its leader.
    if (auto* ai = gameObject().GetComponent<SoldierAI>(); ai && ai->engaging) return;
    SquadLeader* lead = leader.get();
    if (!lead) return;
    bool member = false;
    for (auto& m : lead->squadMembers) member |= m.get() == this;
    if (!member || !lead->gameObject().activeInHierarchy()) return;
    Transform& t = transform();
    Vec3 d = lead->transform().position() - t.position();
    d.y = 0;
    float dist = d.Length();
    if (dist <= followDistance) return;
    float step = std::fmin(moveSpeed * Time::deltaTime(), dist - followDistance);
    t.SetPosition(t.position() + d * (step / dist));
}

WS_REGISTER(SquadFollower, Component) {
    c.Field("leader", &SquadFollower::leader)
        .Field("followDistance", &SquadFollower::followDistance)
        .Field("moveSpeed", &SquadFollower::moveSpeed);
}

}  // namespace ws
