/*
 * Runs one mission from scene load to its end panel. Awake reads the chosen level from the saved
 * preferences and sets up the clock, the player's position and the kill target; StartGame starts
 * the clock, and Update counts it down. Kills, the player's death and the clock each propose an
 * ending, and the first one recorded in ending_ shuts out the others. The chosen ending then
 * passes through an optional interstitial to its panel, with endShown_ keeping that panel from
 * being set up twice. Pausing takes the same interstitial route, and the leaving methods restore
 * time and sound before the scene changes.
 */
#include "flow/GamePlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ads/Handler.h"
#include "armory/AnimatedDailog.h"
#include "armory/LinkScript.h"
#include "flow/SceneLoader.h"
#include "game/Admob_LogHelper.h"
#include "game/CashReward.h"
#include "game/GameManager.h"
#include "game/Modes.h"
#include "game/SaveKeys.h"
#include "game/SoundCall.h"
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Debug.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/Time.h"

namespace ws {

namespace {
// Looked up afresh on each use rather than cached, and may be null; callers then skip their ad
// work, or in AfterInterstitial go straight on to the next step.
Handler* Provider() { return FindObjectOfType<Handler>(); }
}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

void GamePlay::SetText(const Ref<Text>& t, std::string s) {
    // A label that is unset or already gone is skipped, so callers can fill in panels without
    // testing each text first.
    if (Text* w = t.get()) w->text = std::move(s);
}

std::string GamePlay::KillsText(int kills, int total) {
    return std::to_string(kills) + " / " + std::to_string(total);
}

// Null when the selected level has no record, which callers must handle. The pointer goes straight
// into _levelStats, so it should not be kept across a change to that vector.
const LevelStats* GamePlay::Stats() const {
    if (SelectedLevels < 0 || SelectedLevels >= int(_levelStats.size())) return nullptr;
    return &_levelStats[size_t(SelectedLevels)];
}

// Rounds to the nearest second instead of cutting off: 90 gives "01 : 30", and 59.4 gives "00 :
// 59".
std::string GamePlay::TimerText(float secs) {
    int minutes = int(std::floor(secs / 60.0f));
    // rint rounds half to even in the default rounding mode.
    int seconds = int(std::rint(std::fmod(secs, 60.0f)));
    // Rounding can reach a full minute: 119.7 splits into 1 minute and 59.7 seconds, which rounds
    // to 60, so it is carried over to show "02 : 00" rather than "01 : 60".
    if (seconds == 60) {
        seconds = 0;
        minutes += 1;
    }
    // "MM : SS", two digits at least; made every frame, so without a format string.
    auto two = [](int v) {
        std::string d = std::to_string(v);
        if (v >= 0 && v < 10) d.insert(d.begin(), '0');
        return d;
    };
    return two(minutes) + " : " + two(seconds);
}

// The first ending to arrive is kept for the rest of the mission. Asking again for the same ending
// still returns true, so each later step of its chain can repeat the check, while a rival ending
// gets false.
bool GamePlay::Decide(Ending e) {
    if (ending_ == Ending::None) ending_ = e;
    return ending_ == e;
}

// Without a provider the step runs before this call returns, so callers must have set any state
// the step reads beforehand. With one, the step is handed over as a continuation.
void GamePlay::AfterInterstitial(void (GamePlay::*step)(), Handler::Continuation kind) {
    Handler* h = Provider();
    if (!h) {
        (this->*step)();
        return;
    }
    // Bound through a checked handle: the scene may be gone by the time the provider calls back.
    h->ShowInt(Handler::AfterLoading::Bind(this, step), true, kind);
}

// ---- lifecycle ----------------------------------------------------------------------------------

void GamePlay::Awake() {
    GameManager::Headshots = 0;
    // Kept as the baseline for HitCash, which reports the cash gained since this point.
    cashAtStart_ = Prefs().GetInt(SaveKeys::Cash);
    if (GameObject* music = FindWithTag("sound")) Destroy(music);
    SelectedLevels = Prefs().GetInt(SaveKeys::SelectedLevel);
    const size_t level = size_t(SelectedLevels);
    if (const LevelStats* s = Stats())
        totalTime = s->totaltime;
    else
        Debug::Log("GamePlay: no level record for level " + std::to_string(SelectedLevels));
    // A negative level turns into a huge size_t, so the sign is tested separately before the index
    // is compared with the list's size.
    if (SelectedLevels >= 0 && level < PlayerPos.size()) {
        GameObject* point = PlayerPos[level].get();
        GameObject* player = Player.get();
        if (point && player)
            player->transform().SetPositionAndRotation(point->transform().position(),
                                                       point->transform().rotation());
    }
    // The kill target is the child count of the level's root, so an extra child there that is not
    // an enemy would raise the number of kills needed to finish.
    if (SelectedLevels >= 0 && level < Levels.size())
        if (GameObject* root = Levels[level].get()) totalEnemy = root->transform().childCount();
    // The HUD reads the level's values from its first frame.
    UpdateTimer(totalTime);
    SetText(ZombiesKilled, KillsText(killedzombie, totalEnemy));
}

void GamePlay::Start() {
    // Holds the preference key for this mode's progress, not a level number; LevelCompleted reads
    // and writes through it.
    unlockedLevel = SaveKeys::UnlockedLevel(GameManager::ModeNum);
    SetText(ZombiesKilled, KillsText(killedzombie, totalEnemy));
    SetShown(ObjectiveDG, true);
    if (GameManager::sound) Audio::SetPaused(false);
    Level_Story();
}

void GamePlay::Update() {
    // Escape toggles: it resumes when the pause panel is visible and otherwise asks for a pause,
    // which Pause may still refuse.
    if (Input::GetKeyDown(Input::Key::Escape)) {
        GameObject* pause = PauseDG.get();
        if (pause && pause->activeInHierarchy())
            Resume();
        else
            Pause();
    }
    if (timecheck && totalTime > 0) {
        totalTime -= Time::deltaTime();
        // The last step usually overshoots, for example 0.01 s left minus a 0.016 s frame, so the
        // display is clamped to zero. The test below sees the negative value in the same frame.
        UpdateTimer(totalTime > 0 ? totalTime : 0.0f);
    }
    if (totalTime <= 0 && timecheck) {
        totalTime = 0;
        Time_Over();
    }
}

// Turns placeholders in a level's story into wording for the current input scheme: with keyboard
// and mouse, "{move} and {aim}" becomes "Move with W A S D and aim with the mouse". Schemes other
// than keyboard and controller get the touch wording.
std::string GamePlay::WithControls(std::string text, Input::Scheme scheme) {
    using S = Input::Scheme;
    struct Words {
        const char* key;
        const char* touch;
        const char* keys;
        const char* pad;
    };
    static const Words words[] = {
        {"{move}", "Move with the left stick", "Move with W A S D", "Move with the left stick"},
        {"{aim}", "aim by dragging", "aim with the mouse", "aim with the right stick"},
        {"{fire}", "fire with FIRE", "fire with the left mouse button", "fire with the right trigger"},
    };
    for (const Words& w : words) {
        const char* said = scheme == S::KeyboardMouse ? w.keys : scheme == S::Controller ? w.pad : w.touch;
        // Each search starts again from the beginning, so repeated placeholders are all replaced.
        // The loop ends because no replacement contains its own key; new wording must keep to
        // that.
        for (size_t at; (at = text.find(w.key)) != std::string::npos;)
            text.replace(at, std::string_view(w.key).size(), said);
    }
    return text;
}

void GamePlay::Level_Story() {
    const LevelStats* s = Stats();
    Text* story = LevelStory.get();
    if (!s || !story) return;
    if (auto* dialog = story->gameObject().GetComponent<AnimatedDailog>()) {
        // The story goes into the first entry, which has to exist before it is assigned; any
        // further entries are left as they are.
        if (dialog->Strings.empty()) dialog->Strings.resize(1);
        dialog->Strings[0] = WithControls(s->LevelStory, Input::CurrentScheme());
    }
}

void GamePlay::UpdateTimer(float secs) { SetText(timer, TimerText(secs)); }

// ---- the mission --------------------------------------------------------------------------------

void GamePlay::StartGame() {
    SetShown(ObjectiveDG, false);
    Time::SetTimeScale(1);
    timecheck = true;
    if (SelectedLevels >= 0 && size_t(SelectedLevels) < Levels.size())
        SetShown(Levels[size_t(SelectedLevels)], true);
    gamestarted = true;
    SoundCall::Play(&SoundCall::StartSound);
    // Only the first level opens the tutorial. The layout is picked once, here: controller players
    // see the pad objects and everyone else, touch included, sees the key objects.
    if (SelectedLevels == 0) {
        const bool pad = Input::CurrentScheme() == Input::Scheme::Controller;
        for (const Ref<GameObject>& o : TutorialKeys) SetShown(o, !pad);
        for (const Ref<GameObject>& o : TutorialPad) SetShown(o, pad);
        SetShown(Tutorial, true);
        SetShown(Panel, false);
        // The player is reading, not playing: the clock, the spawners and the enemies wait.
        Time::SetTimeScale(0);
    }
}

bool GamePlay::TutorialUp() const {
    const GameObject* t = Tutorial.get();
    return t && t->activeInHierarchy();
}

void GamePlay::TutorialDone() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    SetShown(Tutorial, false);
    SetShown(Panel, true);
    GameObject* pause = PauseDG.get();
    // If the pause panel is up, time stays as it is; Resume will start it, since TutorialUp is
    // false by then.
    if (!pause || !pause->activeInHierarchy()) Time::SetTimeScale(1);
}

