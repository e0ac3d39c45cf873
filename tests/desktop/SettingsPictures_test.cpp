// The settings screen as drawn from the main menu: its title, its sliders and its key buttons,
// clear of the banners; a click on a switch changes what it says at once, and the interface
// scale grows the screen at once.
#include <gtest/gtest.h>

#include <string>

#include "desktop/WindowTour.h"

namespace ws {
namespace {

using test::LaidOut;
using test::Picture;
using test::RunTour;
using test::Tour;

const char* kSettingsTour = R"(until-scene MainMenu 10
advance 3
mouse-click Canvas/MainPanel/SettingsButton
frames 2
expect-banners-clear 2
screenshot {dir}/settings.png
mouse-click Canvas/SettingsPanel/InvertYRow/Button
frames 2
expect int InvertY 1
screenshot {dir}/inverted.png
mouse-click Canvas/SettingsPanel/ScaleRow/UpButton
frames 2
expect float InterfaceScale 1.1
screenshot {dir}/bigger.png
)";

bool Gold(int r, int g, int b) { return r > 200 && g > 140 && g < 210 && b < 90; }
bool Blue(int r, int g, int b) { return b > 150 && r < 90 && g > 80 && g < 150; }
bool White(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

TEST(SettingsPictures, TheSettingsScreenAsDrawnAndChangedByClicks) {
#ifdef WS_SANITIZED
    GTEST_SKIP() << "the software renderer is not built with the sanitizers";
#endif
    Tour tour = RunTour(kSettingsTour);
    ASSERT_EQ(tour.code, 0) << tour.output;
    Picture p = tour.Load("settings.png"), inverted = tour.Load("inverted.png"),
            bigger = tour.Load("bigger.png");
    ASSERT_EQ(p.w, 1280);
    const std::string scene = "MainMenu", root = "Canvas/SettingsPanel/";
    Rect title = LaidOut(scene, root + "Title");
    EXPECT_GT(p.Count(title, Gold), 500) << "the title";
    for (const char* row : {"MasterRow", "MusicRow", "EffectsRow", "SensitivityRow"}) {
        SCOPED_TRACE(row);
        Rect slider = LaidOut(scene, root + row + "/Slider");
        EXPECT_GT(p.Count(slider, Gold), 40) << "the slider's fill";
        Rect label = LaidOut(scene, root + row + "/Label");
        EXPECT_GT(p.Count(label, [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }), 40)
            << "its label";
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Rect key = LaidOut(scene, root + "Keys/Key" + std::to_string(i));
        int n = int(key.w * key.h);
        EXPECT_GT(p.Count(key, Blue), n / 3) << "a button";
        EXPECT_GT(p.Count(key, White), n / 60) << "with its action and key";
    }
    Rect invert = LaidOut(scene, root + "InvertYRow/Button");
    int changed = 0;
    for (int y = int(invert.y); y < int(invert.y + invert.h); ++y)
        for (int x = int(invert.x); x < int(invert.x + invert.w); ++x)
            changed += p.Difference(inverted, x, y) > 150;
    EXPECT_GT(changed, 30) << "OFF became ON";
    // Scaled up by a tenth, the title's letters take more room than they did.
    Rect around{title.x - 80, title.y - 20, title.w + 160, title.h + 40};
    EXPECT_GT(bigger.Count(around, Gold), p.Count(around, Gold) * 11 / 10);
    std::filesystem::remove_all(tour.dir);
}

}  // namespace
}  // namespace ws
