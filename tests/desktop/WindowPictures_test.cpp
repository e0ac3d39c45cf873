// The game in its window, under Xvfb with Mesa's software renderer: one tour of the menus and a
// mission, played through the window's own events (a mouse click on Play, the focus lost in
// play), takes screenshots, and coarse checks of them fail when the renderer draws nothing, the
// wrong thing or in the wrong place. No golden pictures: drivers differ in the last bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/WindowTour.h"

namespace ws::test {
namespace {

namespace fs = std::filesystem;

const std::string kTour = R"(frames 2
until-scene MainMenu 10
frames 2
screenshot {dir}/menu.png
mouse-click Canvas/MainPanel/PlayButton
until-scene LevelSelection 5
frames 2
screenshot {dir}/levels.png
)" + MissionStart("Zombie", 2) +
                          R"(advance 6
aim "Zombie 1"
frames 1
screenshot {dir}/enemy.png
hit "Zombie 1" 5
frames 1
screenshot {dir}/hit.png
kill-active
advance 7
screenshot {dir}/no-enemy.png
focus-lost
frames 1
expect shown GamePlay.PauseDG
advance 0.5
ad-close
frames 2
screenshot {dir}/pause.png
)";

// One run of the window for every check: starting Xvfb is the slow part.
TEST(WindowPictures, MenusAndAMissionAsDrawn) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kTour);
    ASSERT_EQ(tour.code, 0) << tour.output;
    // No sound card under Xvfb: one line of the game's own, none of the sound library's.
    EXPECT_EQ(tour.output.find("ALSA lib"), std::string::npos) << tour.output;
    {
        SCOPED_TRACE("the menu is drawn at the window's size, not blank");
        Picture p = tour.Load("menu.png");
        ASSERT_EQ(p.w, 1280);
        ASSERT_EQ(p.h, 720);
        std::map<uint32_t, int> colours;
        for (int y = 0; y < p.h; y += 4)
            for (int x = 0; x < p.w; x += 4) {
                const uint8_t* c = p.At(x, y);
                colours[uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]]++;
            }
        EXPECT_GT(colours.size(), 30u);
    }
    {
        SCOPED_TRACE("the Play button's panel carries letters");
        Rect r = LaidOut("MainMenu", "Canvas/MainPanel/PlayButton");
        ASSERT_GT(r.w, 50);
        Picture p = tour.Load("menu.png");
        int white = 0, panel = 0, n = 0;
        const uint8_t* bg = p.At(4, 360);  // the top corners hold the small banners
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x, ++n) {
                white += p.White(x, y);
                panel += ColourDistance(p.At(x, y), bg) > 60;
            }
        EXPECT_GT(panel, n / 2) << "the panel covers the button's rectangle";
        EXPECT_GT(white, n / 100) << "letters inside the button";
        EXPECT_LT(white, n / 2) << "letters, not a white block";
        EXPECT_LT(ColourDistance(p.At(int(r.x) - 40, int(r.y + r.h / 2)), bg), 30) << "no panel beside it";
    }
    {
        // A caption on two lines fills a narrow button to its edges: each sits on one line.
        Picture p = tour.Load("menu.png");
        for (const char* button : {"MoreGamesButton", "SettingsButton", "CrossPromoButton"}) {
            SCOPED_TRACE(button);
            Rect r = LaidOut("MainMenu", std::string("Canvas/MainPanel/") + button);
            ASSERT_GT(r.h, 20);
            int top = p.h, bottom = -1;
            for (int y = int(r.y); y < int(r.y + r.h); ++y)
                for (int x = int(r.x); x < int(r.x + r.w); ++x)
                    if (p.White(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
            EXPECT_GT(bottom, top) << "a caption";
            EXPECT_LT(bottom - top, r.h / 2) << "on one line";
        }
    }
    {
        SCOPED_TRACE("the level map shows its numbers and titles");
        Picture p = tour.Load("levels.png");
        int white = 0;
        for (int y = 0; y < p.h; y += 2)
            for (int x = 0; x < p.w; x += 2) white += p.White(x, y);
        EXPECT_GT(white, 500);
    }
    {
        SCOPED_TRACE("the crosshair sits at the centre in play");
        Picture p = tour.Load("no-enemy.png");
        int near = 0, far = 0;
        for (int dy = -24; dy < 24; ++dy)
            for (int dx = -24; dx < 24; ++dx) {
                near += p.White(640 + dx, 360 + dy);
                far += p.White(640 + 300 + dx, 360 + dy);
            }
        EXPECT_GT(near, 30);
        EXPECT_LT(far, near / 3);
    }
    {
        SCOPED_TRACE("a hit zombie's health bar is a bar: no white knob above it");
        Picture before = tour.Load("enemy.png"), hit = tour.Load("hit.png");
        int changed = 0, white = 0;
        for (int y = 100; y < 338; ++y)  // above the cash the hit pays, which shows at the crosshair
            for (int x = 520; x < 760; ++x) {
                if (std::abs(x - 640) < 6) continue;  // the crosshair's upper tick
                changed += hit.Difference(before, x, y) > 60;
                white += hit.White(x, y) && !before.White(x, y);
            }
        EXPECT_GT(changed, 20) << "the bar shows over the zombie";
        EXPECT_LT(white, 8) << "no white knob on it";
    }
    {
        SCOPED_TRACE("an enemy in front of the camera covers what is behind it");
        Picture with = tour.Load("enemy.png"), without = tour.Load("no-enemy.png");
        ASSERT_EQ(with.w, without.w);
        int changed = 0, n = 0;
        for (int y = 330; y < 420; ++y)
            for (int x = 630; x < 650; ++x, ++n) changed += with.Difference(without, x, y) > 40;
        EXPECT_GT(changed, n / 10);
    }
    {
        SCOPED_TRACE("the pause panel darkens the world behind it");
        Picture play = tour.Load("no-enemy.png"), pause = tour.Load("pause.png");
        Rect strip{10, 150, 200, 300};  // clear of the panel's buttons, the HUD's texts and the banners
        float before = play.MeanLuma(strip), after = pause.MeanLuma(strip);
        EXPECT_GT(before, 3);
        EXPECT_LT(after, before * 0.75f) << before << " -> " << after;
    }
    fs::remove_all(tour.dir);
}

// The phone's controls on a desktop (--touch): fingers on the drawn sticks and buttons reach the
// mission through the touch rig, as on a phone.
const std::string kTouch = MissionStart("Zombie", 2) + R"(frames 2
screenshot {dir}/touch.png
finger Canvas/HUD/Controls/MoveStick 0 -400
frames 1
expect field InputControl.moveY 1
expect field InputControl.moveX 0
finger Canvas/HUD/Controls/Fire
frames 1
expect field InputControl.fireHold true
fingers-up
frames 1
expect field InputControl.fireHold false
expect field InputControl.moveY 0
)";