void GamePlay::UpdateKills() {
    killedzombie += 1;
    SetText(ZombiesKilled, KillsText(killedzombie, totalEnemy));
    // The ending is claimed here, before the delay, so further kills cannot queue a second call
    // and a death or timeout during the wait is turned away.
    if (killedzombie >= totalEnemy && ending_ == Ending::None) {
        ending_ = Ending::Complete;
        Invoke("DelayLevelComplete", kEndDelay);
    }
    // Plays a line when the kill count divides the target evenly: with 10 enemies, at kills 1, 2
    // and 5, but not at 10, which finishes the mission. The count was raised above, so starting
    // from zero the divisor is at least 1.
    if (killedzombie != totalEnemy && totalEnemy % killedzombie == 0)
        SoundCall::PlayRandom(&SoundCall::EnemyDown);
}

void GamePlay::Pause() {
    // Between the deciding moment and the end panel the ending owns the screen: a pause panel
    // there would sit on top of the ending (the end panels themselves may be paused).
    if (ending_ != Ending::None && !endShown_) return;
    Admob_LogHelper::LogGAEvent("Pause_pressed");
    SoundCall::Play(&SoundCall::PauseSound);
    // Must come before AfterInterstitial: Timescalse checks that this panel is visible and,
    // without a provider, runs immediately.
    SetShown(PauseDG, true);
    Audio::SetPaused(true);
    SetShown(Crosshair, false);
    AfterInterstitial(&GamePlay::Timescalse, Handler::Continuation::Replaceable);
}

