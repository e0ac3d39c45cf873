#pragma once
// Gives a squad leader its followers as the scene lists them.
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class SquadLeader;
class SquadFollower;

class SquadMemberSetter : public Component {
public:
    Ref<SquadLeader> captain;
    std::vector<Ref<SquadFollower>> squadMembers;

    void Awake() override;
};

}  // namespace ws
