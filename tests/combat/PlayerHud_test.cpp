// The HUD's two pieces of arithmetic, where the damage arc points and how the health reads, and
// what of it the pause panel hides, its plates included.
#include "combat/PlayerHud.h"

#include <gtest/gtest.h>

#include <utility>

#include "app/Game.h"
#include "engine/Runtime.h"
#include "flow/GamePlay.h"
#include "platform/SceneObjects.h"
#include "platform/Widgets.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

TEST(PlayerHud, TheArcPointsAtTheAttackerClockwiseFromAhead) {
    struct Case {
        Vec3 forward, target;
        float bearing;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 10}, 0},       {{0, 0, 1}, {10, 0, 0}, 90},  {{0, 0, 1}, {-10, 0, 0}, -90},
        {{0, 0, 1}, {0, 0, -10}, 180},    {{1, 0, 0}, {0, 0, -10}, 90}, {{0, -1, 1}, {0, 30, 10}, 0},
        {{0, 0, 1}, {-10, 0, -10}, -135},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PlayerHud::ScreenBearing({0, 0, 0}, c.forward, c.target), c.bearing, 0.01f)
            << c.target.x << " " << c.target.z;
}

TEST(PlayerHud, HealthReadsGreenThenAmberThenRed) {
    EXPECT_EQ(PlayerHud::HealthColour(1.0f), "#7DFC99FF");
    EXPECT_EQ(PlayerHud::HealthColour(0.7f), "#7DFC99FF");
    EXPECT_EQ(PlayerHud::HealthColour(0.35f), "#FFB83DFF");
    EXPECT_EQ(PlayerHud::HealthColour(0.0f), "#FF3B30FF");
    EXPECT_EQ(PlayerHud::HealthColour(-3.0f), "#FF3B30FF");
    // Falling health only ever loses green.
    int lastGreen = 256;
    for (float s = 1.0f; s >= 0; s -= 0.05f) {
        int g = std::stoi(PlayerHud::HealthColour(s).substr(3, 2), nullptr, 16);
        EXPECT_LE(g, lastGreen) << s;
        lastGreen = g;
    }
}

// The rounds and the health go with the crosshair while a panel is up, and the plates under them
// too: an empty plate would sit beside the panel's buttons.
TEST(PlayerHud, APanelHidesTheReadoutsWithTheirPlates) {
    app::Game::Install();
    test::InContentScene("GamePlay SandStorm", [](engine::Runtime& rt) {
        rt.Frame();
        GamePlay* mission = FindObjectOfType<GamePlay>();
        ASSERT_TRUE(mission);
        mission->StartGame();
        rt.Frame();
        // Whether the readout's text and its plate are drawn.
        auto drawn = [](const char* path) -> std::pair<bool, bool> {
            GameObject* go = FindObject(path, true);
            const Text* text = go ? go->GetComponent<Text>() : nullptr;
            const Image* plate = go ? go->GetComponent<Image>() : nullptr;
            return {text && text->enabled(), plate && plate->enabled()};
        };
        const char* readouts[] = {"Canvas/HUD/Ammo", "Canvas/HUD/Health"};
        for (const char* path : readouts) EXPECT_EQ(drawn(path), std::pair(true, true)) << path;
        mission->Pause();
        rt.Frame();
        for (const char* path : readouts) EXPECT_EQ(drawn(path), std::pair(false, false)) << path;
        mission->Resume();
        rt.Frame();
        for (const char* path : readouts) EXPECT_EQ(drawn(path), std::pair(true, true)) << path;
        // A plate that goes and one put in its place: the HUD follows the new one.
        GameObject* ammo = FindObject("Canvas/HUD/Ammo");
        ASSERT_TRUE(ammo && ammo->GetComponent<Image>());
        Destroy(ammo->GetComponent<Image>());
        rt.Frame();
        ASSERT_EQ(ammo->GetComponent<Image>(), nullptr);
        Image* fresh = ammo->AddComponent<Image>();
        mission->Pause();
        rt.Frame();
        EXPECT_FALSE(fresh->enabled());
        mission->Resume();
        rt.Frame();
        EXPECT_TRUE(fresh->enabled());
    });
    app::Game::Uninstall();
}

}  // namespace
}  // namespace ws
