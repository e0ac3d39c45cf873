// The player's input record from the touch rig: deadzones, the look response, the button mix,
// the direction pad's edge memory, auto-fire and the restarting player.
#include "combat/InputControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "../engine/EngineFixture.h"
#include "kits/TouchControls.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/SceneObjects.h"
#include "support/PlayerRig.h"

namespace ws {
namespace {

// These tests run a small runtime holding the player rig, set buttons and axes on the on-screen
// controls, step a frame and read the fields of the InputControl component. A control set on the
// screen reaches the record in the next Frame(), so setting, stepping and checking must keep that
// order. The last test differs: it writes the fields by hand and steps no frame before handing
// them on.
class InputControlTest : public test::EngineTest {
protected:
    // Boot() uses the inherited dir_ and rt_, so the base set-up goes first.
    void SetUp() override {
        EngineTest::SetUp();
        Boot();
    }
    // Replaces the running world with a new one at the given frame time, so a test may call it
    // again after SetUp. The old runtime is dropped before the new one is built, and the four
    // pointers are taken afresh because the earlier ones belong to the world that went. The
    // closing frame lets the components start, so the tests begin with the lookups done.
    void Boot(double frameStep = 1.0 / 60.0) {
        rt_.reset();
        engine::RuntimeConfig cfg = test::BareConfig(dir_ / "data");
        cfg.frameStep = frameStep;
        rt_ = std::make_unique<engine::Runtime>(cfg);
        test::PlayerRig rig = test::MakePlayerRig();
        body = rig.body, player = rig.player, ic = rig.ic, cam = rig.cam;
        rt_->Frame();
    }
    // Fetched anew on each call, so no reference is carried over a second Boot().
    kits::OnScreenControls& Screen() { return kits::TouchControls::Current().screen(); }
    void Frame() { rt_->Frame(); }
    // A thin plate across the z axis for the aim to hit. Centred at height 1.6 it spans 0.6 to
    // 2.6, and its near face lies 0.1 in front of the given z. The tag decides whether auto-fire
    // takes it for an enemy.
    GameObject* Target(const std::string& name, const std::string& tag, Vec3 at) {
        GameObject* g = CreateObject(name);
        g->SetTag(tag);
        g->transform().SetPosition(at);
        g->AddComponent<BoxCollider>()->size = {2, 2, 0.2f};
        return g;
    }

