// The HUD's two pieces of arithmetic: where the damage arc points and how the health reads.
#include "combat/PlayerHud.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ws
