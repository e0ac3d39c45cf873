/*
 * Gives each follower in squadMembers this object as its leader at the start, skipping empty
 * entries.
 */
#include "platform/Registry.h"
#include "platform/SquadKit.h"

namespace ws {

void SquadLeader::Start() {
    for (auto& m : squadMembers)
        if (SquadFollower* f = m.get()) f->leader = this;
}

WS_REGISTER(SquadLeader, Component) { c.Field("squadMembers", &SquadLeader::squadMembers); }

}  // namespace ws