    GameObject* body = nullptr;
    GameObject* cam = nullptr;
    PlayerCharacter* player = nullptr;
    InputControl* ic = nullptr;
};

// Boot() has already stepped the frame in which these are found. The deadzone of 0.2 enters into
// the expected stick values further down.
TEST_F(InputControlTest, StartFindsTheCharacterTheCameraAndTheBody) {
    EXPECT_EQ(ic->FPSPlayerComponent.get(), player);
    EXPECT_EQ(ic->mainCamTransform.get(), cam);
    EXPECT_EQ(ic->playerObj.get(), body);
    EXPECT_FLOAT_EQ(ic->deadzone, 0.2f);
}

// The deadzone works on the stick's length, not on each axis: the direction is kept and the length
// becomes (length - 0.2) / 0.8. For {0.3, 0.4} the length 0.5 becomes 0.375, and along {0.6, 0.8}
// that gives {0.225, 0.3}. Full deflection still gives 1.
TEST_F(InputControlTest, MoveStickHasARadialDeadzone) {
    struct Case {
        Vec2 stick;
        Vec2 moveInput;
    } cases[] = {
        {{0.1f, 0}, {0, 0}},          {{0.06f, -0.08f}, {0, 0}},  // length 0.1
        {{0.6f, 0}, {0.5f, 0}},       {{0, -1}, {0, -1}},
        {{0.6f, 0.8f}, {0.6f, 0.8f}}, {{0.3f, 0.4f}, {0.225f, 0.3f}},  // length 0.5 -> 0.375
    };
    // Both axes are written in each case, so nothing is left over from the one before.
    for (const Case& c : cases) {
        Screen().SetAxis("Joystick Move X", c.stick.x);
        Screen().SetAxis("Joystick Move Y", c.stick.y);
        Frame();
        EXPECT_NEAR(ic->moveInput.x, c.moveInput.x, 1e-5f) << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(ic->moveInput.y, c.moveInput.y, 1e-5f) << c.stick.x << "," << c.stick.y;
        // With no direction button down, the final move values equal the stick's own.
        EXPECT_NEAR(ic->moveX, c.moveInput.x, 1e-5f);
        EXPECT_NEAR(ic->moveY, c.moveInput.y, 1e-5f);
    }
}

// Opposite buttons cancel, and the sum of buttons and stick is limited to -1..1. Left and Right
// together give 0, which leaves the stick alone: 0.6 comes out of the deadzone as 0.5.
TEST_F(InputControlTest, DirectionButtonsMixWithTheStick) {
    struct Case {
        std::vector<const char*> held;
        float stickX;
        // The first two are the buttons' share alone; moveX is the mix with the stick after the
        // limit.
        float moveXButton, moveYButton, moveX;
    } cases[] = {
        {{"Left"}, 0, -1, 0, -1},          {{"Right"}, 1, 1, 0, 1},  // not 2
        {{"Left", "Right"}, 0, 0, 0, 0},   {{"Left", "Right"}, 0.6f, 0, 0, 0.5f},
        {{"Forward"}, 0, 0, 1, 0},         {{"Back", "Left"}, -1, -1, -1, -1},
        {{"Forward", "Back"}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Buttons stay down from frame to frame, so the last case's must go up first.
        Screen().ReleaseAll();
        for (const char* b : c.held) Screen().Press(b);
        Screen().SetAxis("Joystick Move X", c.stickX);
        Frame();
        EXPECT_EQ(ic->moveXButton, c.moveXButton) << c.held.size() << " " << c.held[0];
        EXPECT_EQ(ic->moveYButton, c.moveYButton) << c.held[0];
        EXPECT_NEAR(ic->moveX, c.moveX, 1e-5f) << c.held[0];
    }
}

// The order shows in the numbers: 0.4 squared is 0.16, below 0.2, so the result is 0. With the
// deadzone first, 0.4 would become 0.25 and still turn the view.
TEST_F(InputControlTest, LookStickIsSquaredBeforeTheDeadzone) {
    // Squaring keeps the sign, so a push to the left stays one.
    EXPECT_NEAR(ic->AccelerateInput(-0.5f), -0.25f, 1e-4f);
    Screen().SetAxis("Joystick Look X", 0.4f);  // 0.16 is inside the deadzone
    Frame();
    EXPECT_EQ(ic->lookInput, Vec2(0, 0));
    EXPECT_EQ(ic->lookX, 0.0f);
    Screen().SetAxis("Joystick Look X", 1.0f);
    Frame();
    EXPECT_NEAR(ic->lookInput.Length(), 1.0f, 1e-4f);
    // The mouse adds in raw, with no clamp.
    Screen().SetAxis("Mouse X", 2.5f);
    // The look stick's Y is at rest, so lookY is the mouse alone. The deadzone does not touch it
    // either, or -0.5 would read -0.375.
    Screen().SetAxis("Mouse Y", -0.5f);
    Frame();
    EXPECT_NEAR(ic->lookX, 3.5f, 1e-4f);
    EXPECT_NEAR(ic->lookY, -0.5f, 1e-4f);
}

// The squared stick is scaled by the frame time before the deadzone: 0.4 gives 0.16, doubled at 30
// frames a second to 0.32, and (0.32 - 0.2) / 0.8 is 0.15. At 60 frames the same push stays inside
// the deadzone.
TEST_F(InputControlTest, LookResponseFollowsTheFrameRate) {
    Boot(1.0 / 30.0);  // twice the frame time: twice the turn per frame
    Screen().SetAxis("Joystick Look Y", -0.4f);
    Frame();
    EXPECT_NEAR(ic->lookInput.y, -(0.32f - 0.2f) / 0.8f, 1e-4f);
}

// The limit itself does not count: 0.1 leaves both off, 0.11 turns both on.
TEST_F(InputControlTest, TriggersFireAndZoomAboveATenth) {
    Screen().SetAxis("Xbox R Trigger", 0.1f);
    Screen().SetAxis("Xbox L Trigger", 0.1f);
    Frame();
    EXPECT_FALSE(ic->fireHold);
    EXPECT_FALSE(ic->zoomHold);
    Screen().SetAxis("Xbox R Trigger", 0.11f);
    Screen().SetAxis("Xbox L Trigger", 0.11f);
    Frame();
    EXPECT_TRUE(ic->fireHold);
    EXPECT_TRUE(ic->zoomHold);
    EXPECT_FALSE(ic->firePress);  // the trigger holds; only the button presses
    Screen().ReleaseAll();
    Screen().Press("Fire");
    Frame();
    EXPECT_TRUE(ic->fireHold);
    EXPECT_TRUE(ic->firePress);
    // The button is still down in this second frame, so the hold stays and the press ends.
    Frame();
    EXPECT_TRUE(ic->fireHold);
    EXPECT_FALSE(ic->firePress);
}

// The pad is an axis, so its presses come from remembering whether the direction was already
// deflected. Half a deflection counts like a full one, and a return to 0 arms the next press.
TEST_F(InputControlTest, PadPressesOnlyOnTheFirstFrameOfADeflection) {
    std::vector<bool> pressed, held;
    for (float v : {1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f}) {
        Screen().SetAxis("Xbox Dpad X", v);
        Frame();
        pressed.push_back(ic->xboxDpadRightPress);
        held.push_back(ic->xboxDpadRightHold);
    }
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false, true, false}));
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, false, true, true}));

    // Straight from right to left: left presses, right is no longer held, its pressed flag is
    // left as it was.
    Screen().SetAxis("Xbox Dpad X", 0);
    Frame();
    // The frame at 0 before this makes it a fresh press, so the right flag is true when the axis
    // jumps to the left.
    Screen().SetAxis("Xbox Dpad X", 1);
    Frame();
    Screen().SetAxis("Xbox Dpad X", -1);
    Frame();
    EXPECT_TRUE(ic->xboxDpadLeftPress);
    EXPECT_TRUE(ic->xboxDpadLeftHold);
    EXPECT_FALSE(ic->xboxDpadRightHold);
    EXPECT_TRUE(ic->xboxDpadRightPress);
    EXPECT_FALSE(ic->xbdpRstate);
    EXPECT_TRUE(ic->xbdpLstate);

    // X is still at -1 here: the vertical direction keeps a memory of its own and presses all the
    // same.
    Screen().SetAxis("Xbox Dpad Y", -1);
    Frame();
    EXPECT_TRUE(ic->xboxDpadDownPress);
    EXPECT_TRUE(ic->xboxDpadDownHold);
    Frame();
    EXPECT_FALSE(ic->xboxDpadDownPress);
}

