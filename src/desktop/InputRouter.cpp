#include "desktop/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "desktop/AdSurfacePass.h"
#include "desktop/DesktopInput.h"
#include "desktop/DevOverlay.h"
#include "desktop/SdlWindow.h"
#include "engine/Runtime.h"
#include "kits/OnScreenControls.h"
#include "kits/TouchControls.h"
#include "platform/KeyBindings.h"

namespace ws::desktop {

void RunGameCode(engine::Runtime& rt, const std::function<void()>& f) {
    rt.HoldLoads(true);
    f();
    rt.HoldLoads(false);
}

InputRouter::InputRouter(Parts parts, bool touch)
    : p_(std::move(parts)),
      touch_(touch),
      input_(std::make_shared<DesktopInput>()),
      pad_(kits::TouchControls::Current().screen()) {
    p_.interface.ShowTouchControls(touch_);
    p_.rt.inputScheme = touch_ ? Input::Scheme::Touch : Input::Scheme::KeyboardMouse;
    // Fingers are fingers: no mouse clicks made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The player's bindings, read from the store at each key: a change applies at once.
    input_->boundAction = [](int scancode) -> const char* {
        const ws::KeyBindings::Action* a = ws::KeyBindings::ActionOf(scancode);
        return a ? a->button.c_str() : nullptr;
    };
    // Keys named as the player's layout prints them.
    ws::KeyBindings::SetKeyNamer(&DesktopInput::PrintedName);
    kits::TouchControls::Current().AddSource(input_);
}

InputRouter::~InputRouter() {
    ws::KeyBindings::SetKeyNamer({});
    ws::KeyBindings::SetCapture({});
    kits::TouchControls::Current().RemoveSource(input_.get());
}

void InputRouter::SetMouseLook(bool on) {
    if (on != p_.window.relativeMouse()) {
        input_->ReleaseAll();
        pointer_.pressed = nullptr;
        dragging_ = nullptr;
    }
    p_.window.SetRelativeMouse(on);
}

void InputRouter::LiftFingers() {
    pad_.LiftAll();
    pointerFinger_ = -2;
}

void InputRouter::Finger(const PointerEvent& e) {
    switch (e.phase) {
        case PointerEvent::Phase::Down: {
            InterfacePass::Hit hit = p_.interface.At(e.at);
            if (hit.touchButton) {
                pad_.PressButton(e.id, hit.touchButton->button);
            } else if (hit.stick) {
                pad_.GrabStick(e.id, hit.stick->axisX, hit.stick->axisY, hit.rect, e.at);
            } else if (pointerFinger_ == -2) {
                // The first finger on the interface taps its buttons and drags its sliders.
                pointerFinger_ = e.id;
                Pointer(e);
            }
            break;
        }
        case PointerEvent::Phase::Move:
            if (pad_.Holds(e.id))
                pad_.Move(e.id, e.at);
            else if (e.id == pointerFinger_)
                Pointer(e);
            break;
        case PointerEvent::Phase::Up:
            if (pad_.Holds(e.id)) {
                pad_.Lift(e.id);
            } else if (e.id == pointerFinger_) {
                pointerFinger_ = -2;
                Pointer(e);
            }
            break;
    }
}

void InputRouter::Pointer(const PointerEvent& e) {
    pointer_.at = e.at;
    switch (e.phase) {
        case PointerEvent::Phase::Down: {
            InterfacePass::Hit hit = p_.interface.At(e.at);
            if (hit.button) pointer_.pressed = hit.button;
            if (hit.slider) {
                dragging_ = hit.slider;
                dragTrack_ = hit.rect;
                DragSlider(e.at);
            }
            break;
        }
        case PointerEvent::Phase::Move:
            if (dragging_) DragSlider(e.at);
            break;
        case PointerEvent::Phase::Up: {
            Button* pressed = pointer_.pressed.get();
            pointer_.pressed = nullptr;
            dragging_ = nullptr;
            // A click is a press and a release on the same button, as on a phone.
            if (pressed && p_.interface.At(e.at).button == pressed)
                RunGameCode(p_.rt, [pressed] { pressed->Click(); });
            break;
        }
    }
}

void InputRouter::DragSlider(Vec2 p) {
    Slider* s = dragging_.get();
    if (!s || dragTrack_.w <= 0) return;
    float f = std::clamp((p.x - dragTrack_.x) / dragTrack_.w, 0.0f, 1.0f);
    RunGameCode(p_.rt, [s, f] { s->SetValue(s->minValue + f * (s->maxValue - s->minValue)); });
}

void InputRouter::NoteScheme(const SDL_Event& e) {
    // The texts that name controls follow what the player last played with; a stick resting near
    // its centre says nothing.
    Input::Scheme& s = p_.rt.inputScheme;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            if (!touch_) s = Input::Scheme::KeyboardMouse;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            s = Input::Scheme::Controller;
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (std::abs(int(e.caxis.value)) > 16000) s = Input::Scheme::Controller;
            break;
        case SDL_FINGERDOWN:
            s = Input::Scheme::Touch;
            break;
        default:
            break;
    }
}

