// The mission controller: level set-up, the countdown, kills, pause, the three endings (one per
// mission), rewards and unlocks, and the leaving buttons.
#include "flow/GamePlay.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "../engine/EngineFixture.h"
#include "armory/AnimatedDailog.h"
#include "armory/LinkScript.h"
#include "game/GameManager.h"
#include "game/SoundCall.h"
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Input.h"
#include "platform/PrefsStore.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/Time.h"

namespace ws {
namespace {

// Levels run from 0 to 14, so 14 is the last one in the cases below.
constexpr int kLevels = 15;
// The same for every level, and also the cash that one completed mission pays.
constexpr int kScore = 500;

// A mission scene: level k lasts 100 + k seconds and has k + 1 enemies.
std::string MissionScene(bool withProvider) {
    auto q = [](const std::string& s) { return "\"" + s + "\""; };
    std::string levels, stats, points, roots, startPoints;
    // Builds the five lists in step, so that entry k of each belongs to level k. For k = 3 that is
    // 103 seconds, four enemies, and the point P3 at x = 3 turned by 30 degrees.
    for (int k = 0; k < kLevels; ++k) {
        std::string sep = k ? ", " : "";
        levels += sep + q("Levels/L" + std::to_string(k));
        points += sep + q("Points/P" + std::to_string(k));
        stats += sep + "{\"LevelStory\": \"Story " + std::to_string(k) +
                 "\", \"totaltime\": " + std::to_string(100 + k) +
                 ", \"LevelScore\": " + std::to_string(kScore) + "}";
        std::string enemies;
        // Counts up to and including k, which gives k + 1 children; GamePlay's enemy total must
        // match that number.
        for (int e = 0; e <= k; ++e)
            enemies +=
                std::string(e ? ", " : "") + "{\"name\": \"E" + std::to_string(e) + "\", \"active\": false}";
        roots += sep + "{\"name\": \"L" + std::to_string(k) + "\", \"active\": false, \"children\": [" +
                 enemies + "]}";
        // Position and turn differ from level to level, so a player placed at another level's
        // point is noticed.
        startPoints += sep + "{\"name\": \"P" + std::to_string(k) + "\", \"position\": [" +
                       std::to_string(k) + ", 0, 5], \"rotation\": [0, " + std::to_string(10 * k) + ", 0]}";
    }
    // Hidden at load, so a test that finds one of these shown knows that the mission showed it.
    auto panel = [&](const std::string& n) { return "{\"name\": \"" + n + "\", \"active\": false}"; };
    auto text = [&](const std::string& n) {
        return "{\"name\": \"" + n + "\", \"components\": [{\"type\": \"Text\"}]}";
    };
    // Carries its own leading comma, so leaving it out still gives valid JSON. With the provider,
    // a continuation waits behind the loading panel; without it, the continuation runs at once.
    std::string provider = withProvider ? R"(,
        {"name": "Ads", "components": [{"type": "InertAdsProvider", "Loading": "Ads/Panel"}],
         "children": [{"name": "Panel", "active": false, "components": [{"type": "LoadingAds", "handler": "Ads"}]}]})"
                                        : "";
    return R"({"objects": [
        {"name": "Cues", "components": [{"type": "AudioSource"}, {"type": "SoundCall", "StartSound": "start",
            "WinSound": "win", "LoseSound": "lose", "PauseSound": "pause", "GoodJobTeam": "good_job",
            "NextSound": ["next"], "ClickSound": ["click"], "EnemyDown": ["down_a", "down_b"]}]},
        {"name": "Links", "components": [{"type": "LinkScript"}]},
        {"name": "Music", "tag": "sound"})" +
           provider + R"(,
        {"name": "GamePlay", "components": [{"type": "GamePlay",
            "Levels": [)" +
           levels + R"(], "_levelStats": [)" + stats + R"(], "PlayerPos": [)" + points + R"(],
            "Player": "Player", "timer": "UI/Timer", "ZombiesKilled": "UI/Kills", "LevelStory": "UI/Story",
            "HeadshotText": "UI/Score/Headshots", "ScoreText": "UI/Score/Level", "TotalScoreText": "UI/Score/Total",
            "LevelCompleteDG": "UI/Complete", "GameCompleteDG": "UI/GameComplete", "PauseDG": "UI/Pause",
            "TimeOverDG": "UI/TimeOver", "ObjectiveDG": "UI/Objective", "LevelFailedDG": "UI/Failed",
            "ScoreParent": "UI/Score", "Crosshair": "UI/Crosshair", "Tutorial": "UI/Tutorial", "Panel": "UI/Panel",
            "mouseScript": "Player/Cam"}]},
        {"name": "Player", "children": [{"name": "Cam", "components": [{"type": "LookControl"}]}]},
        {"name": "Points", "children": [)" +
           startPoints + R"(]},
        {"name": "Levels", "children": [)" +
           roots + R"(]},
        {"name": "UI", "children": [)" +
           text("Timer") + ", " + text("Kills") + R"(,
            {"name": "Story", "components": [{"type": "Text"}, {"type": "AnimatedDailog", "textArea": "UI/Story",
                "Strings": ["placeholder"]}]},
            {"name": "Score", "active": false, "children": [)" +
           text("Headshots") + ", " + text("Level") + ", " + text("Total") + "]}, " + panel("Complete") +
           ", " + panel("GameComplete") + ", " + panel("Pause") + ", " + panel("TimeOver") + ", " +
           panel("Objective") + ", " + panel("Failed") + ", " + panel("Tutorial") + R"(,
            {"name": "Crosshair"}, {"name": "Panel"}]}
    ]})";
}

class GamePlayTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The statics outlive a test, so they are reset before the engine starts and its scenes
        // can fill them again.
        SoundCall::instance = nullptr;
        LinkScript::instance = nullptr;
        // Mode 2 goes with the key "UnlockedLevel_Zombie" and with the "_2_" in the event names
        // checked below.
        GameManager::ModeNum = 2;
        GameManager::Headshots = 0;
        // All scenes are described before Start, which loads the first one. Boot is empty, so no
        // mission runs until a test asks for it.
        Build(R"({"scenes": ["Boot", "Mission", "Bare", "LevelSelection", "MainMenu"]})");
        Scene("Boot", R"({"objects": []})");
        Scene("Mission", MissionScene(true));
        Scene("Bare", MissionScene(false));
        Scene("LevelSelection", R"({"objects": []})");
        Scene("MainMenu", R"({"objects": []})");
        Start(true);
    }
    void TearDown() override {
        // Several tests end with time frozen, and the scale is put back so that it does not reach
        // the next one.
        Time::SetTimeScale(1);
        GameManager::ModeNum = 0;
        GameManager::Headshots = 0;
        EngineTest::TearDown();
    }

    // Loads the mission scene on `level` and runs its first frame.
    GamePlay& Mission(int level, const char* scene = "Mission") {
        // Stored before the load, because the mission reads its level while it is being created.
        // The reference returned is good until the next scene load.
        Prefs().SetInt("SelectedLevel", level);
        Scenes::Load(scene);
        rt_->Frame();
        GamePlay* g = FindObjectOfType<GamePlay>();
        EXPECT_NE(g, nullptr);
        return *g;
    }
    void Run(double seconds) {
        // Steps whole frames until `seconds` are covered. The small margin keeps rounding in the
        // sum from adding a frame: Run(0.1) at 1/60 s is six frames, not seven.
        for (double t = 0; t < seconds - 1e-9; t += rt_->config().frameStep) rt_->Frame();
    }
    // Counts over the whole transcript, which keeps growing through a test. Loops that repeat a
    // level therefore take the count beforehand and compare the difference.
    int Count(const std::string& kind, const std::string& detail) const {
        int n = 0;
        for (auto& l : rt_->transcript().lines()) n += l.kind == kind && l.detail == detail;
        return n;
    }
    // False for an empty handle too, and for an object whose own flag is on but whose parent is
    // hidden.
    static bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
    static std::string TextOf(const Ref<Text>& t) { return t ? t->text : "<none>"; }
    // Kills the whole level now.
    static void KillAll(GamePlay& g) {
        // Sends one report per enemy to the mission and leaves the enemy objects alone.
        for (int i = 0; i < g.totalEnemy; ++i) g.UpdateKills();
    }
};

