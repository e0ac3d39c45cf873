#pragma once
// Where the window system's input goes, in order: the developer overlay; then the ads on screen
// (what they take, the game never sees); then the interface's pointer (buttons, sliders) and the
// phone's on-screen controls (each finger holds what it landed on); then the player's controls
// (keys, mouse look, pads) through DesktopInput. The drawing passes see pointer events
// (desktop/PointerEvent.h), never the window system's own.
#include <SDL.h>

#include <functional>
#include <memory>

#include "desktop/InterfacePass.h"
#include "desktop/MenuFocus.h"
#include "desktop/PointerEvent.h"
#include "desktop/TouchPad.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

class AdSurfacePass;
class DesktopInput;
class DevOverlay;
class SdlWindow;

// Runs game code from an input event: a scene load it asks for waits until it returns.
void RunGameCode(engine::Runtime& rt, const std::function<void()>& f);

class InputRouter {
public:
    struct Parts {
        engine::Runtime& rt;
        SdlWindow& window;
        InterfacePass& interface;
        AdSurfacePass& ads;
        DevOverlay& overlay;
        // What the window does when it loses the focus with a mission on screen (presses its
        // pause button).
        std::function<void()> pauseMission;
        std::function<bool()> inMission;
    };
    // `touch`: the mouse is one finger on the phone's controls from the start.
    InputRouter(Parts parts, bool touch);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    void Handle(const SDL_Event& e);
    // The window was asked to close.
    bool quit() const { return quit_; }
    // The phone's on-screen controls are in use (turned on by the first touch).
    bool touch() const { return touch_; }
    // The controls the player uses now (Input::CurrentScheme), from one event.
    void NoteScheme(const SDL_Event& e);
    const InterfacePass::Pointer& pointer() const { return pointer_; }
    // The control the keyboard or a controller presses next, while its ring is shown.
    ObjectId focused() const { return focus_.focused(); }
    // Whether the mouse steers the view; a change lets go of every held key, button and drag.
    void SetMouseLook(bool on);
    // Every finger lifted.
    void LiftFingers();

private:
    void Pointer(const PointerEvent& e);
    void Finger(const PointerEvent& e);
    void DragSlider(Vec2 p);
    // The menus' keys and a controller's buttons: focus moves and presses. True when taken.
    bool Navigate(const SDL_Event& e);
    void Step(MenuFocus::Step step);
    void PressFocused();

    Parts p_;
    bool touch_;
    std::shared_ptr<DesktopInput> input_;
    TouchPad pad_;
    long pointerFinger_ = -2;  // the finger that plays the mouse pointer on the interface
    InterfacePass::Pointer pointer_;
    Ref<Slider> dragging_;
    MenuFocus focus_;
    Vec2 focusMouse_;              // where the mouse was when the ring came up
    int stickX_ = 0, stickY_ = 0;  // the left stick's last direction on the menus (-1, 0, 1)
    Rect dragTrack_;
    bool quit_ = false;
};

}  // namespace ws::desktop