void InputRouter::Step(MenuFocus::Step step) {
    const std::vector<InterfacePass::Control> controls = p_.interface.Reachable();
    // Left and right move a focused slider's value before they move the focus.
    if (step == MenuFocus::Step::Left || step == MenuFocus::Step::Right)
        if (const InterfacePass::Control* c = focus_.focused() ? focus_.Find(controls) : nullptr)
            if (Slider* s = p_.interface.At(c->rect.Center()).slider) {
                const float delta =
                    (s->maxValue - s->minValue) / 10 * (step == MenuFocus::Step::Left ? -1 : 1);
                RunGameCode(p_.rt, [s, delta] {
                    s->SetValue(std::clamp(s->value + delta, s->minValue, s->maxValue));
                });
                return;
            }
    if (!focus_.focused()) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        focusMouse_ = {float(x), float(y)};
    }
    focus_.Move(controls, step);
    pointer_.focus = focus_.focused();
}

void InputRouter::PressFocused() {
    const std::vector<InterfacePass::Control> controls = p_.interface.Reachable();
    const InterfacePass::Control* c = focus_.focused() ? focus_.Find(controls) : nullptr;
    if (!c) {
        Step(MenuFocus::Step::Down);  // the first press shows where the focus is
        return;
    }
    if (Button* b = p_.interface.At(c->rect.Center()).button) RunGameCode(p_.rt, [b] { b->Click(); });
}

bool InputRouter::Navigate(const SDL_Event& e) {
    using S = MenuFocus::Step;
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            // The player reaching for the mouse hides the ring; the window system's own motion
            // events (the window appearing under the pointer) do not.
            const Vec2 at{float(e.motion.x), float(e.motion.y)};
            if (focus_.focused() && (std::fabs(at.x - focusMouse_.x) + std::fabs(at.y - focusMouse_.y) > 8)) {
                focus_.Hide();
                pointer_.focus = {};
            }
            return false;
        }
        case SDL_KEYDOWN:
            // A screen waiting for a key (rebinding) gets every key but Esc first.
            if (e.key.keysym.sym != SDLK_ESCAPE && ws::KeyBindings::Offer(int(e.key.keysym.scancode)))
                return true;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_UP:
                    Step(S::Up);
                    return true;
                case SDL_SCANCODE_DOWN:
                    Step(S::Down);
                    return true;
                case SDL_SCANCODE_LEFT:
                    Step(S::Left);
                    return true;
                case SDL_SCANCODE_RIGHT:
                    Step(S::Right);
                    return true;
                case SDL_SCANCODE_TAB:
                    Step(e.key.keysym.mod & KMOD_SHIFT ? S::Previous : S::Next);
                    return true;
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER:
                case SDL_SCANCODE_SPACE:
                    if (!e.key.repeat) PressFocused();
                    return true;
                default:
                    return false;
            }
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    Step(S::Up);
                    return true;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    Step(S::Down);
                    return true;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    Step(S::Left);
                    return true;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    Step(S::Right);
                    return true;
                case SDL_CONTROLLER_BUTTON_A:
                    PressFocused();
                    return true;
                case SDL_CONTROLLER_BUTTON_B:
                    p_.rt.PressKey(Input::Key::Escape);
                    return true;
                default:
                    return false;
            }
        case SDL_CONTROLLERAXISMOTION: {
            // The stick steps once each time it is pushed past half way, as the d-pad does.
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return false;
            const int dir = e.caxis.value > 16384 ? 1 : e.caxis.value < -16384 ? -1 : 0;
            int& last = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? stickX_ : stickY_;
            if (dir != 0 && dir != last) {
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    Step(dir < 0 ? S::Left : S::Right);
                else
                    Step(dir < 0 ? S::Up : S::Down);
            }
            last = dir;
            return true;
        }
        default:
            return false;
    }
}

