#pragma once
// Where an interface object sits on screen, as phone games lay out their canvas.
//
// Coordinates are reference pixels of a 1280x720 canvas with (0, 0) at the top left and y
// growing downwards; the canvas is scaled to the window by the geometric mean of the width and
// height ratios, so a wider or taller window keeps every widget on screen.
//
// `anchorMin` / `anchorMax` are fractions of the parent's rectangle. Equal anchors pin the object
// to one point of the parent and `size` is its size; apart, the object stretches with the parent
// and `size` is added to the anchored span (0 fills it exactly). `position` moves the object's
// `pivot` (a fraction of its own rectangle) away from the anchor point. An object without a layout
// fills its parent; the roots' parent is the whole canvas.
#include "platform/Component.h"
#include "platform/Math.h"

namespace ws {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Vec2 Center() const { return {x + w / 2, y + h / 2}; }
    // Whether the two share any area (touching edges do not).
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size;
    // A panel that takes the pointer while it is shown (dialogs, the pause screen): on the
    // desktop the mouse stops steering the view and the cursor comes back.
    bool modal = false;
    // The reference size the object's children are laid out in (0 on an axis: none). Where the
    // object's rectangle is smaller than that at the current scale (a narrow or short window, a
    // large interface scale), its children are laid out at the smaller scale that fits, so a
    // screen that fills the window shrinks to it instead of losing its edges.
    Vec2 fit;

    // This object's rectangle inside `parent`, with reference pixels scaled by `scale`.
    Rect Place(const Rect& parent, float scale) const;
    // The scale this object's children are laid out at, inside its rectangle `placed`.
    float ChildScale(const Rect& placed, float scale) const;

    // How many window pixels one reference pixel takes when the canvas fits the window.
    static float CanvasScale(float screenWidth, float screenHeight);
    // The player's interface scale (the settings), kMinInterfaceScale..kMaxInterfaceScale.
    static constexpr float kMinInterfaceScale = 0.8f, kMaxInterfaceScale = 1.3f;
    static float InterfaceScale();
    static void SetInterfaceScale(float s);  // clamped; anything not a number reads 1
    // What the interface is laid out at: the canvas's fit times the player's scale.
    static float LayoutScale(float screenWidth, float screenHeight) {
        return CanvasScale(screenWidth, screenHeight) * InterfaceScale();
    }
    // The on-screen rectangle of any object, from the layouts of it and its parents.
    static Rect ScreenRect(const GameObject& go, float screenWidth, float screenHeight);
};

}  // namespace ws
