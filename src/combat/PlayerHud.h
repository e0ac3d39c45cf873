#pragma once
// The mission's heads-up display beyond the timer and the kill count: the gun in hand and its
// rounds, the health bar, the crosshair's hit marker and its spread while firing, and the arc at
// the screen's edge that points at whoever hit the player. It reads the player's kit every frame
// and writes only widgets (no object is shown or hidden, so the transcript does not hear it).
#include <array>
#include <limits>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Widgets.h"

namespace ws {

class PlayerCharacter;
class RectTransform;
class WeaponManager;

class PlayerHud : public Component {
public:
    static constexpr float kMarkerSeconds = 0.22f;  // a body or head hit's marker
    static constexpr float kKillSeconds = 0.45f;    // a kill's marker
    static constexpr float kArcSeconds = 1.2f;      // the damage arc fades over this
    static constexpr float kSpreadSeconds = 0.18f;  // the crosshair opens this long after a shot
    static constexpr float kSpreadPixels = 22;      // how far it opens, reference pixels

    Ref<PlayerCharacter> player;
    Ref<Text> ammoText;     // the rounds in the magazine (the reserve is unlimited)
    Ref<Text> reloadText;   // under the crosshair while the magazine fills, or while it is empty
    Ref<Text> gunNameText;  // the gun in hand
    Ref<Image> healthFill;  // the bar, filled by the share of health left
    Ref<Text> healthText;   // the number (written by the kit); coloured here
    Ref<Image> hitMarker;   // its picture is the kind of the last hit
    Ref<Image> damageArc;   // turned to point at the attacker, at the screen's edge
    Ref<RectTransform> crosshair;
    // Where the arc runs: half the width and height of the ellipse it moves on, reference pixels.
    float arcRadiusX = 560, arcRadiusY = 250;

    void Start() override;
    void Update() override;

    // The colour of the health readout at a share of health left: green, through amber, to red.
    static std::string HealthColour(float share);
    // Degrees clockwise on screen from straight ahead to `target`, seen from `eye` looking
    // along `forward` (height left out): 0 ahead, 90 to the right, 180 behind.
    static float ScreenBearing(Vec3 eye, Vec3 forward, Vec3 target);

private:
    Vec2 crosshairSize_;
    // Found on the readouts' objects at the first look and kept while they last, so a frame does
    // not search their components again: each readout's plate, the health bar's back, the guns.
    std::array<Ref<Image>, 5> plates_;
    Ref<WeaponManager> weapons_;
    // The health readout's colour, made again only when the share of health changes.
    float colourShare_ = std::numeric_limits<float>::quiet_NaN();
    std::string colour_;
};

}  // namespace ws