// Press, a second frame, then release tell the two kinds of field apart: a hold stays true in the
// second frame, a press does not, and both are false after the release.
TEST_F(InputControlTest, EveryNamedButtonDrivesItsField) {
    struct Case {
        const char* name;
        // Member pointer, so one loop can check fields of different buttons. A button with both a
        // hold and a press has two rows.
        bool InputControl::*field;
        bool pressedOnly;  // true only in the frame it went down
    } cases[] = {
        {"Reload", &InputControl::reloadPress, true},
        {"Fire Mode", &InputControl::fireModePress, true},
        {"Zoom", &InputControl::zoomPress, true},
        {"Jump", &InputControl::jumpHold, false},
        {"Jump", &InputControl::jumpPress, true},
        {"Crouch", &InputControl::crouchHold, false},
        {"Prone", &InputControl::proneHold, false},
        {"Sprint", &InputControl::sprintHold, false},
        {"Lean Left", &InputControl::leanLeftHold, false},
        {"Lean Right", &InputControl::leanRightHold, false},
        {"Use", &InputControl::useHold, false},
        {"Use", &InputControl::usePress, true},
        {"Toggle Camera", &InputControl::toggleCameraHold, false},
        {"Toggle Camera", &InputControl::toggleCameraDown, true},
        {"Throw Grenade", &InputControl::grenadeHold, false},
        {"Melee Attack", &InputControl::meleePress, true},
        {"Toggle Flashlight", &InputControl::flashlightPress, true},
        {"Holster Weapon", &InputControl::holsterPress, true},
        {"Drop Weapon", &InputControl::dropPress, true},
        {"Bullet Time", &InputControl::bulletTimePress, true},
        {"Toggle Deadzone Aiming", &InputControl::deadzonePress, true},
        {"Help", &InputControl::helpPress, true},
        {"Main Menu", &InputControl::menuPress, true},
        {"Pause", &InputControl::pausePress, true},
        {"Select Next Weapon", &InputControl::selectNextPress, true},
        {"Select Previous Weapon", &InputControl::selectPrevPress, true},
        {"Select Next Grenade", &InputControl::selectGrenPress, true},
        {"Select Weapon 1", &InputControl::selectWeap1Press, true},
        {"Select Weapon 5", &InputControl::selectWeap5Press, true},
        {"Select Weapon 9", &InputControl::selectWeap9Press, true},
        {"Select Weapon 0", &InputControl::selectWeap0Press, true},
    };
    for (const Case& c : cases) {
        Screen().Press(c.name);
        Frame();
        EXPECT_TRUE(ic->*c.field) << c.name;
        Frame();
        EXPECT_EQ(ic->*c.field, !c.pressedOnly) << c.name;
        Screen().Release(c.name);
        Frame();
        EXPECT_FALSE(ic->*c.field) << c.name;
    }
    // Released: the frame it went up.
    Screen().Press("Use");
    Frame();
    EXPECT_FALSE(ic->usePressUp);
    Screen().Release("Use");
    Frame();
    EXPECT_TRUE(ic->usePressUp);
    Frame();
    EXPECT_FALSE(ic->usePressUp);
    // None of the buttons above has left these three set.
    EXPECT_FALSE(ic->moveHold || ic->movePress || ic->throwHold);

    // The wheel passes through with its sign and size unchanged.
    Screen().SetAxis("Mouse Scroll Wheel", -0.25f);
    Frame();
    EXPECT_FLOAT_EQ(ic->mouseWheel, -0.25f);
}

