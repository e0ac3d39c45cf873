#pragma once
// The touch rig: the named buttons and axes it offers, their state this frame, and the sources
// that feed them. One rig per run (KitState); it samples its sources in the frame's input step
// and serves platform/TouchInput.h.
//
// A button is held when any source holds it; pressed / released when that changed since the
// previous frame. An axis's raw value is the sum over the sources; the smoothed value follows it
// at the axis's sensitivity (units per second of real time; 0, the on-screen sticks' setting,
// follows at once, so smoothed and raw agree).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kits/OnScreenControls.h"
#include "kits/TouchSource.h"
#include "platform/NameMap.h"
#include "platform/TouchInput.h"

namespace ws::kits {

class TouchControls {
public:
    TouchControls();  // with the game's default layout
    ~TouchControls();
    TouchControls(const TouchControls&) = delete;
    TouchControls& operator=(const TouchControls&) = delete;
    // The rig of the current run.
    static TouchControls& Current();

    // --- layout
    void OfferButton(std::string name);
    void OfferAxis(std::string name, float sensitivity = 0);
    bool OffersButton(std::string_view name) const { return buttons_.contains(name); }
    bool OffersAxis(std::string_view name) const { return axes_.contains(name); }

    // --- sources; the on-screen controls are always the first
    OnScreenControls& screen() { return *screen_; }
    void AddSource(std::shared_ptr<TouchSource> source);
    void RemoveSource(const TouchSource* source);

    // The frame's input step: samples every source.
    void Poll(float realDelta);

    // --- this frame's state (not held / 0 for a name the rig does not offer)
    bool Held(std::string_view name) const;
    bool Pressed(std::string_view name) const;
    bool Released(std::string_view name) const;
    float Axis(std::string_view name) const;
    float AxisRaw(std::string_view name) const;
    // The same, through what an earlier read found (TouchInput::Found), found again when this is
    // not the rig that found it.
    bool Held(std::string_view name, TouchInput::Found& found) const;
    bool Pressed(std::string_view name, TouchInput::Found& found) const;
    bool Released(std::string_view name, TouchInput::Found& found) const;
    float Axis(std::string_view name, TouchInput::Found& found) const;
    float AxisRaw(std::string_view name, TouchInput::Found& found) const;

    bool cursorHidden = false;

private:
    struct ButtonState {
        bool held = false, pressed = false, released = false;
    };
    struct AxisState {
        float raw = 0, smooth = 0, sensitivity = 0;
    };
    // Read by name many times a frame (the game asks for some fifty names each frame). Each name
    // is sampled on its own, so their order does not matter.
    FlatNameMap<ButtonState> buttons_;
    FlatNameMap<AxisState> axes_;
    std::shared_ptr<OnScreenControls> screen_;
    static inline uint64_t rigs_ = 0;  // rigs made so far: each one's number tells them apart
    const uint64_t rig_ = ++rigs_;
    template <class V>
    const V* Lookup(const FlatNameMap<V>& map, std::string_view name, TouchInput::Found& found) const;
    std::vector<std::shared_ptr<TouchSource>> sources_;
    std::vector<TouchSource*> live_;  // this frame's sources that are not idle (Poll)
    // The current run's rig, as last looked up (read many times a frame); cleared when it goes.
    static inline TouchControls* current_ = nullptr;
};

}  // namespace ws::kits
