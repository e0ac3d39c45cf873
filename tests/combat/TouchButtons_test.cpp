// The phone's buttons on a mission's HUD each do what they say: a finger on one reaches an input
// the player's character acts on (a button for something the character cannot do, such as a
// jump on the flat ground the player walks, would mislead the player).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/Runtime.h"
#include "flow/GamePlay.h"
#include "kits/TouchControls.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"
#include "platform/TouchButton.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

// What of the character's input record its kit acts on.
bool Acted(const CharacterInput& in) {
    return in.fireHold || in.firePress || in.zoomHold || in.reloadPress || in.selectNextPress ||
           in.selectPrevPress || in.selectWeapon >= 0;
}

TEST(TouchButtons, EveryButtonOnAMissionsHudReachesWhatThePlayerDoes) {
    app::Game::Install();
    for (const char* scene : {"GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"}) {
        SCOPED_TRACE(scene);
        test::InContentScene(scene, [&](engine::Runtime& rt) {
            rt.Frame();
            GamePlay* mission = FindObjectOfType<GamePlay>();
            ASSERT_TRUE(mission);
            mission->StartGame();
            rt.Frame();
            PlayerCharacter* player = FindObjectOfType<PlayerCharacter>();
            ASSERT_TRUE(player);
            std::vector<std::string> labels;
            auto& screen = kits::TouchControls::Current().screen();
            for (TouchButton* b : FindObjectsOfType<TouchButton>(true)) {
                SCOPED_TRACE(b->button);
                labels.push_back(b->label);
                screen.ReleaseAll();
                rt.Frame();
                rt.Frame();
                ASSERT_FALSE(Acted(player->input));
                screen.Press(b->button);
                // The record reaches the character in the frame of the press or the next one.
                bool acted = false;
                for (int frame = 0; frame < 2; ++frame) {
                    rt.Frame();
                    acted = acted || Acted(player->input);
                }
                EXPECT_TRUE(acted) << "\"" << b->label << "\" does nothing the player sees";
            }
            screen.ReleaseAll();
            EXPECT_EQ(labels, (std::vector<std::string>{"FIRE", "AIM", "RELOAD"}));
        });
    }
    app::Game::Uninstall();
}

}  // namespace
}  // namespace ws