void GamePlay::Timescalse() {
    // A resume that came before the interstitial step finished wins: freezing the game then
    // would leave it stopped with no pause panel to resume from.
    GameObject* pause = PauseDG.get();
    if (pause && !pause->activeInHierarchy()) return;
    Time::SetTimeScale(0);
    LoadAD();
}

void GamePlay::LoadAD() {
    if (Handler* h = Provider()) {
        h->LoadInterstitialAd();
        h->ShowMediumBanner(kBannerPosition);
    }
}

void GamePlay::Resume() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    // A pause can be opened over the tutorial, so resuming must leave the game frozen until
    // TutorialDone.
    Time::SetTimeScale(TutorialUp() ? 0 : 1);
    SetShown(PauseDG, false);
    if (GameManager::sound) Audio::SetPaused(false);
    SetShown(Crosshair, true);
    if (Handler* h = Provider()) {
        h->LoadInterstitialAd();
        h->HideMediumBannerEvent();
    }
}

// ---- endings ------------------------------------------------------------------------------------

void GamePlay::DelayLevelComplete() {
    // Reached through the delayed call from UpdateKills, or directly as a registered operation, in
    // which case Decide claims the ending here.
    if (!Decide(Ending::Complete) || endShown_) return;
    SoundCall::Play(&SoundCall::GoodJobTeam);
    AfterInterstitial(&GamePlay::LevelCompleted, Handler::Continuation::Required);
}

