/*
 * Combines touch sources into one state per named button and axis, and answers the TouchInput
 * functions from it. Once per input poll, Poll asks the sources that are not idle about each
 * offered name, works out held, pressed and released, smooths the axes, and then tells the sources
 * that the frame was read. Queries between polls only read this stored state, so all callers in a
 * frame get the same answer. The free functions at the end go through Current, which keeps a
 * pointer to the run's rig.
 */
#include "kits/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/KitState.h"
#include "platform/MainLoop.h"
#include "platform/Time.h"
#include "platform/TouchInput.h"

namespace ws::kits {

namespace {

// The controls of this game's rig: on-screen buttons and sticks, plus the mouse and gamepad
// names the desktop front-end feeds.
const char* const kButtons[] = {
    "Left",
    "Right",
    "Forward",
    "Back",
    "Fire",
    "Fire Mode",
    "Zoom",
    "Reload",
    "Jump",
    "Crouch",
    "Prone",
    "Sprint",
    "Lean Left",
    "Lean Right",
    "Use",
    "Toggle Camera",
    "Throw Grenade",
    "Melee Attack",
    "Toggle Flashlight",
    "Holster Weapon",
    "Drop Weapon",
    "Bullet Time",
    "Toggle Deadzone Aiming",
    "Help",
    "Main Menu",
    "Pause",
    "Select Next Weapon",
    "Select Previous Weapon",
    "Select Next Grenade",
    "Select Weapon 1",
    "Select Weapon 2",
    "Select Weapon 3",
    "Select Weapon 4",
    "Select Weapon 5",
    "Select Weapon 6",
    "Select Weapon 7",
    "Select Weapon 8",
    "Select Weapon 9",
    "Select Weapon 0",
};
const char* const kAxes[] = {
    "Joystick Move X",    "Joystick Move Y", "Joystick Look X", "Joystick Look Y", "Mouse X",     "Mouse Y",
    "Mouse Scroll Wheel", "Xbox R Trigger",  "Xbox L Trigger",  "Xbox Dpad X",     "Xbox Dpad Y",
};

}  // namespace

TouchControls::TouchControls() : screen_(std::make_shared<OnScreenControls>()) {
    // Poll asks only about offered names. A source may know others, but those read as not held or
    // as 0.
    for (const char* b : kButtons) OfferButton(b);
    for (const char* a : kAxes) OfferAxis(a);
    sources_.push_back(screen_);
    // Real time is used so that axes keep moving toward their targets when game time is slowed or
    // stopped.
    MainLoop::AddInputPoll([this] { Poll(Time::unscaledDeltaTime()); });
}

TouchControls::~TouchControls() {
    // Without this, Current would hand out a rig that is gone; cleared, it looks up the next one.
    if (current_ == this) current_ = nullptr;
}

// The run's rig is looked up once and kept until it goes with its run.
TouchControls& TouchControls::Current() {
    if (!current_) current_ = &KitState<TouchControls>();
    return *current_;
}

// Indexing the map is what adds the name, so the result is not needed.
void TouchControls::OfferButton(std::string name) { (void)buttons_[name]; }

void TouchControls::OfferAxis(std::string name, float sensitivity) {
    // A negative sensitivity becomes 0, which Poll takes as no smoothing at all.
    axes_[name].sensitivity = std::max(0.0f, sensitivity);
}

void TouchControls::AddSource(std::shared_ptr<TouchSource> source) {
    // A source listed twice would have its axis values added twice, so a repeat is ignored, as is
    // null.
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(std::move(source));
}

void TouchControls::RemoveSource(const TouchSource* source) {
    // The on-screen controls belong to the rig and stay in the list for its whole life.
    if (source == screen_.get()) return;
    std::erase_if(sources_, [&](const std::shared_ptr<TouchSource>& s) { return s.get() == source; });
}

void TouchControls::Poll(float realDelta) {
    // Only the sources with something held or moved are asked about each name (in most frames
    // none is: menus, waits, a headless run with no finger down).
    live_.clear();
    for (auto& s : sources_)
        if (!s->Idle()) live_.push_back(s.get());
    // Pressed and released compare the new reading with the held value of the last poll, so held
    // must be written last. Each of them is true for a single poll: a button down for three polls
    // is pressed in the first, merely held in the next two, and released in the fourth.
    for (auto& [name, b] : buttons_) {
        bool held = false;
        for (TouchSource* s : live_) held = held || s->Button(name);
        b.pressed = held && !b.held;
        b.released = !held && b.held;
        b.held = held;
    }
    for (auto& [name, a] : axes_) {
        float raw = 0;
        // Sources add up without a limit here: 0.5 from one and 1 from another give 1.5.
        for (TouchSource* s : live_) raw += s->Axis(name);
        a.raw = raw;
        if (a.sensitivity <= 0) {
            a.smooth = raw;
        } else {
            // The smoothed value moves by at most this step and lands exactly on the raw one. With
            // sensitivity 3 and polls 0.1 seconds apart, a stick pushed to 1 reads 0.3, 0.6, 0.9
            // and then 1. A negative delta counts as 0, so the value cannot move away from its
            // target.
            float step = a.sensitivity * std::max(realDelta, 0.0f);
            float d = raw - a.smooth;
            a.smooth = std::fabs(d) <= step ? raw : a.smooth + std::copysign(step, d);
        }
    }
    // Comes after both loops, because it ends the short taps the button loop has to see first.
    for (auto& s : sources_) s->FrameRead();
}

bool TouchControls::Held(std::string_view name) const {
    const ButtonState* b = buttons_.find(name);
    return b && b->held;
}

bool TouchControls::Pressed(std::string_view name) const {
    const ButtonState* b = buttons_.find(name);
    return b && b->pressed;
}

bool TouchControls::Released(std::string_view name) const {
    const ButtonState* b = buttons_.find(name);
    return b && b->released;
}

// The smoothed value; AxisRaw gives the plain sum of the sources. A name that was never offered
// reads as 0 in both.
float TouchControls::Axis(std::string_view name) const {
    const AxisState* a = axes_.find(name);
    return a ? a->smooth : 0.0f;
}

float TouchControls::AxisRaw(std::string_view name) const {
    const AxisState* a = axes_.find(name);
    return a ? a->raw : 0.0f;
}

// Remembers in found where a name sits, so repeated queries skip the search. The index is stored
// plus one, leaving 0 for a missing name: place 4 is kept as 5. A miss is searched again only when
// the map's size has changed, and everything is searched again for another rig. The name itself is
// not compared, so one Found must serve a single name in a single map, and entries must keep their
// places once offered.
template <class V>
const V* TouchControls::Lookup(const FlatNameMap<V>& map, std::string_view name,
                               TouchInput::Found& found) const {
    if (found.rig != rig_ || (found.index == 0 && found.offered != map.size())) {
        const size_t at = map.index(name);
        found.rig = rig_;
        found.index = at < map.size() ? uint32_t(at + 1) : 0;
        found.offered = uint32_t(map.size());
    }
    return found.index ? &map.at(found.index - 1) : nullptr;
}

bool TouchControls::Held(std::string_view name, TouchInput::Found& found) const {
    const ButtonState* b = Lookup(buttons_, name, found);
    return b && b->held;
}

bool TouchControls::Pressed(std::string_view name, TouchInput::Found& found) const {
    const ButtonState* b = Lookup(buttons_, name, found);
    return b && b->pressed;
}

bool TouchControls::Released(std::string_view name, TouchInput::Found& found) const {
    const ButtonState* b = Lookup(buttons_, name, found);
    return b && b->released;
}

float TouchControls::Axis(std::string_view name, TouchInput::Found& found) const {
    const AxisState* a = Lookup(axes_, name, found);
    return a ? a->smooth : 0.0f;
}

float TouchControls::AxisRaw(std::string_view name, TouchInput::Found& found) const {
    const AxisState* a = Lookup(axes_, name, found);
    return a ? a->raw : 0.0f;
}

}  // namespace ws::kits

