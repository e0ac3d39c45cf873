#pragma once
// The mission controller of a gameplay scene. It sets up the level chosen in level selection,
// shows its objective and story, starts the mission on the player's command, counts the kills
// the spawners report against the level's enemy total, runs the countdown, pauses and resumes,
// and ends the mission: level complete (every enemy killed), level failed (the player died) or
// time over. Pause and every ending go through the ad provider's interstitial step first.
//
// A mission has one ending: the first of the last kill, the player's death and the time running
// out decides it, and the others start no end step of their own afterwards.
#include <string>
#include <vector>

#include "ads/Handler.h"
#include "flow/LevelStats.h"
#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace ws {

class LookControl;

class GamePlay : public Component {
public:
    // Ad screen position of the medium banner on the pause and end panels: bottom-left.
    static constexpr int kBannerPosition = 4;
    static constexpr float kEndDelay = 2.0f;  // seconds from the deciding moment to the end step
    static constexpr int kHeadshotPoints = 50;

    std::vector<Ref<GameObject>> Levels;  // one hidden root per level; its children are the enemies
    std::vector<LevelStats> _levelStats;
    std::vector<Ref<GameObject>> PlayerPos;  // start point (position and rotation) per level
    int SelectedLevels = 0;
    Ref<GameObject> Player;
    Ref<Text> timer;
    Ref<Text> ZombiesKilled;
    Ref<Text> LevelStory;  // its object carries the typing dialog
    Ref<Text> PauseText;
    Ref<Text> HeadshotText;
    Ref<Text> ScoreText;
    Ref<Text> TotalScoreText;
    Ref<GameObject> LevelCompleteDG;
    Ref<GameObject> GameCompleteDG;
    Ref<GameObject> PauseDG;
    Ref<GameObject> TimeOverDG;
    Ref<GameObject> ObjectiveDG;
    Ref<GameObject> LevelFailedDG;
    Ref<GameObject> RateUsDG;
    Ref<GameObject> ScoreParent;
    bool timecheck = false;  // the countdown runs
    bool levelcompleted = false;
    bool gamestarted = false;
    bool ignore = false;
    int killedzombie = 0;
    float totalTime = 0;  // seconds left
    std::string unlockedLevel;
    Ref<GameObject> DetonateBtn;
    Ref<GameObject> PlantBtn;
    Ref<GameObject> Crosshair;
    Ref<GameObject> Tutorial;
    // The tutorial's keyboard column and, in its place while a controller is in use, the
    // controller's.
    std::vector<Ref<GameObject>> TutorialKeys;
    std::vector<Ref<GameObject>> TutorialPad;
    Ref<GameObject> Panel;
    Ref<LookControl> mouseScript;  // the player's look; the sensitivity slider sets it
    int totalEnemy = 0;
    // The end panels' account of the mission, beside the score lines of ScoreParent: shown with
    // every ending (time over too, which has no score lines).
    Ref<GameObject> Summary;
    Ref<Text> KillCountText;  // kills " / " total
    Ref<Text> HeadshotsText;  // head shots credited (GameManager.Headshots)
    Ref<Text> TimeUsedText;   // "01 : 23 of 05 : 00"
    Ref<Text> HitCashText;    // "+126": cash the hits paid during the mission
    Ref<Text> BalanceText;    // "Cash" once the ending has paid

    // A level's story with the controls it names ("{move}", "{aim}", "{fire}") in the words of
    // what the player plays with.
    static std::string WithControls(std::string text, Input::Scheme scheme);
    // Level 1's HOW TO PLAY panel is up, the mission frozen behind it.
    bool TutorialUp() const;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Buttons.
    void StartGame();
    // GOT IT on level 1's HOW TO PLAY panel: the panel goes, the controls come, the mission runs.
    void TutorialDone();
    void Pause();
    void Resume();
    void Restart();
    void MainMenu();
    void Next_Level();
    void RateUs();
    void GameAd(std::string gamelink);
    void SetSensitivity(float value);

    // Called by the spawners and the player's damage hook.
    void UpdateKills();
    void DelayLevelFailed();

    // Internal steps, run by name or handed to the ad provider as continuations.
    void Level_Story();
    void UpdateTimer(float secs);
    void Time_Over();
    void AfterTimerOverAd();
    void DelayLevelComplete();
    void LevelCompleted();
    void FailedAd();
    void LevelFailed();
    void Timescalse();
    void LoadAD();
    Routine loadingcircles(std::string sceneName);

    // "02 : 05" for 125.4 seconds; seconds round half to even, 59.6 reads "01 : 00".
    static std::string TimerText(float secs);

private:
    enum class Ending { None, Complete, Failed, TimeOver };

    // Claims the mission's one ending; false when another ending was decided first.
    bool Decide(Ending e);
    // Runs `step` behind the provider's interstitial, or at once when there is no provider. The
    // endings are required: nothing asked of the provider later may take their place.
    void AfterInterstitial(void (GamePlay::*step)(), Handler::Continuation kind);
    void LeaveMission();
    const LevelStats* Stats() const;
    static void SetText(const Ref<Text>& t, std::string s);
    static std::string KillsText(int kills, int total);
    // Writes and shows Summary from what the mission counted; `hitCash` is what hits paid.
    void ShowSummary(long hitCash);
    long HitCash() const;

    int cashAtStart_ = 0;  // "Cash" when the mission's scene came up

    Ending ending_ = Ending::None;
    bool endShown_ = false;
};

}  // namespace ws
