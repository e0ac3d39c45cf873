/*
 * Polls the touch rig once per Update into plain fields, which FeedCharacter copies in part into
 * the character's own input. Stick axes pass through a squared response (look only) and a radial
 * deadzone; movement is then mixed with the direction buttons and clamped. Auto-fire runs last and
 * takes over from the fire controls: while it is on, fireHold and firePress come from a ray test
 * along the camera's aim. Start has to find the character first, since Update gives up without it.
 */
#include "combat/InputControl.h"

#include <algorithm>
#include <cmath>

#include "game/GameSettings.h"
#include "platform/Colliders.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"
#include "platform/TouchInput.h"

namespace ws {

namespace {

// One axis of the direction pad: held while deflected, pressed on the first frame only.
void PadAxis(float v, bool& posHold, bool& negHold, bool& posPress, bool& negPress, bool& posState,
             bool& negState) {
    if (v > 0) {
        posHold = true;
        negHold = false;
        // Clearing the opposite state lets a straight flip from one side to the other count as a
        // new press.
        negState = false;
        // posState still describes the previous frame here, so it is read before it is set:
        // readings of 0, 1, 1, 0, 1 give posPress false, true, false, false, true.
        posPress = !posState;
        posState = true;
    } else if (v < 0) {
        negHold = true;
        posHold = false;
        posState = false;
        negPress = !negState;
        negState = true;
    } else {
        posHold = negHold = posPress = negPress = false;
        // Only a reading of exactly 0 rearms the direction that was last pressed.
        posState = negState = false;
    }
}

// Opposite buttons held together cancel out to 0, the same as none held.
float ButtonAxis(bool negative, bool positive) {
    if (positive && !negative) return 1;
    if (negative && !positive) return -1;
    return 0;
}

}  // namespace

// References are looked up once. Without a tagged camera, or a PlayerCamera on it, playerObj stays
// empty and AutoFireRay measures from this component's own object instead.
void InputControl::Start() {
    FPSPlayerComponent = gameObject().GetComponent<PlayerCharacter>();
    GameObject* cam = FindWithTag("MainCamera");
    mainCamTransform = cam;
    PlayerCamera* control = cam ? cam->GetComponent<PlayerCamera>() : nullptr;
    playerObj = control ? control->playerObj.get() : nullptr;
}

// Switching it off needs no reset of fireHold, because the next full Update reads the trigger and
// button again.
void InputControl::AutoFireCheck() { AutoFire = !AutoFire; }

float InputControl::AccelerateInput(float value) {
    // The factors 0.125 and 8 cancel, leaving value x |value| x frame time x 60. A value of 0.5
    // gives 0.25 at 60 fps and 0.5 at 30 fps, so slower frames turn further per frame and the
    // speed over time stays the same.
    return value * 0.125f * (std::fabs(value) * 8.0f) * Time::smoothDeltaTime() * 60.0f;
}

Vec2 InputControl::RadialDeadzone(Vec2 v) const {
    float len = v.Length();
    // The length test also keeps a zero vector from being divided by its length, and a deadzone of
    // 1 or more would make the divisor below zero or negative.
    if (len < deadzone || len <= 0 || deadzone >= 1) return {};
    // Rescales the length so that output starts from 0 at the deadzone's edge instead of jumping,
    // and keeps the direction. With a deadzone of 0.2, {0.6, 0} becomes {0.5, 0}: (0.6 - 0.2) /
    // 0.8 = 0.5. Full deflection still gives 1.
    return v * (((len - deadzone) / (1 - deadzone)) / len);
}

void InputControl::Update() {
    using namespace TouchInput;
    PlayerCharacter* player = FPSPlayerComponent.get();
    if (!player || player->restarting) {
        // Only fireHold is dropped here; the other fields keep what they last held until polling
        // resumes.
        fireHold = false;
        return;
    }

    leftHold = GetButton<"Left">();
    rightHold = GetButton<"Right">();
    forwardHold = GetButton<"Forward">();
    backHold = GetButton<"Back">();
    moveXButton = ButtonAxis(leftHold, rightHold);
    moveYButton = ButtonAxis(backHold, forwardHold);

    moveInput = RadialDeadzone({GetAxis<"Joystick Move X">(), GetAxis<"Joystick Move Y">()});
    // The response is applied per axis before the deadzone, so the deadzone acts on the squared
    // value: at 60 fps a deflection of 0.4 becomes 0.16, which is under the default 0.2 and gives
    // no turn.
    lookInput = RadialDeadzone(
        {AccelerateInput(GetAxis<"Joystick Look X">()), AccelerateInput(GetAxis<"Joystick Look Y">())});

    // Buttons and stick add up, so the clamp is needed: right button plus 0.5 of stick is 1.5, cut
    // to 1, while left button plus the same stick is -0.5.
    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    // Look is a sum of pointer movement and stick and is not clamped, so a fast swipe keeps its
    // full size.
    lookX = GetAxisRaw<"Mouse X">() + lookInput.x;
    lookY = GetAxisRaw<"Mouse Y">() + lookInput.y;
    // Applied after the sum, so pointer and stick are inverted alike.
    if (GameSettings::InvertY()) lookY = -lookY;  // the player's setting: pushing up looks down

    // Either control is enough, and a trigger counts once it is past a tenth of its travel. With
    // auto-fire on, the value is left alone for AutoFireRay, which may need to keep last frame's
    // answer.
    if (!AutoFire) fireHold = GetAxisRaw<"Xbox R Trigger">() > 0.1f || GetButton<"Fire">();
    zoomHold = GetAxisRaw<"Xbox L Trigger">() > 0.1f || GetButton<"Zoom">();

    // The positive side goes first in each argument group: right before left here, up before down
    // in the next call. Swapping a pair would reverse that axis.
    PadAxis(GetAxis<"Xbox Dpad X">(), xboxDpadRightHold, xboxDpadLeftHold, xboxDpadRightPress,
            xboxDpadLeftPress, xbdpRstate, xbdpLstate);
    PadAxis(GetAxis<"Xbox Dpad Y">(), xboxDpadUpHold, xboxDpadDownHold, xboxDpadUpPress, xboxDpadDownPress,
            xbdpUstate, xbdpDstate);

    mouseWheel = GetAxis<"Mouse Scroll Wheel">();
    // Press fields are true only in the frame the button goes down; hold fields stay true as long
    // as it is down.
    zoomPress = GetButtonDown<"Zoom">();
    reloadPress = GetButtonDown<"Reload">();
    if (!AutoFire) {
        firePress = GetButtonDown<"Fire">();
        fireModePress = GetButtonDown<"Fire Mode">();
    }

    jumpHold = GetButton<"Jump">();
    jumpPress = GetButtonDown<"Jump">();
    crouchHold = GetButton<"Crouch">();
    proneHold = GetButton<"Prone">();
    sprintHold = GetButton<"Sprint">();
    leanLeftHold = GetButton<"Lean Left">();
    leanRightHold = GetButton<"Lean Right">();
    useHold = GetButton<"Use">();
    usePress = GetButtonDown<"Use">();
    usePressUp = GetButtonUp<"Use">();
    toggleCameraHold = GetButton<"Toggle Camera">();
    toggleCameraDown = GetButtonDown<"Toggle Camera">();
    grenadeHold = GetButton<"Throw Grenade">();
    meleePress = GetButtonDown<"Melee Attack">();
    flashlightPress = GetButtonDown<"Toggle Flashlight">();
    holsterPress = GetButtonDown<"Holster Weapon">();
    dropPress = GetButtonDown<"Drop Weapon">();
    bulletTimePress = GetButtonDown<"Bullet Time">();
    deadzonePress = GetButtonDown<"Toggle Deadzone Aiming">();
    helpPress = GetButtonDown<"Help">();
    menuPress = GetButtonDown<"Main Menu">();
    pausePress = GetButtonDown<"Pause">();
    selectNextPress = GetButtonDown<"Select Next Weapon">();
    selectPrevPress = GetButtonDown<"Select Previous Weapon">();
    selectGrenPress = GetButtonDown<"Select Next Grenade">();
    selectWeap1Press = GetButtonDown<"Select Weapon 1">();
    selectWeap2Press = GetButtonDown<"Select Weapon 2">();
    selectWeap3Press = GetButtonDown<"Select Weapon 3">();
    selectWeap4Press = GetButtonDown<"Select Weapon 4">();
    selectWeap5Press = GetButtonDown<"Select Weapon 5">();
    selectWeap6Press = GetButtonDown<"Select Weapon 6">();
    selectWeap7Press = GetButtonDown<"Select Weapon 7">();
    selectWeap8Press = GetButtonDown<"Select Weapon 8">();
    selectWeap9Press = GetButtonDown<"Select Weapon 9">();
    selectWeap0Press = GetButtonDown<"Select Weapon 0">();

    // Runs after the buttons are read, so its answer is the one left in the record for this frame.
    if (AutoFire) AutoFireRay();
}

void InputControl::AutoFireRay() {
    GameObject* cam = mainCamTransform.get();
    if (!cam) return;  // no view to aim along
    // Without a body named by the camera, the record's own object is the player.
    GameObject* body = playerObj ? playerObj.get() : &gameObject();
    Transform& ct = cam->transform();
    // Measures to a point 0.8 above the body's origin, along the body's own up axis, so a tilted
    // body tilts the point too.
    Vec3 p = body->transform().position() + body->transform().up() * 0.8f;
    Vec3 forward = ct.forward();
    // Start as far ahead of the camera as the body is from it, clear of the player's own colliders.
    float d = Vec3::Distance(ct.position(), p);
    // A camera 3 units from that point starts the ray 3 units ahead of itself. The 500 of range
    // counts from there, not from the camera.
    auto hit = Physics::Raycast(ct.position() + forward * d, forward, 500.0f);
    if (!hit) return;  // open sky: keep firing (or not) as before
    // Only the first object hit is judged, so a wall in front of an enemy gives false and stops
    // the fire.
    bool enemy = hit->gameObject->CompareTag("Flesh") || hit->gameObject->CompareTag("HitBox");
    // firePress stays true on every frame the aim rests on an enemy, unlike a real button press,
    // which lasts one frame.
    fireHold = firePress = enemy;
}

void InputControl::FeedCharacter(PlayerCharacter& player) {
    // The record is looked up on the player's object at each call; a character without one keeps
    // whatever input it had.
    const InputControl* ic = player.gameObject().GetComponent<InputControl>();
    if (!ic) return;
    CharacterInput& in = player.input;
    // Only the fields copied here reach the character; others, such as crouch and sprint, stay in
    // this record.
    in.moveX = ic->moveX;
    in.moveY = ic->moveY;
    in.lookX = ic->lookX;
    in.lookY = ic->lookY;
    in.fireHold = ic->fireHold;
    in.firePress = ic->firePress;
    in.zoomHold = ic->zoomHold;
    in.reloadPress = ic->reloadPress;
    in.jumpPress = ic->jumpPress;
    in.selectNextPress = ic->selectNextPress;
    in.selectPrevPress = ic->selectPrevPress;
    // The index is the weapon number itself, so slot 0 comes first in the array although it is
    // tried last below.
    const bool slots[10] = {ic->selectWeap0Press, ic->selectWeap1Press, ic->selectWeap2Press,
                            ic->selectWeap3Press, ic->selectWeap4Press, ic->selectWeap5Press,
                            ic->selectWeap6Press, ic->selectWeap7Press, ic->selectWeap8Press,
                            ic->selectWeap9Press};
    // -1 means no number was pressed this frame, and it also keeps the loop going until one is
    // found.
    in.selectWeapon = -1;
    // i runs from 1 to 10 and wraps with % 10, so 0 is looked at last. With 0 and 3 pressed
    // together the result is 3; with 0 alone it is found at i = 10.
    for (int i = 1; i <= 10 && in.selectWeapon < 0; ++i)
        if (slots[i % 10]) in.selectWeapon = i % 10;
}

WS_REGISTER(InputControl, Component) {
    c.Field("FPSPlayerComponent", &InputControl::FPSPlayerComponent)
        .Field("AutoFire", &InputControl::AutoFire)
        .Field("fireHold", &InputControl::fireHold)
        .Field("firePress", &InputControl::firePress)
        .Field("reloadPress", &InputControl::reloadPress)
        .Field("fireModePress", &InputControl::fireModePress)
        .Field("jumpHold", &InputControl::jumpHold)
        .Field("jumpPress", &InputControl::jumpPress)
        .Field("crouchHold", &InputControl::crouchHold)
        .Field("proneHold", &InputControl::proneHold)
        .Field("sprintHold", &InputControl::sprintHold)
        .Field("zoomHold", &InputControl::zoomHold)
        .Field("zoomPress", &InputControl::zoomPress)
        .Field("leanLeftHold", &InputControl::leanLeftHold)
        .Field("leanRightHold", &InputControl::leanRightHold)
        .Field("useHold", &InputControl::useHold)
        .Field("usePress", &InputControl::usePress)
        .Field("usePressUp", &InputControl::usePressUp)
        .Field("toggleCameraHold", &InputControl::toggleCameraHold)
        .Field("toggleCameraDown", &InputControl::toggleCameraDown)
        .Field("grenadeHold", &InputControl::grenadeHold)
        .Field("deadzonePress", &InputControl::deadzonePress)
        .Field("meleePress", &InputControl::meleePress)
        .Field("flashlightPress", &InputControl::flashlightPress)
        .Field("holsterPress", &InputControl::holsterPress)
        .Field("dropPress", &InputControl::dropPress)
        .Field("bulletTimePress", &InputControl::bulletTimePress)
        .Field("moveHold", &InputControl::moveHold)
        .Field("movePress", &InputControl::movePress)
        .Field("throwHold", &InputControl::throwHold)
        .Field("helpPress", &InputControl::helpPress)
        .Field("menuPress", &InputControl::menuPress)
        .Field("pausePress", &InputControl::pausePress)
        .Field("selectNextPress", &InputControl::selectNextPress)
        .Field("selectPrevPress", &InputControl::selectPrevPress)
        .Field("selectGrenPress", &InputControl::selectGrenPress)
        .Field("selectWeap1Press", &InputControl::selectWeap1Press)
        .Field("selectWeap2Press", &InputControl::selectWeap2Press)
        .Field("selectWeap3Press", &InputControl::selectWeap3Press)
        .Field("selectWeap4Press", &InputControl::selectWeap4Press)
        .Field("selectWeap5Press", &InputControl::selectWeap5Press)
        .Field("selectWeap6Press", &InputControl::selectWeap6Press)
        .Field("selectWeap7Press", &InputControl::selectWeap7Press)
        .Field("selectWeap8Press", &InputControl::selectWeap8Press)
        .Field("selectWeap9Press", &InputControl::selectWeap9Press)
        .Field("selectWeap0Press", &InputControl::selectWeap0Press)
        .Field("mouseWheel", &InputControl::mouseWheel)
        .Field("leftHold", &InputControl::leftHold)
        .Field("rightHold", &InputControl::rightHold)
        .Field("forwardHold", &InputControl::forwardHold)
        .Field("backHold", &InputControl::backHold)
        .Field("moveXButton", &InputControl::moveXButton)
        .Field("moveYButton", &InputControl::moveYButton)
        .Field("deadzone", &InputControl::deadzone)
        .Field("moveInput", &InputControl::moveInput)
        .Field("lookInput", &InputControl::lookInput)
        .Field("moveX", &InputControl::moveX)
        .Field("moveY", &InputControl::moveY)
        .Field("lookX", &InputControl::lookX)
        .Field("lookY", &InputControl::lookY)
        .Field("xboxDpadLeftHold", &InputControl::xboxDpadLeftHold)
        .Field("xboxDpadRightHold", &InputControl::xboxDpadRightHold)
        .Field("xboxDpadUpHold", &InputControl::xboxDpadUpHold)
        .Field("xboxDpadDownHold", &InputControl::xboxDpadDownHold)
        .Field("xboxDpadLeftPress", &InputControl::xboxDpadLeftPress)
        .Field("xboxDpadRightPress", &InputControl::xboxDpadRightPress)
        .Field("xboxDpadUpPress", &InputControl::xboxDpadUpPress)
        .Field("xboxDpadDownPress", &InputControl::xboxDpadDownPress)
        .Field("xbdpLstate", &InputControl::xbdpLstate)
        .Field("xbdpRstate", &InputControl::xbdpRstate)
        .Field("xbdpUstate", &InputControl::xbdpUstate)
        .Field("xbdpDstate", &InputControl::xbdpDstate)
        .Field("mainCamTransform", &InputControl::mainCamTransform)
        .Field("playerObj", &InputControl::playerObj)
        .Op("AutoFireCheck", &InputControl::AutoFireCheck)
        .Op("AccelerateInput", &InputControl::AccelerateInput);
}

}  // namespace ws