TEST(WindowPictures, FingersOnTheDrawnControlsDriveTheMission) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kTouch, "--touch");
    ASSERT_EQ(tour.code, 0) << tour.output;
    Rect fire = LaidOut("GamePlay Zombie", "Canvas/HUD/Controls/Fire");
    ASSERT_GT(fire.w, 20);
    Picture p = tour.Load("touch.png");
    int white = 0, n = 0;
    for (int y = int(fire.y); y < int(fire.y + fire.h); ++y)
        for (int x = int(fire.x); x < int(fire.x + fire.w); ++x, ++n) white += p.White(x, y);
    EXPECT_GT(white, n / 200) << "the button's label is drawn where the scene puts it";
    fs::remove_all(tour.dir);
}

// At a keyboard, level 1's objective names the keys and the mouse, not the phone's sticks.
TEST(WindowPictures, TheFirstObjectiveNamesTheKeyboardAndMouse) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour t = RunTour(R"(set-int SelectedLevel 0
set-static GameManager.ModeNum 0
load-scene "GamePlay SandStorm"
frames 2
call AnimatedDailog.TextComplete
frames 3
expect text AnimatedDailog.textArea "Training ground. Move with W A S D, aim with the mouse, and fire with the left mouse button. Clear the three targets in the dunes."
)");
    EXPECT_EQ(t.code, 0) << t.output;
    fs::remove_all(t.dir);
}

// Level 1's HOW TO PLAY panel: the player reads with the mission frozen, and switching away pauses
// it as in any other level; resuming goes back to the panel, still frozen.
const std::string kTutorial = MissionStart("Zombie", 0, "", false) + R"(frames 2
expect shown GamePlay.Tutorial
focus-lost
frames 1
expect shown GamePlay.PauseDG
advance 6
mouse-click Canvas/PauseDG/ResumeButton
frames 1
expect hidden GamePlay.PauseDG
expect shown GamePlay.Tutorial
expect time-scale 0
mouse-click Canvas/HUD/Tutorial/GotItButton
frames 1
expect hidden GamePlay.Tutorial
expect time-scale 1
)";