TEST_F(GamePlayTest, TimerReadsMinutesAndRoundedSeconds) {
    // The seconds are rounded before they are split, so 59.6 carries into the minute. A half goes
    // to the even neighbour: 2.5 reads 02 while 3.5 reads 04, and 119.5 becomes 120, shown as 02 :
    // 00.
    const std::pair<float, const char*> cases[] = {
        {125.4f, "02 : 05"}, {59.6f, "01 : 00"}, {2.5f, "00 : 02"},   {3.5f, "00 : 04"},
        {0.0f, "00 : 00"},   {60.0f, "01 : 00"}, {119.5f, "02 : 00"}, {600.4f, "10 : 00"},
    };
    for (auto [secs, want] : cases) EXPECT_EQ(GamePlay::TimerText(secs), want) << secs;
}

TEST_F(GamePlayTest, CreationSetsUpTheSelectedLevel) {
    // Headshots, mode and audio are set to values that creation has to act on: the count returns
    // to 0, mode 1 selects the other unlock key, and the audio is unpaused.
    GameManager::Headshots = 7;
    GameManager::ModeNum = 1;
    Audio::SetPaused(true);
    GamePlay& g = Mission(3);
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(FindObject("Music"), nullptr);
    EXPECT_EQ(g.SelectedLevels, 3);
    EXPECT_FLOAT_EQ(g.totalTime, 103);
    EXPECT_EQ(g.totalEnemy, 4);
    Transform& player = g.Player->transform();
    Transform& point = FindObject("Points/P3")->transform();
    // Compared exactly, since the player takes over the point's placement and nothing has moved it
    // yet.
    EXPECT_EQ(player.position(), point.position());
    EXPECT_EQ(player.rotation(), point.rotation());
    EXPECT_EQ(g.unlockedLevel, "UnlockedLevel_Scifi");
    EXPECT_EQ(TextOf(g.ZombiesKilled), "0 / 4");
    EXPECT_TRUE(Shown(g.ObjectiveDG));
    EXPECT_FALSE(Audio::paused());
    auto* story = g.LevelStory->gameObject().GetComponent<AnimatedDailog>();
    // Stops the test if the list has another size, as the next line reads its first entry; the
    // scene's "placeholder" must have been replaced.
    ASSERT_EQ(story->Strings.size(), 1u);
    EXPECT_EQ(story->Strings[0], "Story 3");
}

// A plain TEST, since WithControls is static and needs no engine.
TEST(GamePlayText, StoriesNameTheControlsOfWhatThePlayerUses) {
    // {move} stands here twice to show that each occurrence is replaced, not just the first.
    const std::string story = "{move}, {aim}, and {fire}. {move} again.";
    EXPECT_EQ(
        GamePlay::WithControls(story, Input::Scheme::Touch),
        "Move with the left stick, aim by dragging, and fire with FIRE. Move with the left stick again.");
    EXPECT_EQ(GamePlay::WithControls(story, Input::Scheme::KeyboardMouse),
              "Move with W A S D, aim with the mouse, and fire with the left mouse button. Move with W A S D "
              "again.");
    EXPECT_EQ(GamePlay::WithControls(story, Input::Scheme::Controller),
              "Move with the left stick, aim with the right stick, and fire with the right trigger. Move "
              "with the left "
              "stick again.");
    // Braces around a word that names no control stay as they are.
    EXPECT_EQ(GamePlay::WithControls("No controls {here}.", Input::Scheme::Controller),
              "No controls {here}.");
}

