// The level map: what it chooses on start and on a mode choice, which tiles it marks, what it
// stores and reports, and which gameplay scene it starts.
#include "flow/Level_Selection.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "MenuScenes.h"
#include "game/GameManager.h"
#include "game/SoundCall.h"
#include "platform/PrefsStore.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/Widgets.h"

namespace ws {
namespace {

// Drives the level map in a small built game and checks what the player sees, what is stored and
// what is reported. A test fills the store first, then opens a map scene, because the map reads
// its unlocked levels in its start step and when a mode is chosen. Results are read back as tile
// pictures, store values and transcript lines, the last usually counted from a mark so that
// opening the map does not mix with the step under test. The mode number is static and outlives
// scenes, so it is cleared before and after a test.
class LevelSelectionTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A static pointer can outlast the runtime that set it, so it is cleared before the new
        // scenes with their own cue player are built.
        SoundCall::instance = nullptr;
        GameManager::ModeNum = 0;
        // The order matters: Open takes an index into this list, so 0 is the map with full pages
        // and 1 the one with short pages.
        Build(R"({"scenes": ["Map", "Short", "GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"]})");
        Scene("Map",
              std::string(R"({"objects": [)") + test::kCuePlayer + "," + test::LevelMapJson("Map") + "]}");
        // The root is named Map here as well, so the same object paths work in both map scenes.
        Scene("Short",
              std::string(R"({"objects": [)") + test::kCuePlayer + "," + test::LevelMapJson("Map", 4) + "]}");
        for (const char* s : {"GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"})
            Scene(s, R"({"objects": [{"name": "Mission"}]})");
    }
    void TearDown() override {
        GameManager::ModeNum = 0;
        EngineTest::TearDown();
    }

    // Opens the map scene with the store as given; the map's start step runs in the first frame.
    Level_Selection* Open(int sceneIndex = 0) {
        auto& rt = *rt_;
        rt.LoadScene(sceneIndex);
        rt.Frame();
        // The result is null if the scene holds no map, so tests that depend on that check it
        // first.
        return FindObjectOfType<Level_Selection>();
    }
    // Tile(2, 5) looks up Map/Page2/Tiles/L5 and gives its picture's name. An absent tile gives a
    // text that Page turns into a question mark rather than a crash.
    static std::string Tile(int mode, int level) {
        GameObject* t = test::Obj("Map/Page" + std::to_string(mode) + "/Tiles/L" + std::to_string(level));
        return t ? t->GetComponent<Image>()->sprite.name : "(no tile)";
    }
    // Tile pictures of one page: "u" unlocked, "s" selected, "." locked.
    static std::string Page(int mode, int tiles = 15) {
        std::string out;
        for (int i = 0; i < tiles; ++i) {
            std::string p = Tile(mode, i);
            out += p == "unlocked" ? 'u' : p == "selected" ? 's' : p == "locked" ? '.' : '?';
        }
        return out;
    }
    // Gives the details of one kind of line from the whole run, the opening of the map included.
    std::vector<std::string> Lines(const char* kind) const {
        std::vector<std::string> out;
        for (auto& l : rt_->transcript().lines())
            if (l.kind == kind) out.push_back(l.detail);
        return out;
    }
    // The current transcript length serves as a position; passing it to Since leaves out whatever
    // was logged before it.
    size_t Mark() const { return rt_->transcript().lines().size(); }
    std::vector<std::string> Since(size_t mark, const char* kind) const {
        std::vector<std::string> out;
        auto& lines = rt_->transcript().lines();
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].kind == kind) out.push_back(lines[i].detail);
        return out;
    }
};

TEST_F(LevelSelectionTest, OpensOnModeZeroWithItsHighestUnlockedLevelChosen) {
    Start(true);
    Prefs().SetInt("UnlockedLevel_SandStorm", 3);
    Prefs().SetInt("UnlockedLevel_Zombie", 9);
    Prefs().SetInt("SelectedLevel", 11);
    // Opening must put this back to 0, so the level comes from the SandStorm key (3) and not from
    // the Zombie key (9).
    GameManager::ModeNum = 2;  // the mode of the mission played last
    Level_Selection* map = Open();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GameManager::ModeNum, 0);
    EXPECT_EQ(map->unlockedLevel, 3);
    // With 3 as the highest unlocked level, tiles 0 to 2 are open, tile 3 is the chosen one and
    // the rest stay locked.
    EXPECT_EQ(Page(0), "uuus...........");
    EXPECT_EQ(Page(2), "...............") << "other pages are not touched";
    // The stored choice of 11 is overwritten: opening the map chooses again and does not restore
    // the earlier choice.
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 3);
    EXPECT_EQ(Lines("event"), std::vector<std::string>{"LevelSelected3"});
    EXPECT_TRUE(Lines("cue").empty());
}

