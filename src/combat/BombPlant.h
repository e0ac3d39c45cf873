#pragma once
// A bomb objective zone: a trigger volume tagged "plant" or "detonate". The player walking in
// runs the zone's listeners and shows the matching button of the mission screen; anything
// walking out hides both buttons.
#include "platform/Component.h"
#include "platform/EventList.h"
#include "platform/Object.h"

namespace ws {

class GamePlay;

class BombPlant : public Component {
public:
    EventList Plant;
    EventList Detonate;
    Ref<GamePlay> game;

    void Start() override;
    void OnTriggerEnter(GameObject& other) override;
    void OnTriggerExit(GameObject& other) override;
};

}  // namespace ws
