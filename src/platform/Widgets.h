#pragma once
// User-interface widgets as data. The headless runtime keeps their state; the desktop front-end
// draws them and turns clicks into Button::Click / Slider::SetValue.
#include <string>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/EventList.h"

namespace ws {

class Text : public Component {
public:
    std::string text;
    // Look: size in reference pixels of the canvas, the corner or edge the lines keep to
    // ("UpperLeft" ... "MiddleCenter" ... "LowerRight"), "#RRGGBB[AA]". Long lines wrap at the
    // object's width.
    float fontSize = 28;
    std::string alignment = "MiddleCenter";
    std::string color = "#FFFFFF";
    bool bold = false;

    // Columns and rows of an alignment name: 0 left/upper, 1 centre/middle, 2 right/lower;
    // false for a name that is not one of the nine.
    static bool AlignmentOf(std::string_view name, int& column, int& row);
};

class Image : public Component {
public:
    Sprite sprite;
    float fillAmount = 1.0f;  // 0..1, for radial or bar fills
    // The tint, "#RRGGBB[AA]"; empty: the interface's own colour for the kind of widget.
    std::string color;
    // Whether the picture keeps the pointer off what lies under it (a HUD decoration does not).
    bool raycastTarget = true;
};

class Slider : public Component {
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    EventList onValueChanged;
    // Clamps to the range; fires onValueChanged when the value changes.
    void SetValue(float v);
    // Sets the value without firing (scene set-up, code that mirrors a stored value).
    void SetValueWithoutNotify(float v);
};

// Where the interface shows its own 3D models (the armory's gun on its stand): inside this object's
// rectangle and in the interface's drawing order, so the panels and dialogs drawn after it cover
// them and the layout keeps them off every button.
class ModelStand : public Component {};

class Button : public Component {
public:
    bool interactable = true;
    // Whether the keyboard's and a controller's focus stops on it. A tap area that is not a
    // control of its own (the objective's text, tapped to show it whole) is for the pointer only.
    bool navigable = true;
    EventList onClick;
    // A press: fires onClick when the button is live, enabled and interactable.
    bool Click();
};

}  // namespace ws