TEST(WindowPictures, TheTutorialPausesWhenTheWindowLosesTheFocus) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kTutorial);
    EXPECT_EQ(tour.code, 0) << tour.output;
    fs::remove_all(tour.dir);
}

// Aiming down the sights, with every gun: its sights come to the middle of the view, right under
// the crosshair, and none of the gun covers the crosshair or most of the view.
TEST(WindowPictures, AimingBringsEveryGunsSightsUnderTheCrosshair) {
    WS_NEEDS_SOFTWARE_RENDERER();
    const char* guns[] = {"m9", "mp5", "ak47", "m4a1", "spas12", "m249", "awm"};
    std::string tour = "frames 1\n";
    for (int g = 0; g < 7; ++g) {
        const std::string gun = std::to_string(g);
        tour += MissionStart("Scifi", 3,
                             "set-int Gun" + gun + " 1\nset-static GameManager.GunNum " + gun + "\n") +
                "hold Zoom\nadvance 1\nscreenshot {dir}/" + guns[g] + ".png\nrelease Zoom\n";
    }
    Tour t = RunTour(tour);
    ASSERT_EQ(t.code, 0) << t.output;
    for (const char* gun : guns) {
        SCOPED_TRACE(gun);
        std::ifstream in(t.dir / (std::string(gun) + ".png.json"));
        nlohmann::json drawn = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(drawn.is_discarded());
        Rect r;
        for (const auto& m : drawn["models"])
            if (m["model"] == gun) r = {m["rect"][0], m["rect"][1], m["rect"][2], m["rect"][3]};
        ASSERT_GT(r.w, 0) << "the gun in hand is drawn";
        EXPECT_GT(r.y, 360 + 26) << "below the crosshair's lower tick";
        EXPECT_LT(r.y, 360 + 110) << "its sights near the middle of the view";
        EXPECT_LT(r.x, 640);
        EXPECT_GT(r.x + r.w, 640) << "centred under the crosshair";
        EXPECT_LT(r.w * r.h, 0.2f * 1280 * 720) << "the view stays open";
    }
    fs::remove_all(t.dir);
}

// How the enemies stand out from what is behind them, per mode: each mode's level-4 wave in view,
// the camera on three of its enemies in turn, each frame drawn with the enemies and without them
// (what stands behind them). Over the enemies' pixels: the mean of each pixel's luminance
// difference (0-255), the share of pixels lost in the background (a difference under 20), and,
// printed only, the contrast of the enemies' mean luminance against the background's
// ((Le - Lb) / (Le + Lb), its size; bodies of light and dark parts cancel out in it). Scifi, the
// dark station, is held to the other two modes' level: their mean.
TEST(WindowPictures, EnemiesStandOutInEveryMode) {
    WS_NEEDS_SOFTWARE_RENDERER();
    struct Mode {
        const char* scene;
        const char* enemy;
        double pixel = 0, means = 0, lost = 0;
        long pixels = 0;
    } modes[] = {{"SandStorm", "Soldier"}, {"Scifi", "Trooper"}, {"Zombie", "Zombie"}};
    std::string tour;
    for (int m = 0; m < 3; ++m) {
        tour += "frames 1\n" +
                MissionStart(modes[m].scene, 3, "set-int Gun2 1\nset-static GameManager.GunNum 2\n") +
                "advance 14\n";
        for (int k = 1; k <= 3; ++k) {
            std::string shot = "{dir}/" + std::string(modes[m].scene) + std::to_string(k);
            tour += "aim \"" + std::string(modes[m].enemy) + " " + std::to_string(k) +
                    "\"\nframes 1\nscreenshot " + shot + ".png\nscreenshot " + shot +
                    "-behind.png without-enemies\n";
        }
    }
    Tour t = RunTour(tour);
    ASSERT_EQ(t.code, 0) << t.output;
    for (Mode& m : modes) {
        double diff = 0, le = 0, lb = 0, lost = 0;
        for (int k = 1; k <= 3; ++k) {
            std::string shot = std::string(m.scene) + std::to_string(k);
            Picture with = t.Load(shot + ".png"), behind = t.Load(shot + "-behind.png");
            ASSERT_EQ(with.w, behind.w);
            for (int y = 0; y < with.h; ++y)
                for (int x = 0; x < with.w; ++x) {
                    if (with.Difference(behind, x, y) <= 3) continue;  // not an enemy's pixel
                    ++m.pixels;
                    const double d = std::abs(with.Luma(x, y) - behind.Luma(x, y));
                    diff += d;
                    lost += d < 20;
                    le += with.Luma(x, y);
                    lb += behind.Luma(x, y);
                }
        }
        ASSERT_GT(m.pixels, 2000) << m.scene << ": enemies in view";
        m.pixel = diff / double(m.pixels);
        m.means = std::abs(le - lb) / std::max(le + lb, 1.0);
        m.lost = lost / double(m.pixels);
        std::printf("enemy contrast %-9s pixels %6ld  mean pixel difference %5.1f  lost %.3f  means %.3f\n",
                    m.scene, m.pixels, m.pixel, m.lost, m.means);
    }
    const Mode &sand = modes[0], &scifi = modes[1], &zombie = modes[2];
    EXPECT_GE(scifi.pixel, (sand.pixel + zombie.pixel) / 2);
    EXPECT_LE(scifi.lost, (sand.lost + zombie.lost) / 2);
    fs::remove_all(t.dir);
}

