#pragma once
// The look component starts at the sensitivity the player chose ("Sensitivity", 0 when never
// set) and hides the touch rig's pointer cursor.
namespace ws {

class LookControl;

class LookSensitivityHook {
public:
    static void Starting(LookControl& look);  // before the kit's own start steps
    static void Started(LookControl& look);   // after them
};

}  // namespace ws
