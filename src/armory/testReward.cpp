/*
 * Turns the passed string into label text and changes no cash; other values, or a missing label,
 * leave everything as it was.
 */
#include "armory/testReward.h"

#include "platform/Registry.h"

namespace ws {

void testReward::GiveReward(std::string rewardvalue) {
    Text* label = cashs.get();
    if (!label) return;
    if (rewardvalue == "x2")
        label->text = "cash x2";
    else if (rewardvalue == "x4")
        label->text = "cash x4";
}

WS_REGISTER(testReward, Component) {
    c.Field("cashs", &testReward::cashs).Op("GiveReward", &testReward::GiveReward);
}

}  // namespace ws
