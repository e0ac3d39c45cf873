#pragma once
// The touch-controls kit: on-screen buttons and sticks read by name, once per frame.
//
// The rig samples its input sources (its own on-screen controls, and on the desktop the
// keyboard, mouse and gamepad) at the start of every frame; all reads in a frame agree. A name
// the rig does not offer reads as not held and 0.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ws::TouchInput {

bool GetButton(std::string_view name);      // down this frame
bool GetButtonDown(std::string_view name);  // went down this frame
bool GetButtonUp(std::string_view name);    // went up this frame
float GetAxis(std::string_view name);       // smoothed
float GetAxisRaw(std::string_view name);    // as the sources give it

// The same reads for a name fixed in the code, found once per rig instead of at every read
// (the game reads some fifty names a frame): GetButton<"Fire">(), GetAxis<"Mouse X">().
struct FixedName {
    char text[40] = {};
    size_t size = 0;
    template <size_t N>
    consteval FixedName(const char (&s)[N]) : size(N - 1) {
        static_assert(N <= sizeof text, "a longer input name than any this game has");
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, size}; }
};
// Where a rig keeps one name: remembered by the read, found again when the rig changes or, for
// a name it did not offer, when it offers more.
struct Found {
    uint64_t rig = 0;
    uint32_t index = 0;  // + 1; 0: not offered
    uint32_t offered = 0;
};
bool GetButton(std::string_view name, Found& found);
bool GetButtonDown(std::string_view name, Found& found);
bool GetButtonUp(std::string_view name, Found& found);
float GetAxis(std::string_view name, Found& found);
float GetAxisRaw(std::string_view name, Found& found);

template <FixedName N>
bool GetButton() {
    static Found found;
    return GetButton(N.view(), found);
}
template <FixedName N>
bool GetButtonDown() {
    static Found found;
    return GetButtonDown(N.view(), found);
}
template <FixedName N>
bool GetButtonUp() {
    static Found found;
    return GetButtonUp(N.view(), found);
}
template <FixedName N>
float GetAxis() {
    static Found found;
    return GetAxis(N.view(), found);
}
template <FixedName N>
float GetAxisRaw() {
    static Found found;
    return GetAxisRaw(N.view(), found);
}

// The pointer cursor over the controls (shown unless hidden).
bool cursorHidden();
void SetCursorHidden(bool hidden);

}  // namespace ws::TouchInput