namespace ws::TouchInput {

using kits::TouchControls;

bool GetButton(std::string_view name) { return TouchControls::Current().Held(name); }
bool GetButtonDown(std::string_view name) { return TouchControls::Current().Pressed(name); }
bool GetButtonUp(std::string_view name) { return TouchControls::Current().Released(name); }
float GetAxis(std::string_view name) { return TouchControls::Current().Axis(name); }
float GetAxisRaw(std::string_view name) { return TouchControls::Current().AxisRaw(name); }
// The versions with a Found give the same answers as those above; the caller keeps the Found
// between calls to save the search.
bool GetButton(std::string_view name, Found& found) { return TouchControls::Current().Held(name, found); }
bool GetButtonDown(std::string_view name, Found& found) {
    return TouchControls::Current().Pressed(name, found);
}
bool GetButtonUp(std::string_view name, Found& found) {
    return TouchControls::Current().Released(name, found);
}
float GetAxis(std::string_view name, Found& found) { return TouchControls::Current().Axis(name, found); }
float GetAxisRaw(std::string_view name, Found& found) {
    return TouchControls::Current().AxisRaw(name, found);
}
// The flag is stored on the rig, so it lasts only as long as the run's rig does.
bool cursorHidden() { return TouchControls::Current().cursorHidden; }
void SetCursorHidden(bool hidden) { TouchControls::Current().cursorHidden = hidden; }

}  // namespace ws::TouchInput