TEST_F(GamePlayTest, CountdownStartsWithTheMissionAndTheTutorialOnlyOnLevelZero) {
    for (int level : {0, 2}) {
        SCOPED_TRACE(level);
        GamePlay& g = Mission(level);
        EXPECT_EQ(TextOf(g.timer), GamePlay::TimerText(g.totalTime)) << "from the first frame";
        // Five seconds before StartGame must not cost any mission time, and the level's enemies
        // stay hidden meanwhile.
        Run(5);
        EXPECT_FLOAT_EQ(g.totalTime, 100.0f + float(level));
        EXPECT_FALSE(Shown(g.Levels[size_t(level)]));
        // Set to an odd value so that the test can tell that starting the mission sets the scale
        // itself: to 0 behind the tutorial, otherwise to 1.
        Time::SetTimeScale(0.5f);
        g.StartGame();
        EXPECT_FALSE(Shown(g.ObjectiveDG));
        EXPECT_TRUE(Shown(g.Levels[size_t(level)]));
        EXPECT_TRUE(g.gamestarted);
        EXPECT_EQ(Shown(g.Tutorial), level == 0);
        EXPECT_EQ(Shown(g.Panel), level != 0);
        if (level == 0) {
            // The mission waits while the player reads the tutorial.
            EXPECT_EQ(Time::timeScale(), 0.0f);
            // Time is frozen, so the remaining 100 seconds must be untouched after ten seconds of
            // frames.
            Run(10);
            EXPECT_FLOAT_EQ(g.totalTime, 100.0f);
            g.TutorialDone();
            EXPECT_FALSE(Shown(g.Tutorial));
            EXPECT_TRUE(Shown(g.Panel));
        }
        EXPECT_EQ(Time::timeScale(), 1.0f);
        Run(10);
        // Ten seconds off the starting 100 + level; the tolerance allows for the rounding of six
        // hundred small float steps.
        EXPECT_NEAR(g.totalTime, 90.0f + float(level), 0.05f);
        EXPECT_EQ(TextOf(g.timer), GamePlay::TimerText(g.totalTime));
    }
}

TEST_F(GamePlayTest, KillCuesOnDivisorsOfTheTotal) {
    struct Case {
        // The cue counts match the divisors below the total: 12 has 1, 2, 3, 4 and 6, so five
        // cues; 7 has only 1; a single enemy has none, as the last kill gives no such cue.
        int level, total, cues;
    } cases[] = {{11, 12, 5}, {0, 1, 0}, {6, 7, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.total);
        GamePlay& g = Mission(c.level);
        g.StartGame();
        // Taken for each case, because the cues of earlier cases are still in the transcript.
        int before = Count("cue", "EnemyDown");
        KillAll(g);
        EXPECT_EQ(Count("cue", "EnemyDown") - before, c.cues);
        EXPECT_EQ(TextOf(g.ZombiesKilled), std::to_string(c.total) + " / " + std::to_string(c.total));
    }
}