TEST_F(LevelSelectionTest, FreshStoreChoosesTileZero) {
    Start(true);
    Open();
    EXPECT_EQ(Page(0), "s..............");
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 0);
    EXPECT_EQ(Lines("event"), std::vector<std::string>{"LevelSelected0"});
}

TEST_F(LevelSelectionTest, ModeChoiceShowsItsPageAndChoosesItsHighestLevel) {
    Start(true);
    Prefs().SetInt("UnlockedLevel_Zombie", 5);
    Level_Selection* map = Open();
    size_t mark = Mark();
    map->SelectMode(2);
    // The mode is reported before the level it leads to, and unlike opening the map, a mode choice
    // plays a cue.
    EXPECT_EQ(Since(mark, "event"), (std::vector<std::string>{"ModeSelected2", "LevelSelected5"}));
    EXPECT_EQ(Since(mark, "cue"), std::vector<std::string>{"NextSound"});
    EXPECT_EQ(GameManager::ModeNum, 2);
    EXPECT_EQ(map->modeNum, 2);
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 5);
    EXPECT_EQ(Page(2), "uuuuus.........");
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(test::Obj("Map/Page" + std::to_string(m))->activeSelf(), m == 2) << "page " << m;
        EXPECT_EQ(test::Obj("Map/Focus" + std::to_string(m))->activeSelf(), m == 2) << "highlight " << m;
    }
}

TEST_F(LevelSelectionTest, TapsMoveTheChoiceAndLockedTilesIgnoreThem) {
    Start(true);
    Prefs().SetInt("UnlockedLevel_Zombie", 5);
    Level_Selection* map = Open();
    map->SelectMode(2);
    // The choice starts at tile 5, moves to 2 and then to 4. A tile that loses the choice goes
    // back to unlocked, so 2 and 5 both end as "u".
    map->Level_Selects(2);
    map->Level_Selects(4);
    EXPECT_EQ(Page(2), "uuuusu.........");
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 4);

    size_t mark = Mark();
    // Levels 9 and 6 are both above the unlocked 5. Neither the call that only chooses nor the one
    // that also starts may store, report, play or load.
    map->Level_Selects(9);
    map->Level_Select(6);
    EXPECT_EQ(Page(2), "uuuusu.........");
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 4);
    EXPECT_TRUE(Since(mark, "event").empty());
    EXPECT_TRUE(Since(mark, "cue").empty());
    EXPECT_FALSE(test::Obj("Map/Loading")->activeSelf());
    // A scene change takes effect in a later frame, so frames are run before concluding that none
    // was asked for.
    rt_->Frame();
    rt_->Frame();
    EXPECT_EQ(Scenes::ActiveName(), "Map");
}

TEST_F(LevelSelectionTest, StartLoadsTheModesSceneBehindThePanel) {
    struct Case {
        int mode;
        const char* scene;
    };
    for (Case c : {Case{0, "GamePlay SandStorm"}, Case{1, "GamePlay Scifi"}, Case{2, "GamePlay Zombie"}}) {
        Start(true);
        Prefs().SetInt("UnlockedLevel_Scifi", 2);
        Prefs().SetInt("UnlockedLevel_Zombie", 5);
        Level_Selection* map = Open();
        // Opening the map has already chosen mode 0, so only the other modes need the call.
        if (c.mode) map->SelectMode(c.mode);
        size_t mark = Mark();
        map->StartGame();
        EXPECT_TRUE(test::Obj("Map/Loading")->activeSelf());
        EXPECT_EQ(Since(mark, "cue"), std::vector<std::string>{"StartSound"});
        // The expected level is the highest unlocked of the mode: nothing was stored for mode 0,
        // so it is 0; the others have 2 and 5 from above.
        int level = c.mode == 0 ? 0 : c.mode == 1 ? 2 : 5;
        EXPECT_EQ(Since(mark, "event"), std::vector<std::string>{"LevelStarted_" + std::to_string(c.mode) +
                                                                 "_Level_" + std::to_string(level)});
        // Waits at most three frames and stops on arrival, so a load that never happens fails the
        // check below instead of hanging.
        for (int i = 0; i < 3 && Scenes::ActiveName() != c.scene; ++i) rt_->Frame();
        EXPECT_EQ(Scenes::ActiveName(), c.scene);
        EXPECT_EQ(GameManager::ModeNum, c.mode) << "the mode outlives the map";
        // The runtime ends before its data folder is deleted, and the next pass then begins with
        // none of this pass's stored values.
        rt_.reset();
        std::filesystem::remove_all(dir_ / "data");
    }
}