// Auto-fire goes by what the aim meets first. An enemy tag starts firing, another collider stops
// it, and empty sky leaves the last state as it was. The wall at z 6 stands before the zombie at z
// 10, so showing or hiding it switches between the cases.
TEST_F(InputControlTest, AutoFireShootsWhileTheAimRestsOnAnEnemy) {
    GameObject* zombie = Target("Zombie", "Flesh", {0, 1.6f, 10});
    GameObject* wall = Target("Wall", "Untagged", {0, 1.6f, 6});
    wall->SetActive(false);
    // A toggle: this call turns auto-fire on, the one at the end turns it off.
    ic->AutoFireCheck();
    EXPECT_TRUE(ic->AutoFire);

    Frame();
    EXPECT_TRUE(ic->fireHold);
    EXPECT_TRUE(ic->firePress);

    wall->SetActive(true);  // the aim moves onto a wall: firing stops that frame
    Frame();
    EXPECT_FALSE(ic->fireHold);
    EXPECT_FALSE(ic->firePress);

    wall->SetActive(false);
    Frame();
    EXPECT_TRUE(ic->fireHold);
    zombie->SetActive(false);  // open sky: firing goes on
    // Several frames, because firePress has to stay true in each of them and not just the first,
    // unlike with the button.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(ic->fireHold);
    EXPECT_TRUE(ic->firePress);

    // A soldier's hit box counts as well; the Fire button does not matter while auto-fire is on.
    Screen().Press("Fire");
    wall->SetActive(true);
    Frame();
    EXPECT_FALSE(ic->fireHold);
    // Nearer than the wall at z 6, so the aim meets the hit box first.
    Target("Soldier", "HitBox", {0, 1.6f, 3});
    Frame();
    EXPECT_TRUE(ic->fireHold);

    // Off again: the buttons drive firing from the next update on.
    Screen().Release("Fire");
    ic->AutoFireCheck();
    Frame();
    EXPECT_FALSE(ic->fireHold);
    EXPECT_FALSE(ic->firePress);
}

