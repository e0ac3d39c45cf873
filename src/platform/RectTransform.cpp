/*
 * Computes where an interface object lies on the screen by working down from the root of its
 * parent chain. Each rectangle is placed inside its parent's at the scale handed down, and may
 * then reduce the scale its own children get. Nothing is cached, so every query walks the whole
 * chain again. The registration at the end exposes the fields by name and checks the anchor,
 * pivot, size and fit values that this arithmetic depends on.
 */
#include "platform/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Registry.h"

namespace ws {

Rect RectTransform::Place(const Rect& parent, float scale) const {
    Vec2 lo{parent.x + anchorMin.x * parent.w, parent.y + anchorMin.y * parent.h};
    Vec2 hi{parent.x + anchorMax.x * parent.w, parent.y + anchorMax.y * parent.h};
    // The size adds to the span between the anchors, so a negative one insets a stretched object:
    // a full span of 800 with size -20 at scale 2 is 760 wide.
    float w = (hi.x - lo.x) + size.x * scale;
    float h = (hi.y - lo.y) + size.y * scale;
    Vec2 anchorPoint{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    Vec2 pivotAt = anchorPoint + position * scale;
    // Steps back from the pivot to the corner. Pinned to the middle of an 800 wide parent, with
    // pivot 0.5, position 10, size 100 and scale 2, x is 420 - 100 = 320.
    return {pivotAt.x - w * pivot.x, pivotAt.y - h * pivot.y, w, h};
}

float RectTransform::ChildScale(const Rect& placed, float scale) const {
    // Can only shrink the scale: a fit of 400 in a width of 300 lowers 1 to 0.75. A fit of 0
    // leaves that axis out.
    if (fit.x > 0) scale = std::min(scale, placed.w / fit.x);
    if (fit.y > 0) scale = std::min(scale, placed.h / fit.y);
    return scale;
}

namespace {
float interfaceScale = 1.0f;

// An object's rectangle and the scale its children are laid out at.
std::pair<Rect, float> Layout(const GameObject& go, float screenWidth, float screenHeight) {
    auto [parent, scale] = go.parent() ? Layout(*go.parent(), screenWidth, screenHeight)
                                       : std::pair{Rect{0, 0, screenWidth, screenHeight},
                                                   RectTransform::LayoutScale(screenWidth, screenHeight)};
    const RectTransform* rt = go.GetComponent<RectTransform>();
    // An object without a rectangle is transparent to layout: its children are placed as if
    // directly in its parent.
    if (!rt) return {parent, scale};
    const Rect placed = rt->Place(parent, scale);
    return {placed, rt->ChildScale(placed, scale)};
}
}  // namespace

float RectTransform::InterfaceScale() { return interfaceScale; }

void RectTransform::SetInterfaceScale(float s) {
    // Finiteness is tested first because clamp would let NaN through.
    interfaceScale = std::isfinite(s) ? std::clamp(s, kMinInterfaceScale, kMaxInterfaceScale) : 1.0f;
}

float RectTransform::CanvasScale(float screenWidth, float screenHeight) {
    // The geometric mean of both ratios, so doubling the width alone scales by about 1.41.
    return std::sqrt((screenWidth / kReferenceWidth) * (screenHeight / kReferenceHeight));
}

Rect RectTransform::ScreenRect(const GameObject& go, float screenWidth, float screenHeight) {
    return Layout(go, screenWidth, screenHeight).first;
}

namespace {
// NaN fails these comparisons and so counts as outside.
bool InUnit(Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; }
}  // namespace

WS_REGISTER(RectTransform, Component) {
    c.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("position", &RectTransform::position)
        .Field("size", &RectTransform::size)
        .Field("modal", &RectTransform::modal)
        .Field("fit", &RectTransform::fit)
        .Check([](const RectTransform& r) -> FieldProblem {
            if (!InUnit(r.anchorMin)) return {"anchorMin", "fractions of the parent between 0 and 1"};
            if (!InUnit(r.anchorMax)) return {"anchorMax", "fractions of the parent between 0 and 1"};
            if (r.anchorMax.x < r.anchorMin.x || r.anchorMax.y < r.anchorMin.y)
                return {"anchorMax", "anchors at or beyond anchorMin on both axes"};
            if (!InUnit(r.pivot)) return {"pivot", "a fraction of the object between 0 and 1"};
            // Judged per axis, since an object may be pinned on one and stretched on the other,
            // where a negative size is allowed.
            bool pinnedX = r.anchorMin.x == r.anchorMax.x, pinnedY = r.anchorMin.y == r.anchorMax.y;
            if ((pinnedX && r.size.x < 0) || (pinnedY && r.size.y < 0))
                return {"size", "a size of 0 or more where the anchors pin the object to a point"};
            // Negating the whole test also rejects NaN, which a plain "less than 0" would accept.
            if (!(r.fit.x >= 0 && r.fit.y >= 0)) return {"fit", "reference pixels of 0 or more"};
            return {};
        });
}

}  // namespace ws