void GamePlay::LevelCompleted() {
    if (!Decide(Ending::Complete) || endShown_) return;
    // Set before the rest of the work so that a repeated callback stops at the guard above. It
    // also lets Pause work again, now over the end panel.
    endShown_ = true;
    Handler* h = Provider();
    if (h) h->ShowMediumBanner(kBannerPosition);
    PrefsStore& prefs = Prefs();
    Admob_LogHelper::MissionOrLevelCompletedEventLog(std::to_string(GameManager::ModeNum),
                                                     prefs.GetInt(SaveKeys::SelectedLevel));
    timecheck = false;
    SoundCall::Play(&SoundCall::WinSound);
    int unlocked = prefs.GetInt(unlockedLevel);
    if (unlocked < Modes::LastLevel) {
        // Progress moves only when the newest unlocked level is beaten: with 3 unlocked, finishing
        // level 3 stores 4, while replaying level 1 changes nothing.
        if (SelectedLevels == unlocked) prefs.SetInt(unlockedLevel, unlocked + 1);
        SetShown(LevelCompleteDG, true);
    } else {
        SetShown(LevelCompleteDG, true);
        if (SelectedLevels == unlocked) SetShown(GameCompleteDG, true);
    }
    SetShown(ScoreParent, true);
    const LevelStats* s = Stats();
    int score = s ? s->LevelScore : 0;
    int headshotPoints = kHeadshotPoints * GameManager::Headshots;
    SetText(HeadshotText, std::to_string(headshotPoints));
    SetText(ScoreText, std::to_string(score));
    // Added in 64 bits so that a large level score plus the head-shot points cannot overflow int.
    SetText(TotalScoreText, std::to_string(int64_t(score) + headshotPoints));
    // Taken before the level's score is paid, so that payment is not counted as cash from hits.
    // ShowSummary reads the balance itself, after the payment.
    long hitCash = HitCash();
    // Head-shot cash was paid as the shots landed; only the level's score is paid here.
    CashReward::Add(score);
    ShowSummary(hitCash);
    Audio::SetVolume(0);
    SetShown(Crosshair, false);
}

void GamePlay::DelayLevelFailed() {
    // The player dies once per mission; a death after another ending was decided changes nothing.
    if (ending_ != Ending::None) return;
    // Claimed at the moment of death, so a kill that reaches the target during the delay no longer
    // counts as a win.
    ending_ = Ending::Failed;
    Invoke("FailedAd", kEndDelay);
}

void GamePlay::FailedAd() {
    if (!Decide(Ending::Failed) || endShown_) return;
    AfterInterstitial(&GamePlay::LevelFailed, Handler::Continuation::Required);
}

void GamePlay::LevelFailed() {
    if (!Decide(Ending::Failed) || endShown_) return;
    endShown_ = true;
    if (Handler* h = Provider()) h->ShowMediumBanner(kBannerPosition);
    Admob_LogHelper::MissionOrLevelFailEventLog(std::to_string(GameManager::ModeNum),
                                                Prefs().GetInt(SaveKeys::SelectedLevel));
    SetShown(LevelFailedDG, true);
    SetShown(ScoreParent, true);
    int headshotPoints = kHeadshotPoints * GameManager::Headshots;
    SetText(HeadshotText, std::to_string(headshotPoints));
    // A failed mission earns no level score, so the total is the head-shot points alone, and
    // nothing is paid out here.
    SetText(ScoreText, "0");
    SetText(TotalScoreText, std::to_string(headshotPoints));
    ShowSummary(HitCash());
    SoundCall::Play(&SoundCall::LoseSound);
    timecheck = false;
    Audio::SetVolume(0);
    SetShown(Crosshair, false);
}

void GamePlay::Time_Over() {
    // Entered every frame until the continuation stops the countdown; the provider makes one
    // interstitial attempt of all these requests and calls back once.
    if (!Decide(Ending::TimeOver) || endShown_) return;
    AfterInterstitial(&GamePlay::AfterTimerOverAd, Handler::Continuation::Required);
}

