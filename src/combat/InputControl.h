#pragma once
// The player's input record: the touch rig's named buttons and axes turned into one set of
// fields per frame, read by the character kit. Digital direction buttons mix with the analogue
// sticks, both sticks have a radial deadzone, the look stick a squared response, and auto-fire
// shoots whenever the camera's aim rests on an enemy.
#include "platform/CharacterKit.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace ws {

class InputControl : public Component {
public:
    Ref<PlayerCharacter> FPSPlayerComponent;  // the character on the same object
    bool AutoFire = false;

    bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false;
    bool jumpHold = false, jumpPress = false, crouchHold = false, proneHold = false, sprintHold = false;
    bool zoomHold = false, zoomPress = false, leanLeftHold = false, leanRightHold = false;
    bool useHold = false, usePress = false, usePressUp = false;
    bool toggleCameraHold = false, toggleCameraDown = false, grenadeHold = false, deadzonePress = false;
    bool meleePress = false, flashlightPress = false, holsterPress = false, dropPress = false;
    bool bulletTimePress = false;
    bool moveHold = false, movePress = false, throwHold = false;  // no control drives these
    bool helpPress = false, menuPress = false, pausePress = false;
    bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false,
         selectWeap4Press = false, selectWeap5Press = false, selectWeap6Press = false,
         selectWeap7Press = false, selectWeap8Press = false, selectWeap9Press = false,
         selectWeap0Press = false;

    float mouseWheel = 0;
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0, moveYButton = 0;  // -1, 0 or +1
    float deadzone = 0.2f;                   // of full deflection, both sticks
    Vec2 moveInput;
    Vec2 lookInput;
    float moveX = 0, moveY = 0;  // -1..1
    float lookX = 0, lookY = 0;

    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false,
         xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false,
         xboxDpadDownPress = false;
    // A pad direction already reported as pressed: it is pressed again only after the pad rests.
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;

    Ref<GameObject> mainCamTransform;  // the main camera (its transform)
    Ref<GameObject> playerObj;         // the player's body, as the camera names it

    void Start() override;
    void Update() override;

    // The character kit's input hook, run each frame: copies the record on the player's object
    // into the character's input (number keys 1..9 before 0 when several are down).
    static void FeedCharacter(PlayerCharacter& player);

    // Bound to an on-screen control.
    void AutoFireCheck();
    // A squared response that keeps the sign, scaled to the frame rate (value x |value| at 60 fps).
    float AccelerateInput(float value);

private:
    Vec2 RadialDeadzone(Vec2 v) const;
    void AutoFireRay();
};

}  // namespace ws