// The armory's gun turns on its stand: never over a button, and behind the dialogs that come over
// the screen (no pixel of it on the "Not enough coins" panel beside its OK button).
const char* kArmory = R"(frames 1
load-scene MainMenu
frames 2
click ArmoryButton
frames 2
click Gun2
frames 2
expect-models-clear
click Gun0
frames 2
click ChangeSkinBtn
frames 2
click Canvas/SkinShopPanel/SkinList/Groups/Gun0Skins/Skin1
frames 2
expect-models-clear
screenshot {dir}/skins.png
click Canvas/SkinShopPanel/SkinList/BuyBtn
frames 2
expect shown GunSkins.NotEnoughCoins
screenshot {dir}/not-enough.png
)";

TEST(WindowPictures, TheArmorysGunStaysOnItsStandBehindDialogs) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kArmory);
    ASSERT_EQ(tour.code, 0) << tour.output;
    Picture skins = tour.Load("skins.png"), dialog = tour.Load("not-enough.png");
    ASSERT_EQ(dialog.w, 1280);
    // The dialog and its OK button where the layout puts them (the scene holds the dialog hidden).
    const Rect panel{330, 210, 620, 300}, ok{540, 416, 200, 70};
    const uint8_t* face = dialog.At(int(panel.x) + 24, int(panel.y + panel.h) - 24);
    int off = 0, n = 0;
    for (int y = int(ok.y); y < int(ok.y + ok.h); ++y)
        for (int x = int(panel.x) + 16; x < int(panel.x + panel.w) - 16; ++x) {
            if (ok.Contains({float(x), float(y)})) continue;
            ++n;
            off += ColourDistance(dialog.At(x, y), face) > 40;
        }
    EXPECT_LT(off, n / 200) << "beside the OK button the dialog shows only its own face";
    // The gun was on screen before the dialog came: the check looks where it stood.
    int gun = 0;
    for (int y = 410; y < 530; ++y)
        for (int x = 340; x < 940; ++x) gun += ColourDistance(skins.At(x, y), skins.At(20, 470)) > 40;
    EXPECT_GT(gun, 500) << "the gun shows on its stand";
    fs::remove_all(tour.dir);
}

