/*
 * Gives widgets their behaviour and describes their fields to the registry. Slider input is
 * clamped before it is stored, and the event fires only if the stored value moved; a button press
 * passes its gates before firing. The checks registered for Text and Image return the first bad
 * field with the wording of what is allowed, or an empty problem when all is well. The Text check
 * shares AlignmentOf, so the accepted names are defined once.
 */
#include "platform/Widgets.h"

#include <algorithm>

#include "platform/Color.h"
#include "platform/Registry.h"

namespace ws {

// The ends are sorted first because std::clamp needs low <= high; a slider from 10 down to 0 still
// clamps 12 to 10.
void Slider::SetValueWithoutNotify(float v) {
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

// Compares after clamping: at value 1 with a maximum of 1, setting 5 stores 1 again and fires
// nothing.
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

// The length test rules out anything between the two words: "UpperLeft" must be exactly 5 + 4
// characters. Case matters, and column and row are left untouched on false.
bool Text::AlignmentOf(std::string_view name, int& column, int& row) {
    static constexpr std::string_view rows[] = {"Upper", "Middle", "Lower"};
    static constexpr std::string_view columns[] = {"Left", "Center", "Right"};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            if (name.size() == rows[r].size() + columns[k].size() && name.starts_with(rows[r]) &&
                name.ends_with(columns[k])) {
                row = r;
                column = k;
                return true;
            }
    return false;
}

WS_REGISTER(Text, Component) {
    c.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("color", &Text::color)
        .Field("bold", &Text::bold)
        .Check([](const Text& t) -> FieldProblem {
            int col, row;
            // Written as a negation so that NaN is refused too.
            if (!(t.fontSize > 0)) return {"fontSize", "a size above 0"};
            if (!Text::AlignmentOf(t.alignment, col, row))
                return {"alignment",
                        "one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, "
                        "MiddleRight, LowerLeft, LowerCenter, LowerRight"};
            if (!Color::Parse(t.color)) return {"color", "a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
            return {};
        });
}

WS_REGISTER(ModelStand, Component) {}

WS_REGISTER(Image, Component) {
    c.Field("sprite", &Image::sprite)
        .Field("fillAmount", &Image::fillAmount)
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Check([](const Image& i) -> FieldProblem {
            if (!(i.fillAmount >= 0 && i.fillAmount <= 1))
                return {"fillAmount", "a fraction between 0 and 1"};
            // Unlike Text, an empty colour passes here.
            if (!i.color.empty() && !Color::Parse(i.color))
                return {"color", "a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
            return {};
        });
}

WS_REGISTER(Slider, Component) {
    c.Field("value", &Slider::value)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
}

WS_REGISTER(Button, Component) {
    c.Field("interactable", &Button::interactable)
        .Field("navigable", &Button::navigable)
        .Field("onClick", &Button::onClick);
}

}  // namespace ws
