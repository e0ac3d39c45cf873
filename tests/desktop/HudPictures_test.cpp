// The mission's HUD as drawn: the gun and its rounds, the hit markers of a body hit, a head hit
// and a kill, the reload line, and the damage arc towards the attacker. Coarse checks of
// screenshots of one tour under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/WindowTour.h"

namespace ws::test {
namespace {

// The AK-47 against the first zombie of a level: a body hit, a head hit that does not kill, a
// kill, a reload, a hit from the zombie ahead.
const std::string kHudTour = MissionStart("Zombie", 2, "set-static GameManager.GunNum 2\n") + R"(advance 6
aim "Zombie 1"
frames 1
screenshot {dir}/aim.png
set-field Weapon.damage 1
fire 1
frames 2
screenshot {dir}/body.png
advance 1
aim "Zombie 1" part=head
fire 1
frames 2
screenshot {dir}/head.png
advance 1
set-field Weapon.damage 5000
fire 1
frames 2
screenshot {dir}/kill.png
advance 1
hold Reload
frames 1
release Reload
frames 2
screenshot {dir}/reload.png
aim "Zombie 2"
hurt-player 10 "from=Zombie 2"
frames 2
screenshot {dir}/hurt.png
)";

// Pixels on the four diagonals round the centre, clear of the crosshair's own ticks.
template <class F>
int OnDiagonals(const Picture& p, F pick) {
    int n = 0;
    for (int d = 8; d <= 20; ++d)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const uint8_t* c = p.At(640 + sx * d, 360 + sy * d);
                n += pick(int(c[0]), int(c[1]), int(c[2])) ? 1 : 0;
            }
    return n;
}

bool Gold(int r, int g, int b) { return r > 200 && g > 140 && g < 230 && b < 120; }
bool Red(int r, int g, int b) { return r > 180 && g < 110 && b < 110; }

TEST(HudPictures, RoundsMarkersReloadAndTheDamageArc) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kHudTour);
    ASSERT_EQ(tour.code, 0) << tour.output;
    Picture aim = tour.Load("aim.png"), body = tour.Load("body.png"), head = tour.Load("head.png"),
            kill = tour.Load("kill.png"), reload = tour.Load("reload.png"), hurt = tour.Load("hurt.png");
    ASSERT_EQ(aim.w, 1280);
    {
        SCOPED_TRACE("the rounds and the gun's name at the lower right");
        Rect ammo = LaidOut("GamePlay Zombie", "Canvas/HUD/Ammo");
        Rect name = LaidOut("GamePlay Zombie", "Canvas/HUD/GunName");
        ASSERT_GT(ammo.w, 50);
        int n = int(ammo.w * ammo.h);
        EXPECT_GT(aim.Count(ammo, White), n / 60) << "digits";
        EXPECT_LT(aim.Count(ammo, White), n / 3) << "digits, not a block";
        EXPECT_GT(aim.Count(name, White), int(name.w * name.h) / 80) << "the gun's name";
        // 30 rounds, then 29 after the body hit: the counter's pixels change.
        int changed = 0;
        for (int y = int(ammo.y); y < int(ammo.y + ammo.h); ++y)
            for (int x = int(ammo.x); x < int(ammo.x + ammo.w); ++x)
                changed += aim.Difference(body, x, y) > 120;
        EXPECT_GT(changed, 20) << "the count follows the shots";
    }
    {
        SCOPED_TRACE("a hit marker on the crosshair, its own for a head hit and for a kill");
        EXPECT_LT(OnDiagonals(aim, White), 4) << "nothing on the diagonals before a hit";
        EXPECT_GT(OnDiagonals(body, White), 12) << "the body hit's white marker";
        EXPECT_GT(OnDiagonals(head, Gold), 12) << "the head hit's gold marker";
        EXPECT_LT(OnDiagonals(head, White), 6);
        EXPECT_GT(OnDiagonals(kill, Red), 12) << "the kill's red marker";
        EXPECT_LT(OnDiagonals(reload, Red) + OnDiagonals(reload, White) + OnDiagonals(reload, Gold), 10)
            << "the marker goes again";
    }
    {
        SCOPED_TRACE("the reload line under the crosshair");
        Rect line = LaidOut("GamePlay Zombie", "Canvas/HUD/Reloading");
        EXPECT_GT(reload.Count(line, Gold), int(line.w * line.h) / 100);
        EXPECT_LT(kill.Count(line, Gold), 5);
    }
    {
        SCOPED_TRACE("the damage arc at the top edge, towards the zombie ahead");
        Rect arc = LaidOut("GamePlay Zombie", "Canvas/HUD/DamageArc");
        Rect left{20, 200, 80, 300}, right{1180, 200, 80, 300};
        EXPECT_GT(hurt.Count(arc, Red), 150);
        EXPECT_LT(aim.Count(arc, Red), 20);
        EXPECT_LT(hurt.Count(left, Red) + hurt.Count(right, Red), hurt.Count(arc, Red) / 4)
            << "not at the sides";
    }
    std::filesystem::remove_all(tour.dir);
}

