/*
 * Runs the main menu: the way on to level selection, the gun shop or a mission, the exit and erase
 * dialogs, sound and sensitivity settings, links and cash rewards. Buttons call the methods
 * registered at the end, while Update polls the Delete and Escape keys and refreshes the cash
 * text. Cash, sensitivity and unlocked levels live in the store, so what other code writes there
 * shows up here. The flag check ties the exit dialog to its ad banner, because the interstitial
 * step before that banner may finish late. Missing scene objects and a missing ad provider are
 * skipped, and the rest of the step still runs.
 */
#include "flow/MainMenus.h"

#include "ads/Handler.h"
#include "armory/LinkScript.h"
#include "flow/Level_Selection.h"
#include "flow/SceneLoader.h"
#include "game/Admob_LogHelper.h"
#include "game/CashReward.h"
#include "game/GameSettings.h"
#include "game/Modes.h"
#include "game/SaveKeys.h"
#include "game/SoundCall.h"
#include "platform/Audio.h"
#include "platform/Debug.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"
#include "platform/Widgets.h"

namespace ws {

namespace {
// Banner positions of the ad SDK.
constexpr int kTopLeft = 2;
constexpr int kTopRight = 3;
constexpr int kBottomLeft = 4;

// The ad provider, looked up at every use; the ad part of a step is skipped without one.
Handler* Provider() { return FindObjectOfType<Handler>(); }

// Returns null after logging which button asked, so callers test the result before following a
// link.
LinkScript* StoreLinks(const char* what) {
    LinkScript* l = LinkScript::instance.get();
    if (!l) Debug::Log(std::string("MainMenus: no store-link holder for ") + what);
    return l;
}
}  // namespace

void MainMenus::Start() {
    Sensitivity();
    // Sets normal speed again, whatever time scale was in force when the menu came up.
    Time::SetTimeScale(1);
    if (Handler* ads = Provider()) {
        ads->ShowSmallFirstBanner(kTopRight);
        ads->ShowSecondBanner(kTopLeft);
        ads->LoadInterstitialAd();
    }
}

// Static, so one value serves every menu object. While false, the Delete key erases at once; when
// true it opens EraseDialogue and leaves the decision to the player.
bool MainMenus::confirmErase = false;

namespace {
bool Shown(const Ref<GameObject>& o) {
    const GameObject* g = o.get();
    // Asks for visibility in the hierarchy, so a dialog that is switched on under a hidden parent
    // counts as not shown, as does one the scene lacks.
    return g && g->activeInHierarchy();
}
}  // namespace

void MainMenus::Update() {
    if (Input::GetKeyDown(Input::Key::Delete)) {
        if (!confirmErase)
            EraseProgress();
        else if (GameObject* d = EraseDialogue.get())
            d->SetActive(true);
    }
    if (Input::GetKeyDown(Input::Key::Escape)) {
        // The back key answers the erase question with its safe answer first.
        if (Shown(EraseDialogue))
            Erase_No();
        else
            Exit_Dialogue();
    }
    // Read from the store on each update rather than changed along with a payment, so a reward
    // paid from anywhere appears without a call to this menu.
    if (Text* t = Cash.get()) t->text = std::to_string(Prefs().GetInt(SaveKeys::Cash));
}

void MainMenus::Sensitivity() {
    // The test is whether the key exists, not what it holds, so a stored sensitivity of 0 is kept
    // and shown.
    if (!Prefs().HasKey(SaveKeys::Sensitivity)) {
        // First start: the slider keeps the value the scene gave it.
        Prefs().SetFloat(SaveKeys::Sensitivity, kDefaultSensitivity);
        return;
    }
    if (Slider* s = sensitivityslider.get())
        s->SetValueWithoutNotify(Prefs().GetFloat(SaveKeys::Sensitivity));
}

void MainMenus::SetSensitivity() {
    if (Slider* s = sensitivityslider.get()) Prefs().SetFloat(SaveKeys::Sensitivity, s->value);
}

// ---- erasing progress --------------------------------------------------------------------------

void MainMenus::EraseProgress() {
    // Everything in the store goes, settings and unlocked levels included. The steps after it rely
    // on this having happened.
    Prefs().DeleteAll();
    // Written after the wipe, so the key exists with 0 instead of being missing.
    Prefs().SetInt(SaveKeys::Nos, 0);
    GameSettings::Apply();  // the settings went with everything else: back to their defaults
    // The slider shows what the game now plays with; the store stays empty until it is moved.
    if (Slider* s = sensitivityslider.get()) s->SetValueWithoutNotify(kDefaultSensitivity);
}

void MainMenus::Erase_Yes() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    if (GameObject* d = EraseDialogue.get()) d->SetActive(false);
    // The question is closed before the erase and the confirmation opens after it, so EraseDone
    // appears once the progress is really gone.
    EraseProgress();
    if (GameObject* done = EraseDone.get()) done->SetActive(true);
}

