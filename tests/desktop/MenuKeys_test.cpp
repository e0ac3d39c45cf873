// The menus and dialogs without a mouse: the arrows, Tab and Enter, and a controller's d-pad, A
// and B move a visible focus and press, in the window under Xvfb: from the main menu to the
// level map, a mode chosen, back by the BACK button, the exit dialog opened by B and answered
// NO, the focus kept inside the dialog while it is up; a mission's objective panel, where the first
// key lands on START (not on the text, which a tap shows whole) and Enter starts the mission.
#include <gtest/gtest.h>

#include "desktop/WindowTour.h"

namespace ws::test {
namespace {

const char* const kMenuKeysTour = R"(frames 1
load-scene MainMenu
frames 2
expect-focus none
screenshot {dir}/none.png
press-key Down
expect-focus Canvas/MainPanel/PlayButton
screenshot {dir}/play.png
press-key Down
expect-focus Canvas/MainPanel/ArmoryButton
press-key Right
expect-focus Canvas/MainPanel/FreeCashButton
press-key Up
expect-focus Canvas/MainPanel/PlayButton
press-key Tab shift
press-key Tab
expect-focus Canvas/MainPanel/PlayButton
press-key Return
until-scene LevelSelection 5
frames 2
expect-focus none
pad-button dpdown
expect-focus Canvas/LevelMap/ModeButtons/Mode0
pad-button dpright
expect-focus Canvas/LevelMap/ModeButtons/Mode1
pad-button a
frames 2
expect line show Canvas/LevelMap/ModeButtons/Mode1/Focus
press-key Tab shift
press-key Tab shift
press-key Tab shift
expect-focus Canvas/LevelMap/BackButton
press-key Return
frames 30
expect-focus none
pad-button b
frames 2
expect line show Canvas/ExitDialogue
pad-button dpdown
expect-focus Canvas/ExitDialogue/YesButton
pad-button dpright
expect-focus Canvas/ExitDialogue/NoButton
pad-button a
frames 2
expect line hide Canvas/ExitDialogue
expect no-line quit
set-int SelectedLevel 2
set-static GameManager.ModeNum 2
load-scene "GamePlay Zombie"
frames 2
expect shown GamePlay.ObjectiveDG
press-key Down
expect-focus Canvas/ObjectiveDG/StartButton
press-key Tab
expect-focus Canvas/ObjectiveDG/StartButton
press-key Return
frames 2
expect hidden GamePlay.ObjectiveDG
)";

bool Gold(int r, int g, int b) { return r > 220 && g > 180 && g < 230 && b < 120; }

TEST(MenuKeys, TheFocusMovesShowsAndPresses) {
    WS_NEEDS_SOFTWARE_RENDERER();
    Tour tour = RunTour(kMenuKeysTour);
    ASSERT_EQ(tour.code, 0) << tour.output;
    // The ring: a gold frame just outside PLAY once focused, none before.
    const Rect play = LaidOut("MainMenu", "Canvas/MainPanel/PlayButton");
    ASSERT_GT(play.w, 100);
    const Rect above{play.x, play.y - 12, play.w, 10}, below{play.x, play.y + play.h + 2, play.w, 10};
    Picture none = tour.Load("none.png"), focused = tour.Load("play.png");
    ASSERT_EQ(focused.w, 1280);
    for (const Rect& band : {above, below}) {
        EXPECT_LT(none.Count(band, Gold), int(band.w) / 10);
        EXPECT_GT(focused.Count(band, Gold), int(band.w));
    }
}

}  // namespace
}  // namespace ws::test