TEST_F(LevelSelectionTest, ChooseAndStartSendsTheStartEventBeforeTheChoice) {
    Start(true);
    Prefs().SetInt("UnlockedLevel_SandStorm", 4);
    Level_Selection* map = Open();
    size_t mark = Mark();
    // Level 4 was chosen on opening. The start event already names the tapped level 3, although
    // the choice is reported after it; tile 4 then falls back to unlocked.
    map->Level_Select(3);
    EXPECT_EQ(Since(mark, "event"), (std::vector<std::string>{"LevelStarted_0_Level_3", "LevelSelected3"}));
    EXPECT_EQ(Page(0), "uuusu..........");
    for (int i = 0; i < 3; ++i) rt_->Frame();
    EXPECT_EQ(Scenes::ActiveName(), "GamePlay SandStorm");
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 3);
}

TEST_F(LevelSelectionTest, AModeWithoutASceneLeavesThePanelUpAndLoadsNothing) {
    Start(true);
    Level_Selection* map = Open();
    // Set directly, without SelectMode, because StartGame picks the scene by this number and only
    // 0 to 2 have one.
    GameManager::ModeNum = 3;
    size_t mark = Mark();
    map->StartGame();
    EXPECT_TRUE(test::Obj("Map/Loading")->activeSelf());
    EXPECT_TRUE(Since(mark, "event").empty());
    for (int i = 0; i < 5; ++i) rt_->Frame();
    EXPECT_EQ(Scenes::ActiveName(), "Map");
}

TEST_F(LevelSelectionTest, UnlockedValuesBeyondTheTilesDoNotBringTheScreenDown) {
    Start(true);
    Prefs().SetInt("UnlockedLevel_SandStorm", 2000000000);  // a store edited by hand
    Level_Selection* map = Open(1);                         // pages of 4 tiles
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Page(0, 4), "uuuu") << "no tile for the chosen level, so none shows it";
    // The index stops at the last tile of the page, 3 for four tiles, however large the stored
    // level is.
    EXPECT_EQ(map->temp, 3);
    map->SelectMode(7);  // a mode button the scene does not have
    // The mode number is taken as given, without a limit, while no page matches it and the three
    // existing ones are switched off.
    EXPECT_EQ(GameManager::ModeNum, 7);
    for (int m = 0; m < 3; ++m) EXPECT_FALSE(test::Obj("Map/Page" + std::to_string(m))->activeSelf());
}

TEST_F(LevelSelectionTest, AfterEverythingIsUnlockedEveryModeShowsAllTilesWithTheLastChosen) {
    Start(true);
    // 14 is the index of the last of 15 tiles, so fourteen tiles show as unlocked and the last one
    // as chosen.
    for (const char* k : {"UnlockedLevel_SandStorm", "UnlockedLevel_Scifi", "UnlockedLevel_Zombie"})
        Prefs().SetInt(k, 14);
    Level_Selection* map = Open();
    EXPECT_EQ(Page(0), "uuuuuuuuuuuuuus");
    map->SelectMode(1);
    EXPECT_EQ(Page(1), "uuuuuuuuuuuuuus");
    map->SelectMode(2);
    EXPECT_EQ(Page(2), "uuuuuuuuuuuuuus");
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 14);
}

}  // namespace
}  // namespace ws
