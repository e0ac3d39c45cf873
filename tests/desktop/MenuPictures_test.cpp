// Menu screens as drawn. The settings screen from the main menu: its title, its sliders and its
// key buttons, clear of the banners; a click on a switch changes what it says at once, and the
// interface scale grows the screen at once. The armory: pictures of the guns in the gun list and
// of the gun in each of its skins on the skin tiles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desktop/WindowTour.h"

namespace ws::test {
namespace {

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

int ColourDistanceAt(const Picture& p, int ax, int ay, int bx, int by) {
    return test::ColourDistance(p.At(ax, ay), p.At(bx, by));
}

bool Gold(int r, int g, int b) { return r > 200 && g > 140 && g < 210 && b < 90; }
bool Blue(int r, int g, int b) { return b > 150 && r < 90 && g > 80 && g < 150; }

TEST(MenuPictures, TheSettingsScreenAsDrawnAndChangedByClicks) {
    WS_NEEDS_SOFTWARE_RENDERER();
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

const char* kArmoryTour = R"(until-scene MainMenu 10
advance 3
mouse-click ArmoryButton
frames 3
screenshot {dir}/shop.png
click ChangeSkinBtn
frames 3
screenshot {dir}/skins.png
)";

// Distinct colours in a rectangle (to 4 bits a channel): a picture has many, a swatch one.
int Colours(const Picture& p, const Rect& r) {
    std::set<int> seen;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x) {
            const uint8_t* c = p.At(x, y);
            seen.insert((c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4));
        }
    return int(seen.size());
}

TEST(MenuPictures, TheArmoryShowsEachGunAndEachSkinAsAPicture) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kArmoryTour);
    ASSERT_EQ(tour.code, 0) << tour.output;
    Picture shop = tour.Load("shop.png"), skins = tour.Load("skins.png");
    ASSERT_EQ(shop.w, 1280);
    const std::string list = "Canvas/GunShopPanel/GunsParent/GunScroll/GunList/Gun";
    for (int g = 0; g < 7; ++g) {
        SCOPED_TRACE(g);
        Rect icon = LaidOut("MainMenu", list + std::to_string(g) + "/Icon");
        ASSERT_GT(icon.w, 40);
        EXPECT_GT(Colours(shop, icon), 12) << "a drawn gun, not a swatch";
        // The gun is darker than the light behind it: some pixels well below the backdrop.
        EXPECT_GT(shop.Count(icon, [](int r, int gr, int b) { return r + gr + b < 120; }), 20);
    }
    const std::string tiles = "Canvas/SkinShopPanel/SkinList/Groups/Gun0Skins/Skin";
    std::vector<Rect> pictures;
    for (int s = 0; s < 3; ++s)
        pictures.push_back(LaidOut("MainMenu", tiles + std::to_string(s) + "/Picture"));
    for (const Rect& r : pictures) EXPECT_GT(Colours(skins, r), 12);
    // The same gun in three finishes: the pictures differ, the most where the paint is.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            int differ = 0;
            for (int y = 0; y < int(pictures[a].h); ++y)
                for (int x = 0; x < int(pictures[a].w); ++x)
                    differ += ColourDistanceAt(skins, int(pictures[a].x) + x, int(pictures[a].y) + y,
                                               int(pictures[b].x) + x, int(pictures[b].y) + y) > 90;
            EXPECT_GT(differ, 300) << "skins " << a << " and " << b;
        }
    std::filesystem::remove_all(tour.dir);
}

}  // namespace
}  // namespace ws::test