void MainMenus::Erase_No() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    if (GameObject* d = EraseDialogue.get()) d->SetActive(false);
}

// ---- exit dialog -----------------------------------------------------------------------------

void MainMenus::Exit_Dialogue() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    // The dialog works as a toggle: check is true while it is up, so Escape opens it the first
    // time and closes it the second.
    if (check) {
        if (GameObject* d = ExitDialogue.get()) d->SetActive(false);
        check = false;
        // The dialog's banner goes with it, as when the player answers NO.
        if (Handler* ads = Provider()) ads->HideMediumBannerEvent();
        return;
    }
    if (GameObject* d = ExitDialogue.get()) d->SetActive(true);
    // The dialog is already on screen when the interstitial is asked for; ExitAd is handed over as
    // the step to run afterwards.
    if (Handler* ads = Provider()) ads->ShowInt(Handler::AfterLoading::Bind(this, &MainMenus::ExitAd), false);
    check = true;
}

void MainMenus::ExitAd() {
    // The interstitial step can finish after the player has answered the dialog: its banner
    // belongs to the dialog and would be left over the next screen's buttons.
    if (!check) return;
    if (Handler* ads = Provider()) {
        ads->ShowMediumBanner(kBottomLeft);
        // Asks for the next interstitial, since the step that led here may have used up the loaded
        // one.
        ads->LoadInterstitialAd();
    }
}

void MainMenus::Exit_No() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    // Cleared before the ad calls, so an ExitAd that arrives later returns without a banner and
    // the next Escape opens the dialog afresh.
    check = false;
    LoadAD();
}

void MainMenus::Exit_Yes() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Device::Quit();
}

// Common clean-up after an ad or on leaving a dialog: it requests the next interstitial and takes
// the medium banner away. ShowAD passes it on as its continuation.
void MainMenus::LoadAD() {
    if (Handler* ads = Provider()) {
        ads->LoadInterstitialAd();
        ads->HideMediumBannerEvent();
    }
}

void MainMenus::ShowAD() {
    if (Handler* ads = Provider()) ads->ShowInt(Handler::AfterLoading::Bind(this, &MainMenus::LoadAD), false);
}

// ---- leading on ------------------------------------------------------------------------------

void MainMenus::Play() {
    SoundCall::Play(&SoundCall::StartSound);
    // The panel goes up before the coroutine starts, so it covers the menu while the scene loads.
    if (GameObject* l = Loading.get()) l->SetActive(true);
    StartCoroutine("loadingcircles");
}

Routine MainMenus::loadingcircles() { return SceneLoader::Run("LevelSelection", loadingcircle); }

// One button with two stages. With the map hidden it leads to the gun shop and switches this menu
// off; with the map visible it starts the chosen mission through the Level_Selection on the map
// object.
void MainMenus::StartGame() {
    Admob_LogHelper::LogGAEvent("MM_Play_Pressed");
    SoundCall::Play(&SoundCall::StartSound);
    GameObject* map = Maps.get();
    // Visibility in the hierarchy counts, so a map that is active under a hidden parent takes the
    // shop branch.
    if (map && map->activeInHierarchy()) {
        if (auto* levels = map->GetComponent<Level_Selection>()) levels->StartGame();
        if (GameObject* g = GunModels.get()) g->SetActive(false);
    } else {
        if (map) map->SetActive(false);
        if (GameObject* shop = GunSelection.get()) shop->SetActive(true);
        // Switching off the menu's own object does not end this call: the gun models are still
        // shown and LoadAD still runs.
        gameObject().SetActive(false);
        if (GameObject* g = GunModels.get()) g->SetActive(true);
    }
    LoadAD();
}

// Toggles a panel and keeps two objects in step with it: Soldier shows while the panel is closed,
// CloseBtn while it is open. A null panel gives the sound and changes nothing.
void MainMenus::ActiveDeactive(GameObject* obj) {
    SoundCall::Play(&SoundCall::BackSound);
    if (!obj) return;
    // Uses the panel's own switch, not its visibility, so a panel under a hidden parent still
    // toggles correctly.
    if (obj->activeSelf()) {
        obj->SetActive(false);
        if (GameObject* s = Soldier.get()) s->SetActive(true);
        if (GameObject* b = CloseBtn.get()) b->SetActive(false);
    } else {
        if (GameObject* s = Soldier.get()) s->SetActive(false);
        if (GameObject* b = CloseBtn.get()) b->SetActive(true);
        obj->SetActive(true);
    }
}

// ---- links -----------------------------------------------------------------------------------

void MainMenus::Rate_Us() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    if (LinkScript* l = StoreLinks("Rate_Us")) l->Rate_Us();
}

void MainMenus::MoreGames() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    if (LinkScript* l = StoreLinks("MoreGames")) l->MoreGames();
}

