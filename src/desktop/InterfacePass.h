#pragma once
// Draws the interface the runtime holds and finds what the pointer is over.
//
// Interface objects hang under a root that carries a RectTransform (a canvas); each is placed by
// its layout (platform/RectTransform.h) and drawn after its parent, so children sit on top.
// Hidden objects and everything below them are not drawn. Widgets elsewhere in the world (the
// zombies' health bars, the hit markers) are drawn where their object is on screen.
//
// Hit testing uses what the last frame drew: the topmost button or slider under the pointer,
// where a picture drawn above it (a dialog's panel) blocks the pointer as it blocks the eye.
#include <functional>
#include <optional>
#include <vector>

#include "desktop/CameraView.h"
#include "desktop/FontAtlas.h"
#include "desktop/GlRenderer.h"
#include "desktop/SpriteLooks.h"
#include "platform/TouchButton.h"
#include "platform/TouchStick.h"
#include "platform/Widgets.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

class InterfacePass {
public:
    InterfacePass(GlRenderer& r, FontAtlas& font, SpriteLooks& looks) : r_(r), font_(font), looks_(looks) {}

    struct Pointer {
        Vec2 at{-1, -1};
        Ref<Button> pressed;  // the button held down by the pointer
        ObjectId focus;       // the control the keyboard or a controller presses next (MenuFocus)
    };
    void Draw(engine::Runtime& rt, float width, float height, const std::optional<CameraView>& camera,
              const Pointer& pointer);

    // What the pointer hits, from the last drawn frame.
    struct Hit {
        Button* button = nullptr;
        Slider* slider = nullptr;
        TouchButton* touchButton = nullptr;
        TouchStick* stick = nullptr;
        Rect rect;  // the slider's track, the stick's area
    };
    // Draws the interface's models into a stand's rectangle, at the stand's place in the order;
    // true when it drew one.
    void OnModelStand(std::function<bool(const Rect&)> draw) { stand_ = std::move(draw); }
    // The phone's on-screen controls are drawn and hit only while this is on.
    void ShowTouchControls(bool on) { touch_ = on; }
    Hit At(Vec2 p) const;
    // The controls of the last drawn frame the pointer can reach (buttons, sliders, the phone's
    // controls whose middle, of the part the window shows, is not under a panel above them), with
    // their rectangles.
    struct Control {
        const Component* widget = nullptr;
        Rect rect;
        size_t order = 0;  // when it was drawn
    };
    std::vector<Control> Reachable() const;
    // The rectangles of the last frame's model stands that showed a model over a reachable control
    // drawn before them (a model over a button), each with that control.
    std::vector<std::pair<Rect, Control>> ModelsOverControls() const;
    // What the last frame cut at the window's edge: reachable controls and the letters of the
    // interface's texts that do not lie wholly inside it, each with its rectangle.
    std::vector<std::pair<const GameObject*, Rect>> CutByTheEdge() const;
    // The pairs of the last frame's interface texts whose letters lie over each other (a panel's
    // title over the HUD's timer).
    std::vector<std::pair<const GameObject*, const GameObject*>> LettersOverlapping() const;
    // Whether the last frame showed a modal panel, or a crosshair.
    bool modalShown() const { return modal_; }
    bool crosshairShown() const { return crosshair_; }

private:
    struct Target {
        Ref<Component> widget;  // a Button or a Slider; null for a picture that only blocks
        Rect rect;
    };
    void DrawTree(GameObject& go, const Rect& parent, float scale, const Pointer& pointer, Button* within);
    void DrawImage(const Image& img, const GameObject& go, const Rect& r, float scale, const Button* button,
                   const Pointer& pointer);
    void DrawSlider(const Slider& s, const Rect& r, float scale);
    void DrawBar(const Slider& s, const Rect& r);
    Rect DrawText(const Text& t, const Rect& r, float scale);  // the rectangle of its letters
    // A caption the front-end writes (a button's word from its picture, a touch button's label)
    // made smaller, down to 70 %, to fit `width` pixels on one line: two lines would fill the
    // control to its edges.
    void FitOnOneLine(Text& caption, float width, float scale);
    void DrawTouchControl(const GameObject& go, const Rect& r, float scale);
    void DrawWorldWidgets(engine::Runtime& rt, const CameraView& cam, float scale);
    void DrawFocus(const Rect& r, float scale);

    GlRenderer& r_;
    FontAtlas& font_;
    SpriteLooks& looks_;
    std::vector<Target> targets_;
    bool modal_ = false, crosshair_ = false, touch_ = false;
    std::function<bool(const Rect&)> stand_;
    struct Stand {
        Rect rect;
        size_t below = 0;  // the targets drawn before it
    };
    std::vector<Stand> stands_;  // the stands of the last frame that showed a model
    std::vector<std::pair<Ref<GameObject>, Rect>> letters_;  // the interface's texts of the last frame
    // The opaque pictures of the last frame, each with how many texts were drawn before it.
    std::vector<std::pair<Rect, size_t>> covers_;
    const GameObject* topPanel_ = nullptr;  // the last panel over the whole window, this frame
    Rect screen_;
};

}  // namespace ws::desktop