// Every screen a player meets, with the banners the game shows there, at several window sizes
// (the desktop's, a 20:9 phone's, the web page's canvas on a landscape phone): no banner may
// cover a control the player can reach (a tap there would be an ad's click, which ad networks
// count as invalid), no two controls overlap and the window's edge cuts no control and no text.
// "{check N}" checks the current screen at every size, with at least N banners up.
const char* kBannerTour = R"(until-scene MainMenu 10
advance 3
{check 2}
key escape
frames 1
advance 6
{check 3}
key escape
frames 1
key escape
frames 1
click Canvas/ExitDialogue/NoButton
advance 9
{check 2}
input-scheme keys
click Canvas/MainPanel/SettingsButton
frames 1
expect shown SettingsPanel.keysText
{check 2}
click Canvas/SettingsPanel/ScaleRow/UpButton
click Canvas/SettingsPanel/ScaleRow/UpButton
click Canvas/SettingsPanel/ScaleRow/UpButton
frames 1
expect float InterfaceScale 1.3
{check 2}
click Canvas/SettingsPanel/BackButton
frames 1
{check 2}
click Canvas/MainPanel/SettingsButton
frames 1
click Canvas/SettingsPanel/ScaleRow/DownButton
click Canvas/SettingsPanel/ScaleRow/DownButton
click Canvas/SettingsPanel/ScaleRow/DownButton
frames 1
click Canvas/SettingsPanel/BackButton
frames 1
input-scheme touch
click Canvas/MainPanel/CrossPromoButton
advance 6
{check 2}
click Canvas/CloseBtn
frames 1
click ArmoryButton
frames 2
{check 2}
click ChangeSkinBtn
frames 2
click Canvas/SkinShopPanel/SkinList/Groups/Gun0Skins/Skin1
frames 2
{check 2}
click Canvas/SkinShopPanel/SkinList/BuyBtn
frames 2
{check 2}
click Canvas/SkinShopPanel/NotEnoughCoins/OkBtn
frames 1
click Canvas/SkinShopPanel/SkinList/BackBtn
frames 2
click Canvas/GunShopPanel/GunsParent/GunScroll/NextBtn
frames 2
{check 2}
load-scene LevelSelection
frames 2
{check 2}
set-int SelectedLevel 0
set-static GameManager.ModeNum 2
load-scene "GamePlay Zombie"
frames 2
{check 2}
call GamePlay.StartGame
invulnerable on
frames 2
{check 2}
click GotItButton
advance 6
{check 2}
key escape
frames 1
advance 6
{check 3}
click Canvas/PauseDG/SettingsButton
frames 1
{check 3}
click Canvas/SettingsPanel/BackButton
frames 1
click ResumeButton
frames 1
call GamePlay.LevelFailed
frames 2
{check 3}
)";

// The window sizes every screen is checked at: the desktop's, a 20:9 phone's, the web page's canvas
// on a landscape phone.
const char* const kWindowSizes[] = {"1280 720", "800 600", "1024 768", "1920 1080", "2400 1080", "1688 780"};

// `checks` at every window size, then back to 1280x720.
std::string AtEverySize(const std::string& checks) {
    std::string block;
    for (const char* size : kWindowSizes) block += std::string("window-size ") + size + "\n" + checks;
    return block + "window-size 1280 720";
}

std::string WithChecks(std::string tour) {
    for (size_t at; (at = tour.find("{check ")) != std::string::npos;) {
        size_t end = tour.find('}', at);
        std::string least = tour.substr(at + 7, end - at - 7);
        tour.replace(
            at, end - at + 1,
            AtEverySize("expect-banners-clear " + least + "\nexpect-models-clear\nexpect-controls-apart\n"));
    }
    return tour;
}

TEST(WindowPictures, NoBannerCoversAControlAtAnyWindowSize) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(WithChecks(kBannerTour), "--touch", "2400x1440");
    EXPECT_EQ(tour.code, 0) << tour.output;
    fs::remove_all(tour.dir);
}

// A mission's panels come over its HUD, whose timer and kill count show dimmed through the
// backdrop: at every window size no panel's text lies over them, nor over another of its own.
TEST(WindowPictures, AMissionsPanelsKeepTheirTextsApartFromTheHud) {
    WS_NEEDS_SOFTWARE_RENDERER();
    const std::string apart = AtEverySize("frames 1\nexpect-texts-apart\n") + "\n";
    std::string tour =
        MissionStart("SandStorm", 0, "", false) + "frames 2\n" + apart +
        "click GotItButton\nset-int SelectedLevel 2\nload-scene \"GamePlay SandStorm\"\nadvance 8\n" + apart +
        "call GamePlay.StartGame\ninvulnerable on\nadvance 2\n" + apart + "call GamePlay.Pause\nframes 1\n" +
        apart + "call GamePlay.Resume\nadvance 20\n";
    for (int k = 0; k < 7; ++k) tour += "kill-active\nadvance 3\n";
    tour += "expect shown GamePlay.LevelCompleteDG\n" + apart + MissionStart("Zombie", 14) +
            "advance 1\ncall GamePlay.LevelFailed\nframes 2\n" + "expect shown GamePlay.LevelFailedDG\n" +
            apart;
    Tour t = RunTour(tour);
    EXPECT_EQ(t.code, 0) << t.output;
    fs::remove_all(t.dir);
}

}  // namespace
}  // namespace ws::test
