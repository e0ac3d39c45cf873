// The bot's eyes and hands: the ray test that walls block, and the look stick that turns the
// player by what the bot asks for through the real input mapping.
#include "bot/AutoPlayer.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "app/Game.h"
#include "combat/InputControl.h"
#include "kits/TouchControls.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/SceneObjects.h"
#include "support/PlayerRig.h"

namespace ws {
namespace {

class AutoPlayerTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt_ = std::make_unique<engine::Runtime>(test::BareConfig(dir_ / "data"));
        app::Game::Install();  // the player reads its input record through the game's hook
        test::PlayerRig rig = test::MakePlayerRig();
        body = rig.body, player = rig.player, ic = rig.ic, cam = rig.cam;
        body->AddComponent<CapsuleCollider>();
        rt_->Frame();
    }
    void TearDown() override {
        app::Game::Uninstall();
        EngineTest::TearDown();
    }
    GameObject* Box(const std::string& name, Vec3 at) {
        GameObject* g = CreateObject(name);
        g->transform().SetPosition(at);
        g->AddComponent<BoxCollider>()->size = {1, 2, 1};
        return g;
    }
    GameObject* body = nullptr;
    GameObject* cam = nullptr;
    PlayerCharacter* player = nullptr;
    InputControl* ic = nullptr;
};

TEST_F(AutoPlayerTest, WallsAndOtherBodiesBlockTheSight) {
    GameObject* open = Box("Open", {0, 1.6f, 20});
    GameObject* hidden = Box("Hidden", {20, 1.6f, 0});
    Box("Wall", {10, 1.6f, 0});
    GameObject* behind = Box("Behind", {0, 1.6f, -30});
    GameObject* front = Box("Front", {0, 1.6f, -15});
    rt_->Frame();
    Vec3 eye = cam->transform().position();
    using bot::AutoPlayer;
    // The ray starts inside the player's own collider, which never blocks it.
    EXPECT_TRUE(AutoPlayer::Visible(*body, eye, open->transform().position(), *open));
    EXPECT_FALSE(AutoPlayer::Visible(*body, eye, hidden->transform().position(), *hidden));
    EXPECT_FALSE(AutoPlayer::Visible(*body, eye, behind->transform().position(), *behind));
    EXPECT_TRUE(AutoPlayer::Visible(*body, eye, front->transform().position(), *front));
}

TEST_F(AutoPlayerTest, LookStickGivesTheTurnAskedForThroughTheInputMapping) {
    auto& screen = kits::TouchControls::Current().screen();
    const Vec2 turns[] = {{0.5f, 0}, {0, -0.25f}, {0.3f, 0.4f}, {-1, 0}, {0.02f, 0}};
    for (Vec2 want : turns) {
        Vec2 stick = bot::AutoPlayer::LookStick(want, ic->deadzone);
        screen.SetAxis("Joystick Look X", stick.x);
        screen.SetAxis("Joystick Look Y", stick.y);
        rt_->Frame();
        EXPECT_NEAR(ic->lookInput.x, want.x, 1e-3f) << want.x << "," << want.y;
        EXPECT_NEAR(ic->lookInput.y, want.y, 1e-3f) << want.x << "," << want.y;
    }
    // Beyond the full rate it asks for the full rate in the same direction.
    Vec2 stick = bot::AutoPlayer::LookStick({3, 4}, ic->deadzone);
    screen.SetAxis("Joystick Look X", stick.x);
    screen.SetAxis("Joystick Look Y", stick.y);
    rt_->Frame();
    EXPECT_NEAR(ic->lookInput.Length(), 1.0f, 1e-3f);
    EXPECT_NEAR(ic->lookInput.y / ic->lookInput.x, 4.0f / 3.0f, 1e-3f);
}

}  // namespace
}  // namespace ws
