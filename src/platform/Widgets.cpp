#include "platform/Widgets.h"

#include <algorithm>

#include "platform/Registry.h"

namespace ws {

void Slider::SetValueWithoutNotify(float v) {
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::SetValue(float v) {
    float before = value;
    SetValueWithoutNotify(v);
    if (value != before) onValueChanged.Invoke(value);
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

WS_REGISTER(Text, Component) { c.Field("text", &Text::text); }

WS_REGISTER(Image, Component) { c.Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount); }

WS_REGISTER(Slider, Component) {
    c.Field("value", &Slider::value)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
}

WS_REGISTER(Button, Component) {
    c.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
}

}  // namespace ws
