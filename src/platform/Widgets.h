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
};

class Image : public Component {
public:
    Sprite sprite;
    float fillAmount = 1.0f;  // 0..1, for radial or bar fills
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

class Button : public Component {
public:
    bool interactable = true;
    EventList onClick;
    // A press: fires onClick when the button is live, enabled and interactable.
    bool Click();
};

}  // namespace ws
