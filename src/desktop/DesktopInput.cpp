/*
 * Turns SDL's events into named buttons and axes that keep their state between frames. Handle
 * writes that state as events arrive, and Button and Axis answer from it by name without changing
 * it. FrameRead ends the frame by dropping the taps and the summed mouse and wheel movement, so it
 * has to come after the frame's reads. Held buttons and stick positions outlast it, because SDL
 * reports them only when they change.
 */
#include "desktop/DesktopInput.h"

#include <cmath>

#include "platform/KeyBindings.h"

namespace ws::desktop {

namespace {

// Only buttons the game acts on: A and B belong to the menus (press, back).
const char* PadButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_X:
            return "Reload";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Select Next Weapon";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "Select Previous Weapon";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "Select Next Weapon";
        default:
            return nullptr;
    }
}

// SDL's axes run from -32768 to 32767, so the far negative end would give -1.00003; the clamp
// holds it at -1.
float StickValue(Sint16 v) { return std::fmax(-1.0f, float(v) / 32767.0f); }

}  // namespace

DesktopInput::DesktopInput() { OpenControllers(); }

// A set boundAction replaces the defaults entirely: a key it leaves unbound goes straight on to
// the fixed keys, even if the defaults have an action for it.
const char* DesktopInput::Bound(int scancode) const {
    const char* bound = nullptr;
    if (boundAction) {
        bound = boundAction(scancode);
    } else if (const KeyBindings::Action* a = KeyBindings::DefaultActionOf(scancode)) {
        bound = a->button.c_str();
    }
    return bound ? bound : KeyBindings::FixedActionOf(scancode);
}

std::string DesktopInput::PrintedName(int scancode) {
    const SDL_Keycode printed = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    return printed == SDLK_UNKNOWN ? "" : SDL_GetKeyName(printed);
}

DesktopInput::~DesktopInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void DesktopInput::OpenControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // The index `i` shifts as devices come and go, while the instance id stays with the device
        // and is what the removal event carries, so pads_ is keyed by the id.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // Every added device brings a walk over the whole list. SDL counts opens, so opening a pad
        // again here would need a second close.
        if (pads_.count(id)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) pads_[id] = pad;
    }
}

void DesktopInput::Set(const std::string& name, bool down) {
    Held& h = buttons_[name];
    // Only the change from up to down counts as a tap. Down and up between two frames leaves
    // `down` false and `tapped` true, which Button still reports until FrameRead.
    if (down && !h.down) h.tapped = true;
    h.down = down;
}

void DesktopInput::Handle(const SDL_Event& e, bool playing) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // ReleaseAll can let go of a key that the player still holds; its repeats must not
            // press it again.
            if (e.key.repeat) break;
            // By the key's place, whatever the layout prints on it: the player's bindings first
            // (platform/KeyBindings.h), then the fixed keys.
            if (const char* b = Bound(int(e.key.keysym.scancode))) Set(b, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (playing) {
                // Several motion events can come in one frame, so they are summed: moves of 10 and
                // 5 pixels read as 1.2.
                mouseX_ += float(e.motion.xrel) * kMouseScale;
                mouseY_ -= float(e.motion.yrel) * kMouseScale;  // up looks up
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // In play the buttons shoot and aim; on menus they belong to the interface.
            if (!playing && e.type == SDL_MOUSEBUTTONDOWN) break;
            // A release gets this far even on a menu, so a button pressed in play and let go over
            // a panel does not stay held.
            if (e.button.button == SDL_BUTTON_LEFT) Set("Fire", e.type == SDL_MOUSEBUTTONDOWN);
            if (e.button.button == SDL_BUTTON_RIGHT) Set("Zoom", e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            if (playing) wheel_ += float(e.wheel.y) * 0.1f;
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenControllers();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                // All controllers share this one map, so it is emptied whole; otherwise a stick
                // held over while its pad was unplugged would keep steering with its last value.
                sticks_.clear();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (const char* b = PadButton(e.cbutton.button)) Set(b, down);
            // The pad's directions are buttons to SDL but an axis to the reader: a press writes -1
            // or 1, a release 0.
            auto dpad = [&](const char* axis, float v) { sticks_[axis] = down ? v : 0; };
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) dpad("Xbox Dpad X", -1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) dpad("Xbox Dpad X", 1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) dpad("Xbox Dpad Y", 1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) dpad("Xbox Dpad Y", -1);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            float v = StickValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    sticks_["Joystick Move X"] = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    sticks_["Joystick Move Y"] = -v;  // pushed away reads forward
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    sticks_["Joystick Look X"] = v;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    sticks_["Joystick Look Y"] = -v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    sticks_["Xbox L Trigger"] = v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    sticks_["Xbox R Trigger"] = v;
                    break;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
}

// Leaves `tapped` alone, so a press since the last FrameRead still reads once, and leaves the
// stick values as they are.
void DesktopInput::ReleaseAll() {
    for (auto& [name, h] : buttons_) h.down = false;
    mouseX_ = mouseY_ = wheel_ = 0;
}

bool DesktopInput::Button(std::string_view name) const {
    // The map's std::less<> lets a string_view be looked up without building a string. A name
    // never pressed is simply not held.
    auto it = buttons_.find(name);
    return it != buttons_.end() && (it->second.down || it->second.tapped);
}

float DesktopInput::Axis(std::string_view name) const {
    if (name == "Mouse X") return mouseX_;
    if (name == "Mouse Y") return mouseY_;
    if (name == "Mouse Scroll Wheel") return wheel_;
    auto it = sticks_.find(name);
    return it == sticks_.end() ? 0 : it->second;
}

void DesktopInput::FrameRead() {
    for (auto& [name, h] : buttons_) h.tapped = false;
    mouseX_ = mouseY_ = wheel_ = 0;
}

}  // namespace ws::desktop
