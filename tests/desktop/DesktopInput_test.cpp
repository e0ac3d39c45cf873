// Keyboard, mouse and controller events as the touch rig's named buttons and axes.
#include "desktop/DesktopInput.h"

#include <gtest/gtest.h>

#include "platform/KeyBindings.h"

namespace ws::desktop {
namespace {

// A key at place `code`, printed `sym` by the layout (the US one unless said).
SDL_Event Key(SDL_Scancode code, bool down, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event MouseButton(Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    return e;
}

TEST(DesktopInput, KeysHoldTheirNamedButtons) {
    DesktopInput in;
    const std::pair<SDL_Scancode, const char*> keys[] = {{SDL_SCANCODE_W, "Forward"},
                                                         {SDL_SCANCODE_A, "Left"},
                                                         {SDL_SCANCODE_S, "Back"},
                                                         {SDL_SCANCODE_D, "Right"},
                                                         {SDL_SCANCODE_UP, "Forward"},
                                                         {SDL_SCANCODE_R, "Reload"},
                                                         {SDL_SCANCODE_TAB, "Select Next Weapon"},
                                                         {SDL_SCANCODE_3, "Select Weapon 3"},
                                                         {SDL_SCANCODE_0, "Select Weapon 0"}};
    for (auto [k, name] : keys) {
        in.Handle(Key(k, true), true);
        EXPECT_TRUE(in.Button(name)) << name;
        in.FrameRead();
        EXPECT_TRUE(in.Button(name)) << name << " stays held";
        in.Handle(Key(k, false), true);
        EXPECT_FALSE(in.Button(name)) << name;
    }
    EXPECT_FALSE(in.Button("Fire"));
}

TEST(DesktopInput, AKeyTappedBetweenFramesReadsHeldForOneFrame) {
    DesktopInput in;
    in.Handle(Key(SDL_SCANCODE_R, true), true);
    in.Handle(Key(SDL_SCANCODE_R, false), true);
    EXPECT_TRUE(in.Button("Reload"));
    in.FrameRead();
    EXPECT_FALSE(in.Button("Reload"));
}

TEST(DesktopInput, MouseSteersAndShootsOnlyInPlay) {
    DesktopInput in;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 10;
    move.motion.yrel = -5;
    in.Handle(move, false);
    in.Handle(MouseButton(SDL_BUTTON_LEFT, true), false);
    EXPECT_EQ(in.Axis("Mouse X"), 0) << "on a menu the pointer belongs to the interface";
    EXPECT_FALSE(in.Button("Fire"));

    in.Handle(move, true);
    in.Handle(move, true);
    EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 20 * DesktopInput::kMouseScale) << "movement adds up between frames";
    EXPECT_FLOAT_EQ(in.Axis("Mouse Y"), 10 * DesktopInput::kMouseScale) << "moving up looks up";
    in.Handle(MouseButton(SDL_BUTTON_LEFT, true), true);
    in.Handle(MouseButton(SDL_BUTTON_RIGHT, true), true);
    EXPECT_TRUE(in.Button("Fire"));
    EXPECT_TRUE(in.Button("Zoom"));
    in.FrameRead();
    EXPECT_EQ(in.Axis("Mouse X"), 0) << "read once";
    // A release that arrives after a panel took the pointer still lets the trigger go.
    in.Handle(MouseButton(SDL_BUTTON_LEFT, false), false);
    EXPECT_FALSE(in.Button("Fire"));
    in.ReleaseAll();
    EXPECT_FALSE(in.Button("Zoom"));
}

TEST(DesktopInput, ControllerSticksTriggersAndPad) {
    DesktopInput in;
    auto axis = [&](Uint8 a, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = a;
        e.caxis.value = v;
        in.Handle(e, true);
    };
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_FLOAT_EQ(in.Axis("Joystick Move Y"), 1.0f) << "pushed away reads forward";
    EXPECT_NEAR(in.Axis("Joystick Look X"), 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(in.Axis("Xbox R Trigger"), 1.0f);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    in.Handle(pad, true);
    EXPECT_FLOAT_EQ(in.Axis("Xbox Dpad X"), -1.0f);
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_X;
    in.Handle(pad, true);
    EXPECT_TRUE(in.Button("Reload"));
}

// Keys go by their place: on an AZERTY board the key printed Z sits where W does on QWERTY, and
// it walks forward; the key printed W (where Z is) does nothing.
TEST(DesktopInput, KeysAreBoundByPlaceNotByLetter) {
    DesktopInput in;
    in.Handle(Key(SDL_SCANCODE_W, true, SDLK_z), true);
    EXPECT_TRUE(in.Button("Forward"));
    in.Handle(Key(SDL_SCANCODE_W, false, SDLK_z), true);
    in.FrameRead();
    in.Handle(Key(SDL_SCANCODE_Z, true, SDLK_w), true);
    EXPECT_FALSE(in.Button("Forward"));
    in.Handle(Key(SDL_SCANCODE_Q, true, SDLK_a), true);  // AZERTY's A sits where Q is: nothing
    EXPECT_FALSE(in.Button("Left"));
}

// What nothing in the game acts on is not bound: no key or pad button feeds those names.
TEST(DesktopInput, ActionsTheGameDoesNotActOnAreNotBound) {
    DesktopInput in;
    for (int code = SDL_SCANCODE_A; code < SDL_SCANCODE_ENDCALL; ++code)
        in.Handle(Key(SDL_Scancode(code), true), true);
    for (Uint8 b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        SDL_Event pad{};
        pad.type = SDL_CONTROLLERBUTTONDOWN;
        pad.cbutton.button = b;
        in.Handle(pad, true);
    }
    for (const char* unbound :
         {"Jump", "Crouch", "Prone", "Sprint", "Lean Left", "Lean Right", "Use", "Throw Grenade",
          "Melee Attack", "Toggle Flashlight", "Holster Weapon", "Fire Mode"})
        EXPECT_FALSE(in.Button(unbound)) << unbound;
    EXPECT_TRUE(in.Button("Forward"));  // and the bound ones are
}

// The player's bindings (the store's, handed over by the window) come first: a key moved to an
// action does it, the key it left does nothing, and the fixed keys (arrows, weapon numbers) stay
// unless the player bound one of them.
TEST(DesktopInput, ThePlayersBindingsComeFirstThenTheFixedKeys) {
    DesktopInput in;
    in.boundAction = [](int scancode) -> const char* {
        if (scancode == SDL_SCANCODE_F) return "Reload";
        if (scancode == SDL_SCANCODE_1) return "Select Next Weapon";
        return nullptr;
    };
    struct Case {
        SDL_Scancode key;
        const char* button;  // held by the key, or null: none of those below
    } cases[] = {{SDL_SCANCODE_F, "Reload"},          {SDL_SCANCODE_R, nullptr},
                 {SDL_SCANCODE_W, nullptr},           {SDL_SCANCODE_UP, "Forward"},
                 {SDL_SCANCODE_3, "Select Weapon 3"}, {SDL_SCANCODE_1, "Select Next Weapon"}};
    const char* names[] = {"Reload", "Forward", "Select Weapon 3", "Select Weapon 1", "Select Next Weapon"};
    for (const Case& c : cases) {
        in.Handle(Key(c.key, true), true);
        for (const char* n : names)
            EXPECT_EQ(in.Button(n), c.button && std::string(c.button) == n)
                << SDL_GetScancodeName(c.key) << " " << n;
        in.Handle(Key(c.key, false), true);
        in.FrameRead();
    }
    // Before the window opens SDL knows no layout: a key is named by its place.
    KeyBindings::SetKeyNamer(&DesktopInput::PrintedName);
    EXPECT_EQ(KeyBindings::KeyName(SDL_SCANCODE_W), "W");
    KeyBindings::SetKeyNamer({});
}

}  // namespace
}  // namespace ws::desktop