void GamePlay::AfterTimerOverAd() {
    if (!Decide(Ending::TimeOver) || endShown_) return;
    endShown_ = true;
    if (Handler* h = Provider()) h->ShowMediumBanner(kBannerPosition);
    // Stops Update from calling Time_Over every frame.
    timecheck = false;
    Audio::SetPaused(true);
    SetShown(TimeOverDG, true);
    ShowSummary(HitCash());
    // Unlike the other two endings, this one freezes the game, so leaving from its panel depends
    // on LeaveMission to set time running again.
    Time::SetTimeScale(0);
    SoundCall::Play(&SoundCall::LoseSound);
    SetShown(Crosshair, false);
}

// Current balance minus the one noted in Awake; negative if cash was spent during the mission.
long GamePlay::HitCash() const { return long(Prefs().GetInt(SaveKeys::Cash)) - cashAtStart_; }

void GamePlay::ShowSummary(long hitCash) {
    SetText(KillCountText, KillsText(killedzombie, totalEnemy));
    SetText(HeadshotsText, std::to_string(GameManager::Headshots));
    const LevelStats* s = Stats();
    float limit = s ? s->totaltime : 0;
    // Time used is the limit minus what is left: 120 s with 45 s remaining reads "01 : 15 of 02 :
    // 00". The inner clamp covers a clock that ran below zero, the outer one a clock above the
    // limit, as when the level has no record.
    SetText(TimeUsedText,
            TimerText(std::max(0.0f, limit - std::max(totalTime, 0.0f))) + " of " + TimerText(limit));
    // Only the plus sign is added by hand, since to_string already writes the minus; zero shows as
    // "+0".
    SetText(HitCashText, (hitCash >= 0 ? "+" : "") + std::to_string(hitCash));
    SetText(BalanceText, std::to_string(Prefs().GetInt(SaveKeys::Cash)));
    SetShown(Summary, true);
}

// ---- leaving ------------------------------------------------------------------------------------

void GamePlay::LeaveMission() {
    Time::SetTimeScale(1);
    if (GameManager::sound) Audio::SetPaused(false);
    // The end panels silence everything; the next scene should not start silent.
    Audio::SetVolume(1);
}

void GamePlay::Next_Level() {
    SoundCall::PlayFirst(&SoundCall::NextSound);
    LeaveMission();
    // Saved before the load because the next controller's Awake reads its level from here. The
    // member keeps the finished level's number, which the choice of scene below relies on.
    Prefs().SetInt(SaveKeys::SelectedLevel, SelectedLevels + 1);
    SetShown(Crosshair, false);
    if (Handler* h = Provider()) {
        h->LoadInterstitialAd();
        h->HideMediumBannerEvent();
    }
    // Last: between frames a synchronous load replaces the scene, and this controller, at once.
    if (SelectedLevels == Modes::LastLevel)
        Scenes::Load("LevelSelection");
    else
        Scenes::Load(Scenes::ActiveIndex());
}

// Leaves the saved level number alone, so the reloaded scene's Awake picks the same level again.
void GamePlay::Restart() {
    LeaveMission();
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    StartCoroutine("loadingcircles", Scenes::ActiveName());
    if (Handler* h = Provider()) {
        h->LoadInterstitialAd();
        h->HideMediumBannerEvent();
    }
}

void GamePlay::MainMenu() {
    LeaveMission();
    StartCoroutine("loadingcircles", std::string("MainMenu"));
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    if (Handler* h = Provider()) {
        h->LoadInterstitialAd();
        h->HideMediumBannerEvent();
    }
}

Routine GamePlay::loadingcircles(std::string sceneName) { return SceneLoader::Run(std::move(sceneName)); }

// ---- other buttons ------------------------------------------------------------------------------

void GamePlay::RateUs() {
    if (LinkScript* links = LinkScript::instance.get()) links->Rate_Us();
}

void GamePlay::GameAd(std::string gamelink) { Device::OpenURL(gamelink); }

// Updates the look control at once if there is one; the value is saved either way.
void GamePlay::SetSensitivity(float value) {
    if (LookControl* look = mouseScript.get()) {
        look->workingSensitivity = value;
        look->sensitivity = value;
    }
    Prefs().SetFloat(SaveKeys::Sensitivity, value);
}