void MainMenus::GameLink(std::string link) {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Device::OpenURL(link);
}

// ---- rewards and settings --------------------------------------------------------------------

void MainMenus::RewardVideo() {
    // The reward is the player's, not this screen's: it is paid even when the menu is gone by the
    // time the network reports it (a scene change while the ad is up). The cash text follows the
    // store in Update.
    if (Handler* ads = Provider())
        ads->ShowRewardedAdsBoth(Handler::RewardUserDelegate([] { CashReward::Add(kRewardCash); }));
}

// Pays the same amount as the rewarded video, without involving the ad provider.
void MainMenus::rew() { CashReward::Add(kRewardCash); }

void MainMenus::Sound() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    Image* btn = Sound_Btn.get();
    // Sound_Check is true while sound is on. Each press flips the pause, the flag and the button
    // picture together; without a button the first two still change.
    if (Sound_Check) {
        Audio::SetPaused(true);
        Sound_Check = false;
        if (btn) btn->sprite = Sound_Off;
    } else {
        Audio::SetPaused(false);
        Sound_Check = true;
        if (btn) btn->sprite = Sound_On;
    }
}

void MainMenus::ClickSound() { SoundCall::PlayFirst(&SoundCall::ClickSound); }

void MainMenus::FreeCoins() {
    // Presses are counted and not reset here, so once kFreeCoinsPresses is reached, each further
    // press repeats the grant.
    ++clicks;
    if (clicks < kFreeCoinsPresses) return;
    // The balance is set to kFreeCoinsCash, not raised by it, so repeated presses do not add up.
    Prefs().SetInt(SaveKeys::Cash, kFreeCoinsCash);
    // Each mode has its own unlock key, so the loop writes the last level to every one of them.
    for (const Modes::Info& m : Modes::All()) Prefs().SetInt(m.unlockedKey, Modes::LastLevel);
}

// The names here are what strings refer to: Play starts "loadingcircles" by its registered name.
// confirmErase is registered as a static because it belongs to the class, not to one object.
WS_REGISTER(MainMenus, Component) {
    c.Field("ExitDialogue", &MainMenus::ExitDialogue)
        .Field("EraseDialogue", &MainMenus::EraseDialogue)
        .Field("EraseDone", &MainMenus::EraseDone)
        .Static("confirmErase", &MainMenus::confirmErase)
        .Field("Loading", &MainMenus::Loading)
        .Field("loadingcircle", &MainMenus::loadingcircle)
        .Field("check", &MainMenus::check)
        .Field("Sound_Check", &MainMenus::Sound_Check)
        .Field("Sound_Btn", &MainMenus::Sound_Btn)
        .Field("Sound_On", &MainMenus::Sound_On)
        .Field("Sound_Off", &MainMenus::Sound_Off)
        .Field("MM_Sound", &MainMenus::MM_Sound)
        .Field("GunModels", &MainMenus::GunModels)
        .Field("Maps", &MainMenus::Maps)
        .Field("GunSelection", &MainMenus::GunSelection)
        .Field("Soldier", &MainMenus::Soldier)
        .Field("CloseBtn", &MainMenus::CloseBtn)
        .Field("sensitivityslider", &MainMenus::sensitivityslider)
        .Field("clicks", &MainMenus::clicks)
        .Field("Cash", &MainMenus::Cash)
        .Op("Play", &MainMenus::Play)
        .Op("StartGame", &MainMenus::StartGame)
        .Op("ClickSound", &MainMenus::ClickSound)
        .Op("ActiveDeactive", &MainMenus::ActiveDeactive)
        .Op("Rate_Us", &MainMenus::Rate_Us)
        .Op("MoreGames", &MainMenus::MoreGames)
        .Op("GameLink", &MainMenus::GameLink)
        .Op("ShowAD", &MainMenus::ShowAD)
        .Op("Exit_Dialogue", &MainMenus::Exit_Dialogue)
        .Op("Exit_No", &MainMenus::Exit_No)
        .Op("Exit_Yes", &MainMenus::Exit_Yes)
        .Op("Erase_Yes", &MainMenus::Erase_Yes)
        .Op("Erase_No", &MainMenus::Erase_No)
        .Op("RewardVideo", &MainMenus::RewardVideo)
        .Op("Sound", &MainMenus::Sound)
        .Op("SetSensitivity", &MainMenus::SetSensitivity)
        .Op("FreeCoins", &MainMenus::FreeCoins)
        .Op("Sensitivity", &MainMenus::Sensitivity)
        .Op("LoadAD", &MainMenus::LoadAD)
        .Op("ExitAd", &MainMenus::ExitAd)
        .Op("rew", &MainMenus::rew)
        .Op("loadingcircles", &MainMenus::loadingcircles);
}

}  // namespace ws