TEST_F(GamePlayTest, CompletionPaysUnlocksAndShowsTheScore) {
    struct Case {
        int level, unlocked, stored;
        // Finishing level 3 with 3 unlocked stores 4. Replaying level 1 must not lower a stored 4.
        // Level 14 has no successor, so 14 stays and the game-complete panel appears. Level 13
        // unlocks 14, which is already there.
        bool gameComplete;
    } cases[] = {{3, 3, 4, false}, {1, 4, 4, false}, {14, 14, 14, true}, {13, 14, 14, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        Prefs().SetInt("UnlockedLevel_Zombie", c.unlocked);
        Prefs().SetInt("Cash", 40);
        GamePlay& g = Mission(c.level);
        g.StartGame();
        // Set after the mission was created, as creation puts the count back to 0.
        GameManager::Headshots = 3;
        int cheers = Count("cue", "GoodJobTeam");
        KillAll(g);
        // The praise comes two seconds after the last kill: 1.95 s is just before it, and the 0.1
        // s after that goes past it.
        Run(1.95);
        EXPECT_EQ(Count("cue", "GoodJobTeam") - cheers, 0);
        Run(0.1);
        EXPECT_EQ(Count("cue", "GoodJobTeam") - cheers, 1);
        Run(0.2);
        EXPECT_FALSE(Shown(g.LevelCompleteDG));  // behind the loading panel
        // Brings the total to 2.35 s, by when the loading panel has gone and the completion screen
        // may show.
        Run(0.1);
        EXPECT_TRUE(Shown(g.LevelCompleteDG));
        EXPECT_EQ(Shown(g.GameCompleteDG), c.gameComplete);
        EXPECT_TRUE(Shown(g.ScoreParent));
        EXPECT_FALSE(Shown(g.Crosshair));
        EXPECT_FALSE(g.timecheck);
        EXPECT_EQ(Prefs().GetInt("UnlockedLevel_Zombie"), c.stored);
        // The level's score is paid out, but not the headshot points, which count only on the
        // screen.
        EXPECT_EQ(Prefs().GetInt("Cash"), 40 + kScore);
        EXPECT_EQ(TextOf(g.HeadshotText), "150");
        EXPECT_EQ(TextOf(g.ScoreText), "500");
        // Three headshots are worth 150, so 50 each, and with the level's 500 that makes 650.
        EXPECT_EQ(TextOf(g.TotalScoreText), "650");
        // Compared without a count from before, as no two cases use the same level.
        EXPECT_EQ(Count("event", "LevelComplete_2_Level_" + std::to_string(c.level)), 1);
        EXPECT_EQ(Audio::volume(), 0.0f);
        g.Restart();  // restores the volume for the next case
        EXPECT_EQ(Audio::volume(), 1.0f);
        // Lets the restart take effect before the next case loads its own mission.
        Run(0.1);
    }
}

TEST_F(GamePlayTest, FailurePaysNothingAndHappensOnce) {
    Prefs().SetInt("UnlockedLevel_Zombie", 5);
    Prefs().SetInt("Cash", 900);
    GamePlay& g = Mission(5);
    g.StartGame();
    // Headshots are still shown after a failure, which is why the total below reads 150 although
    // the level's score is 0.
    GameManager::Headshots = 3;
    g.DelayLevelFailed();
    Run(1);
    g.DelayLevelFailed();  // a second death report
    // 2.35 s after the first report, but only 1.35 s after the second, so the screen must have
    // been timed from the first.
    Run(1.35);
    EXPECT_TRUE(Shown(g.LevelFailedDG));
    EXPECT_TRUE(Shown(g.ScoreParent));
    EXPECT_EQ(TextOf(g.HeadshotText), "150");
    EXPECT_EQ(TextOf(g.ScoreText), "0");
    EXPECT_EQ(TextOf(g.TotalScoreText), "150");
    // Long enough for an ending begun by the second report to arrive, before the events and cues
    // are counted.
    Run(5);
    EXPECT_EQ(Count("event", "LevelFail_2_Level_5"), 1);
    EXPECT_EQ(Count("cue", "LoseSound muted"), 0);  // the lose cue starts before the volume drops
    EXPECT_EQ(Count("cue", "LoseSound"), 1);
    EXPECT_EQ(Prefs().GetInt("Cash"), 900);
    EXPECT_EQ(Prefs().GetInt("UnlockedLevel_Zombie"), 5);
    EXPECT_FALSE(g.timecheck);
}

// Whatever comes first decides the mission's one ending.
TEST_F(GamePlayTest, OneEndingPerMission) {
    enum class First { LastKill, Death, TimeOut };
    struct Case {
        const char* name;
        First first;
    } cases[] = {{"kill then death", First::LastKill},
                 {"death then kill", First::Death},
                 {"time then both", First::TimeOut}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().SetInt("Cash", 0);
        Prefs().SetInt("UnlockedLevel_Zombie", 1);
        // The cases all play level 1, so failures from earlier ones have to be subtracted.
        int failsBefore = Count("event", "LevelFail_2_Level_1");
        GamePlay& g = Mission(1);
        g.StartGame();
        if (c.first == First::TimeOut) {
            // Half a second is left, so the one-second run ends the mission by time before a kill
            // or a death is reported.
            g.totalTime = 0.5f;
            Run(1.0);
        }
        if (c.first == First::Death) g.DelayLevelFailed();
        // Every case gets both the kills and a death report, and only their order differs: the
        // death comes just before this in the second case and a second later in the others.
        KillAll(g);
        g.UpdateKills();  // a report beyond the total
        Run(1.0);
        if (c.first != First::Death) g.DelayLevelFailed();
        // Leaves time for a delayed ending to show, so a second one would be seen as well.
        Run(6);
        EXPECT_EQ(Shown(g.LevelCompleteDG), c.first == First::LastKill);
        EXPECT_EQ(Shown(g.LevelFailedDG), c.first == First::Death);
        EXPECT_EQ(Shown(g.TimeOverDG), c.first == First::TimeOut);
        // Only the win pays 500 and raises the unlocked level from 1 to 2; the other endings leave
        // both values alone.
        EXPECT_EQ(Prefs().GetInt("Cash"), c.first == First::LastKill ? kScore : 0);
        EXPECT_EQ(Prefs().GetInt("UnlockedLevel_Zombie"), c.first == First::LastKill ? 2 : 1);
        EXPECT_EQ(Count("event", "LevelFail_2_Level_1") - failsBefore, c.first == First::Death ? 1 : 0);
        EXPECT_EQ(TextOf(g.ZombiesKilled), "3 / 2");  // every report counts, only one ends the mission
        // Leaves through the menu, which also unfreezes time after a time-out, so the next case
        // can run.
        g.MainMenu();
        Run(0.1);
    }
}

TEST_F(GamePlayTest, TimeOverFreezesTheGameAndLeavingUnfreezesIt) {
    using Leave = void (GamePlay::*)();
    struct Case {
        const char* name;
        Leave leave;
        const char* scene;
    } cases[] = {{"restart", &GamePlay::Restart, "Mission"},
                 {"main menu", &GamePlay::MainMenu, "MainMenu"},
                 {"next level", &GamePlay::Next_Level, "Mission"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // The panel's showings add up over the cases, so the number from before is subtracted.
        int panelsBefore = Count("show", "Ads/Panel");
        GamePlay& g = Mission(2);
        g.StartGame();
        // Shortened from 102 seconds; the run below goes 0.2 s past the end, while the loading
        // panel is still up.
        g.totalTime = 1.0f;
        Run(1.2);
        // Time_Over is entered every frame until the continuation runs: one interstitial step.
        EXPECT_EQ(Count("show", "Ads/Panel") - panelsBefore, 1);
        // Lets the interstitial step finish, and only then is the time-over screen shown and the
        // game frozen.
        Run(0.3);
        EXPECT_TRUE(Shown(g.TimeOverDG));
        EXPECT_FALSE(Shown(g.ScoreParent));
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_TRUE(Audio::paused());
        EXPECT_EQ(TextOf(g.timer), "00 : 00");
        EXPECT_FALSE(g.timecheck);
        (g.*c.leave)();
        // Checked before another frame runs: the button itself must restore the scale and the
        // audio. If it did not, the next scene would begin frozen and silent.
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(Audio::paused());
        // The change of scene is given a few frames to happen before the active name is read.
        Run(0.1);
        EXPECT_EQ(Scenes::ActiveName(), c.scene);
    }
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 3);  // the next-level case stored level 2 + 1
}

TEST_F(GamePlayTest, NextLevelAfterTheLastLevelGoesToLevelSelection) {
    GamePlay& g = Mission(14);
    // Works without a started mission: the choice depends on the selected level alone.
    g.Next_Level();
    rt_->Frame();
    EXPECT_EQ(Scenes::ActiveName(), "LevelSelection");
    // The number is stored even though no mission follows: 14 + 1.
    EXPECT_EQ(Prefs().GetInt("SelectedLevel"), 15);
}

TEST_F(GamePlayTest, BackKeyPausesAndResumes) {
    GamePlay& g = Mission(4);
    g.StartGame();
    Run(1);
    // The press is queued and acted on in the next frame, so a frame must follow before the result
    // is read.
    rt_->PressKey(Input::Key::Escape);
    rt_->Frame();
    EXPECT_TRUE(Shown(g.PauseDG));
    EXPECT_FALSE(Shown(g.Crosshair));
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(Count("event", "Pause_pressed"), 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);  // until the interstitial step is done
    // Covers the interstitial step, whose end is what freezes the time.
    Run(0.35);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    float frozen = g.totalTime;
    Run(2);
    // Compared exactly, as a frozen countdown has nothing taken from it.
    EXPECT_EQ(g.totalTime, frozen);
    rt_->PressKey(Input::Key::Escape);
    rt_->Frame();
    EXPECT_FALSE(Shown(g.PauseDG));
    EXPECT_TRUE(Shown(g.Crosshair));
    EXPECT_FALSE(Audio::paused());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // Resumed before the interstitial step finished: the game keeps running.
    g.Pause();
    // Shorter than the step that Pause began, so its continuation is still to come when Resume is
    // called.
    Run(0.1);
    g.Resume();
    // The old continuation falls within this second and must not freeze a game that is already
    // running again.
    Run(1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Shown(g.PauseDG));
}

TEST_F(GamePlayTest, WithoutAProviderTheContinuationsRunAtOnce) {
    GamePlay& g = Mission(1, "Bare");
    g.StartGame();
    g.Pause();
    // No frame has run since Pause: with no provider to wait for, the freeze comes within the
    // call.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    g.Resume();
    KillAll(g);
    // Just past the two-second delay after the last kill; with the loading panel, the same screen
    // needs 2.35 s in the completion test.
    Run(2.05);
    EXPECT_TRUE(Shown(g.LevelCompleteDG));
}

TEST_F(GamePlayTest, CashStopsAtTheLargestValue) {
    // Ten below the limit, so adding the level's 500 would overflow an int; the stored value must
    // stop at the limit.
    Prefs().SetInt("Cash", INT_MAX - 10);
    GamePlay& g = Mission(0, "Bare");
    g.StartGame();
    // Level 0 opens the tutorial and holds the time at 0, so without this the delay before the
    // completion screen would never pass.
    g.TutorialDone();
    KillAll(g);
    Run(2.1);
    // Stops here if the mission has not completed, since the cash below would then say nothing
    // about the limit.
    ASSERT_TRUE(Shown(g.LevelCompleteDG));
    EXPECT_EQ(Prefs().GetInt("Cash"), INT_MAX);
}

TEST_F(GamePlayTest, SliderAndLinkButtons) {
    GamePlay& g = Mission(0);
    rt_->Frame();
    // One call must reach three places: the look control's setting, the value it works with, and
    // the stored preference. 3.5 has an exact binary form, so plain equality is enough.
    g.SetSensitivity(3.5f);
    EXPECT_EQ(g.mouseScript->sensitivity, 3.5f);
    EXPECT_EQ(g.mouseScript->workingSensitivity, 3.5f);
    EXPECT_EQ(Prefs().GetFloat("Sensitivity"), 3.5f);
    g.RateUs();
    g.GameAd("https://example.org/game");
    // Guards the two indexed reads below; the addresses are recorded in the order in which they
    // were opened.
    ASSERT_EQ(rt_->openedUrls.size(), 2u);
    // Only the shape of the store address is checked, while the address given to GameAd must come
    // through unchanged.
    EXPECT_NE(rt_->openedUrls[0].find("/store/apps/details?id="), std::string::npos);
    EXPECT_EQ(rt_->openedUrls[1], "https://example.org/game");
}

}  // namespace
}  // namespace ws
