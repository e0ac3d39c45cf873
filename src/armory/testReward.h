#pragma once
// A label that shows the cash multiplier its button passes ("x2" or "x4").
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace ws {

class testReward : public Component {
public:
    Ref<Text> cashs;

    void GiveReward(std::string rewardvalue);
};

}  // namespace ws