TEST_F(InputControlTest, AutoFireRayStartsClearOfThePlayersOwnBody) {
    // The player's own collider surrounds the camera; the ray starts ahead of it.
    body->AddComponent<CapsuleCollider>()->height = 2;
    body->GetComponent<CapsuleCollider>()->center = {0, 1, 0};
    Target("Zombie", "Flesh", {0, 1.6f, 10});
    ic->AutoFire = true;
    Frame();
    EXPECT_TRUE(ic->fireHold);
}

// While the player restarts, fireHold is cleared and the update goes no further. The other fields
// keep their last values, even press flags that normally last one frame.
TEST_F(InputControlTest, RestartingPlayerOnlyLosesFireHold) {
    Screen().Press("Fire");
    Screen().Press("Jump");
    Screen().SetAxis("Joystick Move X", 1);
    Frame();
    // Without this the later check for false would prove nothing.
    ASSERT_TRUE(ic->fireHold);
    player->restarting = true;
    Screen().ReleaseAll();
    // A new button, to show that fresh input is not read either: zoomHold stays false.
    Screen().Press("Zoom");
    Frame();
    EXPECT_FALSE(ic->fireHold);
    EXPECT_TRUE(ic->firePress);
    EXPECT_TRUE(ic->jumpHold);
    EXPECT_TRUE(ic->jumpPress);
    EXPECT_FLOAT_EQ(ic->moveX, 1);
    EXPECT_FALSE(ic->zoomHold);

    // Without a character at all: the same.
    player->restarting = false;
    // The restarting flag is cleared first, so the missing character alone must keep fireHold off
    // when Fire goes down.
    Destroy(player);
    Frame();
    Screen().Press("Fire");
    Frame();
    EXPECT_FALSE(ic->fireHold);
}

// The kit's input hook hands the record over as it stands; of several number keys down the
// lowest of 1..9 wins and 0 comes last, as on the keyboard row.
TEST_F(InputControlTest, TheCharacterGetsTheRecordAndOneWeaponSlot) {
    // Written straight into the record. A Frame() here would overwrite these from the screen.
    ic->moveX = 0.5f;
    ic->lookY = -0.25f;
    ic->fireHold = ic->reloadPress = ic->selectPrevPress = true;
    struct Case {
        std::vector<bool InputControl::*> down;
        int slot;
    };
    // With no number key down the slot is -1, since 0 is a real slot. Keys 0 and 9 together give
    // 9, keys 7 and 3 give 3.
    for (const Case& c :
         std::vector<Case>{{{}, -1},
                           {{&InputControl::selectWeap0Press}, 0},
                           {{&InputControl::selectWeap0Press, &InputControl::selectWeap9Press}, 9},
                           {{&InputControl::selectWeap7Press, &InputControl::selectWeap3Press}, 3}}) {
        for (bool InputControl::*k : c.down) ic->*k = true;
        InputControl::FeedCharacter(*player);
        EXPECT_EQ(player->input.selectWeapon, c.slot);
        // The cases share one record, so each key is lifted again or it would count in the next
        // case.
        for (bool InputControl::*k : c.down) ic->*k = false;
    }
    // These read the last hand-over of the loop; fields that were never set arrive as false.
    EXPECT_EQ(player->input.moveX, 0.5f);
    EXPECT_EQ(player->input.lookY, -0.25f);
    EXPECT_TRUE(player->input.fireHold && player->input.reloadPress && player->input.selectPrevPress);
    EXPECT_FALSE(player->input.firePress || player->input.jumpPress || player->input.selectNextPress);
}

}  // namespace
}  // namespace ws
