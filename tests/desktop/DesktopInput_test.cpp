// Keyboard, mouse and controller events as the touch rig's named buttons and axes.
#include "desktop/DesktopInput.h"

#include <gtest/gtest.h>

namespace ws::desktop {
namespace {

SDL_Event Key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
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
    const std::pair<SDL_Keycode, const char*> keys[] = {
        {SDLK_w, "Forward"},         {SDLK_a, "Left"},           {SDLK_s, "Back"},
        {SDLK_d, "Right"},           {SDLK_r, "Reload"},         {SDLK_SPACE, "Jump"},
        {SDLK_3, "Select Weapon 3"}, {SDLK_0, "Select Weapon 0"}};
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
    in.Handle(Key(SDLK_r, true), true);
    in.Handle(Key(SDLK_r, false), true);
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
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    in.Handle(pad, true);
    EXPECT_TRUE(in.Button("Jump"));
}

}  // namespace
}  // namespace ws::desktop