// The operation names are also used as strings in this code: Invoke asks for "DelayLevelComplete"
// and "FailedAd", StartCoroutine for "loadingcircles". Renaming one means changing both places,
// and the compiler will not catch a mismatch.
WS_REGISTER(GamePlay, Component) {
    c.Field("Levels", &GamePlay::Levels)
        .Field("_levelStats", &GamePlay::_levelStats)
        .Field("PlayerPos", &GamePlay::PlayerPos)
        .Field("SelectedLevels", &GamePlay::SelectedLevels)
        .Field("Player", &GamePlay::Player)
        .Field("timer", &GamePlay::timer)
        .Field("ZombiesKilled", &GamePlay::ZombiesKilled)
        .Field("LevelStory", &GamePlay::LevelStory)
        .Field("PauseText", &GamePlay::PauseText)
        .Field("HeadshotText", &GamePlay::HeadshotText)
        .Field("ScoreText", &GamePlay::ScoreText)
        .Field("TotalScoreText", &GamePlay::TotalScoreText)
        .Field("LevelCompleteDG", &GamePlay::LevelCompleteDG)
        .Field("GameCompleteDG", &GamePlay::GameCompleteDG)
        .Field("PauseDG", &GamePlay::PauseDG)
        .Field("TimeOverDG", &GamePlay::TimeOverDG)
        .Field("ObjectiveDG", &GamePlay::ObjectiveDG)
        .Field("LevelFailedDG", &GamePlay::LevelFailedDG)
        .Field("RateUsDG", &GamePlay::RateUsDG)
        .Field("ScoreParent", &GamePlay::ScoreParent)
        .Field("timecheck", &GamePlay::timecheck)
        .Field("levelcompleted", &GamePlay::levelcompleted)
        .Field("gamestarted", &GamePlay::gamestarted)
        .Field("ignore", &GamePlay::ignore)
        .Field("killedzombie", &GamePlay::killedzombie)
        .Field("totalTime", &GamePlay::totalTime)
        .Field("unlockedLevel", &GamePlay::unlockedLevel)
        .Field("DetonateBtn", &GamePlay::DetonateBtn)
        .Field("PlantBtn", &GamePlay::PlantBtn)
        .Field("Crosshair", &GamePlay::Crosshair)
        .Field("Tutorial", &GamePlay::Tutorial)
        .Field("TutorialKeys", &GamePlay::TutorialKeys)
        .Field("TutorialPad", &GamePlay::TutorialPad)
        .Field("Panel", &GamePlay::Panel)
        .Field("mouseScript", &GamePlay::mouseScript)
        .Field("totalEnemy", &GamePlay::totalEnemy)
        .Field("Summary", &GamePlay::Summary)
        .Field("KillCountText", &GamePlay::KillCountText)
        .Field("HeadshotsText", &GamePlay::HeadshotsText)
        .Field("TimeUsedText", &GamePlay::TimeUsedText)
        .Field("HitCashText", &GamePlay::HitCashText)
        .Field("BalanceText", &GamePlay::BalanceText)
        .Op("StartGame", &GamePlay::StartGame)
        .Op("TutorialDone", &GamePlay::TutorialDone)
        .Op("Pause", &GamePlay::Pause)
        .Op("Resume", &GamePlay::Resume)
        .Op("Restart", &GamePlay::Restart)
        .Op("MainMenu", &GamePlay::MainMenu)
        .Op("Next_Level", &GamePlay::Next_Level)
        .Op("RateUs", &GamePlay::RateUs)
        .Op("GameAd", &GamePlay::GameAd)
        .Op("SetSensitivity", &GamePlay::SetSensitivity)
        .Op("UpdateKills", &GamePlay::UpdateKills)
        .Op("DelayLevelFailed", &GamePlay::DelayLevelFailed)
        .Op("Level_Story", &GamePlay::Level_Story)
        .Op("UpdateTimer", &GamePlay::UpdateTimer)
        .Op("Time_Over", &GamePlay::Time_Over)
        .Op("AfterTimerOverAd", &GamePlay::AfterTimerOverAd)
        .Op("DelayLevelComplete", &GamePlay::DelayLevelComplete)
        .Op("LevelCompleted", &GamePlay::LevelCompleted)
        .Op("FailedAd", &GamePlay::FailedAd)
        .Op("LevelFailed", &GamePlay::LevelFailed)
        .Op("Timescalse", &GamePlay::Timescalse)
        .Op("LoadAD", &GamePlay::LoadAD)
        .Op("loadingcircles", &GamePlay::loadingcircles);
}

}  // namespace ws
