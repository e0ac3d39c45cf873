/*
 * Hands the scene's follower list to the leader during Awake, replacing the leader's own; without
 * a captain nothing happens.
 */
#include "combat/SquadMemberSetter.h"

#include "platform/Registry.h"
#include "platform/SquadKit.h"

namespace ws {

void SquadMemberSetter::Awake() {
    if (SquadLeader* c = captain.get()) c->squadMembers = squadMembers;
}

WS_REGISTER(SquadMemberSetter, Component) {
    c.Field("captain", &SquadMemberSetter::captain).Field("squadMembers", &SquadMemberSetter::squadMembers);
}

}  // namespace ws
