#pragma once
// Keeps its object turned toward the player about the vertical axis only, so it stays upright.
#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class TargetLook : public Component {
public:
    Ref<GameObject> Player;  // the object tagged "Player", found at start

    void Start() override;
    void Update() override;
};

}  // namespace ws