void InputRouter::Handle(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
        p_.overlay.Toggle();
        return;
    }
    if (p_.overlay.Handle(e)) return;
    NoteScheme(e);
    const bool play = p_.window.relativeMouse();
    const float ratio = p_.window.PixelRatio();
    using Phase = PointerEvent::Phase;

    // The pointer as the passes see it: the mouse's left button (id 0) or a finger (odd ids, apart
    // from the mouse's), in frame pixels.
    std::optional<PointerEvent> pointer;
    bool finger = false;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                pointer = PointerEvent{e.type == SDL_MOUSEBUTTONDOWN ? Phase::Down : Phase::Up,
                                       0,
                                       {float(e.button.x) * ratio, float(e.button.y) * ratio}};
            break;
        case SDL_MOUSEMOTION:
            pointer = PointerEvent{Phase::Move, 0, {float(e.motion.x) * ratio, float(e.motion.y) * ratio}};
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            p_.window.DrawableSize(w, h);
            Phase phase = e.type == SDL_FINGERDOWN ? Phase::Down
                          : e.type == SDL_FINGERUP ? Phase::Up
                                                   : Phase::Move;
            pointer = PointerEvent{
                phase, long(e.tfinger.fingerId) * 2 + 1, {e.tfinger.x * float(w), e.tfinger.y * float(h)}};
            finger = true;
            break;
        }
        default:
            break;
    }

    // The ads on screen sit above the game. In play the mouse steers the view, so its buttons fire
    // and aim and never tap a banner; a full-screen ad takes everything.
    const bool mouseButton = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    if (p_.ads.TakesAll() || !(play && mouseButton)) {
        // A full-screen ad takes the pointer, presses, movement and the pads; releases of keys
        // and buttons held from before still reach the game, so nothing stays held.
        const bool input = pointer || e.type == SDL_MOUSEWHEEL || e.type == SDL_KEYDOWN ||
                           e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERAXISMOTION ||
                           mouseButton;
        bool taken = input && p_.ads.TakesAll();
        if (pointer && pointer->phase != Phase::Move) taken = p_.ads.Pointer(*pointer) || taken;
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_ESCAPE && p_.ads.TakesAll())
            p_.ads.Back();
        if (taken) return;
    }

    // On the menus and dialogs the arrows, Tab and Enter, and a controller's d-pad, stick, A and
    // B move the focus and press; in play they are the player's.
    if (!play && Navigate(e)) return;
    if (play) {
        focus_.Hide();
        pointer_.focus = {};
    }

    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (p_.inMission()) p_.pauseMission();
                input_->ReleaseAll();
                pad_.LiftAll();
                p_.window.SetRelativeMouse(false);
                p_.rt.FocusChanged(false);  // the player may not come back: the stores flush now
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            // A screen asking for a key (rebinding) takes it before the game hears it.
            if (e.key.keysym.sym != SDLK_ESCAPE && ws::KeyBindings::Offer(int(e.key.keysym.scancode))) return;
            if (e.key.keysym.sym == SDLK_ESCAPE) p_.rt.PressKey(Input::Key::Escape);
            if (e.key.keysym.sym == SDLK_DELETE) p_.rt.PressKey(Input::Key::Delete);
            if (e.key.keysym.sym == SDLK_F11) {
                p_.window.ToggleFullscreen();
                p_.rt.fullscreen = p_.window.fullscreen();  // the game's setting follows the key
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Start and Back are the phone's back key: pause in play, back on the menus.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                p_.rt.PressKey(Input::Key::Escape);
            break;
        default:
            break;
    }
    if (finger) {
        if (!touch_) {
            touch_ = true;
            p_.interface.ShowTouchControls(true);
        }
        Finger(*pointer);
        return;
    }
    if (pointer && touch_) {
        // With the phone's controls on, the mouse is one finger.
        if (e.type == SDL_MOUSEMOTION || mouseButton) {
            Finger(*pointer);
            return;
        }
    }
    if (pointer && !play) Pointer(*pointer);
    input_->Handle(e, play);
}

}  // namespace ws::desktop