// A SandStorm level won with three head shots: the level-complete panel and its account.
const std::string kEndTour = MissionStart("SandStorm", 2, "set-int Cash 1000\n") + R"(advance 3
screenshot {dir}/play.png
advance 17
kill-active part=head
advance 3
kill-active
advance 3
kill-active part=head
advance 3
kill-active
advance 3
kill-active
advance 3
kill-active
advance 3
kill-active
advance 4
expect shown GamePlay.LevelCompleteDG
expect-banners-clear 1
screenshot {dir}/complete.png
)";

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

float MedianLuma(const Picture& p, const Rect& r) {
    std::vector<float> l;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x) l.push_back(p.Luma(x, y));
    if (l.empty()) return 0;
    std::nth_element(l.begin(), l.begin() + long(l.size() / 2), l.end());
    return l[l.size() / 2];
}

// The same tour: the mission's start in the pale desert, then its end panel.
TEST(HudPictures, TheEndPanelLabelsEveryLineAndKeepsClearOfItsButtonsAndBanner) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kEndTour);
    ASSERT_EQ(tour.code, 0) << tour.output;
    {
        // Each of the HUD's numbers sits on a dark plate of its own: whatever lies behind it
        // (a dropped medkit, the bright sand and sky here) cannot blend with its digits.
        Picture play = tour.Load("play.png");
        ASSERT_EQ(play.w, 1280);
        for (const char* number : {"Timer", "Kills", "Health", "Ammo"}) {
            SCOPED_TRACE(number);
            Rect r = LaidOut("GamePlay SandStorm", std::string("Canvas/HUD/") + number);
            ASSERT_GT(r.w, 50);
            Rect beside{r.x + r.w + 8, r.y, 24, r.h};
            if (beside.x + beside.w > 1280) beside.x = r.x - 32;
            EXPECT_GT(MedianLuma(play, beside), 140) << "a bright scene beside it";
            EXPECT_LT(MedianLuma(play, r), 110) << "a dark plate behind the digits";
            EXPECT_GT(play.Count(r, White) +
                          play.Count(r, [](int rr, int g, int b) { return g > 200 && rr > 100 && b > 120; }),
                      int(r.w * r.h) / 40)
                << "its digits";
        }
        // The kill count says what it counts: its label, on the plate and left of the digits.
        Rect plate = LaidOut("GamePlay SandStorm", "Canvas/HUD/Kills"),
             label = LaidOut("GamePlay SandStorm", "Canvas/HUD/Kills/Label"),
             count = LaidOut("GamePlay SandStorm", "Canvas/HUD/Kills/Count");
        ASSERT_GT(label.w, 40);
        EXPECT_GE(label.x, plate.x);
        EXPECT_LE(label.x + label.w, count.x + 1) << "the label keeps left of the count";
        EXPECT_LE(count.x + count.w, plate.x + plate.w + 1);
        EXPECT_GT(play.Count(label, [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }),
                  int(label.w * label.h) / 40)
            << "its letters";
    }
    Picture p = tour.Load("complete.png");
    ASSERT_EQ(p.w, 1280);
    const std::string scene = "GamePlay SandStorm";
    // The medium banner the panel brings, 300x250 at the lower left of a 1280x720 window.
    const Rect banner{0, 720 - 250, 300, 250};
    std::vector<Rect> buttons;
    for (const char* b : {"NextButton", "RestartButton", "MainMenuButton", "RateButton"})
        buttons.push_back(LaidOut(scene, std::string("Canvas/LevelCompleteDG/") + b));
    auto light = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };
    auto bright = [](int r, int g, int b) { return r + g + b > 420; };
    for (const char* line : {"ScoreParent/ScoreText", "ScoreParent/HeadshotText",
                             "ScoreParent/TotalScoreText", "Summary/KillsText", "Summary/HeadshotsText",
                             "Summary/TimeUsedText", "Summary/HitCashText", "Summary/BalanceText"}) {
        SCOPED_TRACE(line);
        Rect row = LaidOut(scene, std::string("Canvas/") + line);
        ASSERT_GT(row.w, 100);
        // The label at the left, the value at the right, with room between.
        Rect left{row.x, row.y, row.w * 0.35f, row.h},
            right{row.x + row.w * 0.8f, row.y, row.w * 0.2f, row.h};
        EXPECT_GT(p.Count(left, light), int(left.w * left.h) / 40) << "its label";
        EXPECT_GT(p.Count(right, bright), int(right.w * right.h) / 40) << "its value";
        EXPECT_FALSE(Overlap(row, banner)) << "clear of the banner";
        for (const Rect& b : buttons) EXPECT_FALSE(Overlap(row, b)) << "clear of the buttons";
    }
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_GT(buttons[i].y, buttons[i - 1].y + buttons[i - 1].h - 1);
    std::filesystem::remove_all(tour.dir);
}

}  // namespace
}  // namespace ws::test
