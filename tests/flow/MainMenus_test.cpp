// The main menu: sensitivity, banners, the exit dialog and its interstitial, rewarded cash, the
// hidden wipe key and cash control, and the ways on to level selection, the shop and a mission.
#include "flow/MainMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/EngineFixture.h"
#include "MenuScenes.h"
#include "ads/Handler.h"
#include "ads/InertAdsProvider.h"
#include "ads/LoadingAds.h"
#include "armory/LinkScript.h"
#include "flow/Level_Selection.h"
#include "game/GameManager.h"
#include "game/SoundCall.h"
#include "platform/Audio.h"
#include "platform/PrefsStore.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/Time.h"
#include "platform/Widgets.h"

namespace ws {
namespace {

// Records what the menu asks for. With `payAtOnce` every rewarded request is granted on the
// spot; otherwise the reward callback is kept, unpaid, as a network that never reports would.
class TestProvider : public InertAdsProvider {
public:
    void Awake() override {}  // stays in its test scene
    // Calls are kept in the order they arrive, with the banner position in the text, so one
    // comparison checks order, count and position.
    std::vector<std::string> calls;
    bool payAtOnce = false;
    RewardUserDelegate kept;

    void Note(std::string s) { calls.push_back(std::move(s)); }
    void ShowInterstitialAd() override { Note("ShowInterstitialAd"); }
    void LoadInterstitialAd() override { Note("LoadInterstitialAd"); }
    void ShowSmallFirstBanner(int pos) override { Note("ShowSmallFirstBanner " + std::to_string(pos)); }
    void ShowSecondBanner(int pos) override { Note("ShowSecondBanner " + std::to_string(pos)); }
    void ShowMediumBanner(int pos) override { Note("ShowMediumBanner " + std::to_string(pos)); }
    void HideMediumBannerEvent() override { Note("HideMediumBannerEvent"); }
    void ShowRewardedVideo(RewardUserDelegate d) override { Reward("ShowRewardedVideo", std::move(d)); }
    void ShowRewardedInterstitialAd(RewardUserDelegate d) override {
        Reward("ShowRewardedInterstitialAd", std::move(d));
    }

private:
    // The request is noted and the callback kept before any payment, so a test can still invoke
    // the kept one later, even after the menu is gone.
    void Reward(const char* what, RewardUserDelegate d) {
        Note(what);
        kept = d;
        if (payAtOnce) d.Invoke();
    }
};

// Builds a menu scene with its dialog, shop, level map and side panel, plus bare scenes to arrive
// in. Tests open the menu, press keys or call its methods, and then read object visibility, the
// store, the transcript and the calls noted by the test provider.
class MainMenusTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These statics can survive from an earlier test, so they are cleared before the scenes
        // that hold a cue player and a LinkScript are loaded.
        SoundCall::instance = nullptr;
        LinkScript::instance = nullptr;
        // Static as well: a subscriber left here would still be called in the next test, after its
        // own scene has gone. It is cleared again in teardown.
        LoadingAds::Notify = {};
        GameManager::ModeNum = 0;
        Build(
            R"({"scenes": ["Menu", "LevelSelection", "GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"]})");
        // Exit, Loading, Shop, Close, Side and GunModels begin inactive, so a test that sees one
        // shown knows the menu did it. The slider starts at 1, which differs from the default
        // sensitivity of 2, and is wired to SetSensitivity as its change handler. The cash text
        // starts as a question mark, so a number there was written by code.
        Scene("Menu", std::string(R"({"objects": [)") + test::kCuePlayer + R"(,
            {"name": "LinkScript", "components": [{"type": "LinkScript"}]},
            {"name": "Soldier"},
            {"name": "GunModels", "active": false},
            {"name": "Canvas", "children": [
              {"name": "Main", "components": [{"type": "MainMenus", "ExitDialogue": "Canvas/Exit",
                  "Loading": "Canvas/Loading", "loadingcircle": "Canvas/Loading/Circle",
                  "Sound_Btn": "Canvas/Main/SoundBtn", "Sound_On": "on", "Sound_Off": "off",
                  "GunModels": "GunModels", "Maps": "Maps", "GunSelection": "Canvas/Shop",
                  "Soldier": "Soldier", "CloseBtn": "Canvas/Close",
                  "sensitivityslider": "Canvas/Main/Slider", "Cash": "Canvas/Main/Cash"}],
               "children": [
                  {"name": "SoundBtn", "components": [{"type": "Image", "sprite": "scene_look"}]},
                  {"name": "Slider", "components": [{"type": "Slider", "minValue": 0.5, "maxValue": 5, "value": 1,
                      "onValueChanged": [{"target": "Canvas/Main", "call": "MainMenus.SetSensitivity"}]}]},
                  {"name": "Cash", "components": [{"type": "Text", "text": "?"}]}]},
              {"name": "Exit", "active": false},
              {"name": "Loading", "active": false, "children": [{"name": "Circle"}]},
              {"name": "Shop", "active": false},
              {"name": "Close", "active": false},
              {"name": "Side", "active": false}]},
            )" + test::LevelMapJson("Maps", 15, false) +
                          "]}");
        for (const char* s : {"LevelSelection", "GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"})
            Scene(s, R"({"objects": [{"name": "Arrived"}]})");
    }
    void TearDown() override {
        GameManager::ModeNum = 0;
        LoadingAds::Notify = {};
        EngineTest::TearDown();
    }

    // A provider with its loading panel, as the first scene keeps them.
    TestProvider* AddProvider() {
        GameObject* go = CreateObject("Ads");
        auto* p = go->AddComponent<TestProvider>();
        GameObject* panel = CreateObject("AdsLoading");
        panel->transform().SetParent(&go->transform());
        // Switched off before LoadingAds is added, so the component joins a panel that is already
        // hidden.
        panel->SetActive(false);
        panel->AddComponent<LoadingAds>()->handler = p;
        // The link goes both ways: the panel knows its handler, and the provider knows which panel
        // to show.
        p->Loading = panel;
        return p;
    }
    // Loads the menu; its first-frame step runs in the next frame.
    MainMenus* OpenMenu(bool withProvider = true) {
        // The order matters: the provider is created in the freshly loaded scene but before the
        // frame, because the menu's start step in that frame already places banners through it.
        // Opening the menu again makes a new provider with an empty call list.
        rt_->LoadScene(0);
        provider_ = withProvider ? AddProvider() : nullptr;
        rt_->Frame();
        return FindObjectOfType<MainMenus>();
    }
    // Runs whole frames until game time has moved on by the given amount. The small margin keeps
    // rounding from adding one more frame. Time must advance from frame to frame, or the loop
    // would not end.
    void RunFor(double seconds) {
        const double end = Time::time() + seconds;
        while (Time::time() + 1e-9 < end) rt_->Frame();
    }
    // A key press is only seen by the menu's per-frame step, so a frame has to follow it.
    void Key(Input::Key k) {
        rt_->PressKey(k);
        rt_->Frame();
    }
    size_t Mark() const { return rt_->transcript().lines().size(); }
    std::vector<std::string> Since(size_t mark, const char* kind) const {
        std::vector<std::string> out;
        auto& lines = rt_->transcript().lines();
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].kind == kind) out.push_back(lines[i].detail);
        return out;
    }
    // Asks whether the object is really visible: an active child of a hidden parent counts as not
    // shown. The path must exist, since the result of the lookup is used unchecked.
    static bool Shown(const char* path) { return test::Obj(path)->activeInHierarchy(); }
    // Compares whole texts, so a banner call only matches together with its position. It needs a
    // provider and cannot be used after OpenMenu(false).
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : provider_->calls) n += c == call;
        return n;
    }

    TestProvider* provider_ = nullptr;
};

TEST_F(MainMenusTest, FirstStartStoresTheDefaultSensitivityAndLaterStartsPlaceTheSlider) {
    Start(true);
    // Nothing is stored yet, so this opening writes 2 but does not move the slider; only the next
    // opening finds a value to place.
    OpenMenu();
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 2.0f);
    auto* slider = test::Obj("Canvas/Main/Slider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value, 1.0f) << "the first start leaves the slider at its scene value";

    OpenMenu();
    // Fetched again because loading the scene anew replaced the old slider object.
    slider = test::Obj("Canvas/Main/Slider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value, 2.0f);

    // SetValue runs the scene's change handler, which stores the new value through the menu.
    slider->SetValue(3.5f);  // the player moves it
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 3.5f);
    OpenMenu();
    EXPECT_FLOAT_EQ(test::Obj("Canvas/Main/Slider")->GetComponent<Slider>()->value, 3.5f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Sensitivity"), 3.5f) << "placing the slider writes nothing";
}

TEST_F(MainMenusTest, StartUnfreezesTimeAndPlacesTheBanners) {
    Start(true);
    // Time is frozen on purpose before the menu opens, so the scale of 1 below must come from the
    // menu's start step.
    Time::SetTimeScale(0);
    OpenMenu();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(provider_->calls, (std::vector<std::string>{"ShowSmallFirstBanner 3", "ShowSecondBanner 2",
                                                          "LoadInterstitialAd"}));
}

TEST_F(MainMenusTest, BackKeyTogglesTheExitDialogWithOneInterstitialStep) {
    Start(true);
    MainMenus* menu = OpenMenu();
    // Drops the calls made while the menu started, so that only those caused by the back key are
    // compared.
    provider_->calls.clear();
    size_t mark = Mark();

    Key(Input::Key::Escape);
    EXPECT_TRUE(Shown("Canvas/Exit"));
    EXPECT_TRUE(menu->check);
    // Half a second of game time passes before the comparison, so ad steps that come after the
    // key's own frame are counted too.
    RunFor(0.5);
    // The next interstitial is requested only after the current one has been shown and the banner
    // placed.
    EXPECT_EQ(provider_->calls,
              (std::vector<std::string>{"ShowInterstitialAd", "ShowMediumBanner 4", "LoadInterstitialAd"}));

    Key(Input::Key::Escape);
    EXPECT_FALSE(Shown("Canvas/Exit"));
    EXPECT_FALSE(menu->check);
    RunFor(0.5);
    EXPECT_EQ(Count("ShowInterstitialAd"), 1) << "closing shows no ad";
    EXPECT_EQ(Since(mark, "cue"), (std::vector<std::string>{"ClickSound", "ClickSound"}));

    // "No" only clears the flag (the scene hides the dialog), so the next back key opens it again.
    Key(Input::Key::Escape);
    RunFor(0.5);
    menu->Exit_No();
    EXPECT_FALSE(menu->check);
    EXPECT_EQ(provider_->calls.back(), "HideMediumBannerEvent");
    // The test hides the dialog itself, standing in for the scene's button. The flag is already
    // clear, so the next back key counts as opening.
    test::Obj("Canvas/Exit")->SetActive(false);
    Key(Input::Key::Escape);
    EXPECT_TRUE(Shown("Canvas/Exit"));
    RunFor(0.5);
    // Four back keys were pressed: three opened the dialog and one closed it, and only the
    // openings show an interstitial.
    EXPECT_EQ(Count("ShowInterstitialAd"), 3);
}

TEST_F(MainMenusTest, YesQuitsTheApp) {
    auto& rt = Start(true);
    MainMenus* menu = OpenMenu();
    menu->Exit_Yes();
    // The request to quit is looked at after one more frame, not directly after the call.
    rt.Frame();
    EXPECT_TRUE(rt.quitRequested());
}

TEST_F(MainMenusTest, EachGrantedRewardPaysAThousand) {
    Start(true);
    Prefs().SetInt("Cash", 250);
    MainMenus* menu = OpenMenu();
    provider_->payAtOnce = true;
    // Two grants take the balance from 250 to 1250 and then 2250. The first request uses the
    // rewarded video and the second the rewarded interstitial.
    menu->RewardVideo();
    menu->RewardVideo();
    EXPECT_EQ(Prefs().GetInt("Cash"), 2250);
    EXPECT_EQ(provider_->calls.back(), "ShowRewardedInterstitialAd") << "the formats alternate";
    // The label is not written by the reward itself but refreshed by the menu's per-frame step, so
    // it needs a frame to catch up.
    rt_->Frame();
    EXPECT_EQ(test::Obj("Canvas/Main/Cash")->GetComponent<Text>()->text, "2250");
}

TEST_F(MainMenusTest, NoRewardWithoutAGrantAndTheGrantIsPaidOnceTheMenuIsGone) {
    Start(true);
    MainMenus* menu = OpenMenu();
    // payAtOnce is off by default, so the request is noted and its callback kept, but nothing is
    // paid.
    menu->RewardVideo();  // the network never reports a reward
    rt_->Frame();
    EXPECT_EQ(Prefs().GetInt("Cash"), 0);

    // Copied out first, because the provider lives in the menu's scene and goes away with the load
    // on the next line.
    Handler::RewardUserDelegate late = provider_->kept;
    rt_->LoadScene(1);  // the menu goes away before the report arrives: the reward is the player's
    // The callback must pay into the store without relying on the menu object, which no longer
    // exists at this point.
    late.Invoke();
    EXPECT_EQ(Prefs().GetInt("Cash"), 1000);
}

TEST_F(MainMenusTest, FreeCoinsSetsTheCashAndUnlocksEverythingOnTheTwentyFirstPress) {
    // The three balances show that the cash is set and not added to: 0 and 999999 rise to 1000000,
    // while 5000000 drops to it.
    for (int balance : {0, 999999, 5000000}) {
        Start(true);
        Prefs().SetInt("Cash", balance);
        MainMenus* menu = OpenMenu();
        // Twenty presses must leave no trace, neither in the cash nor in the unlock keys; the next
        // one is the first to act.
        for (int i = 0; i < 20; ++i) menu->FreeCoins();
        EXPECT_EQ(Prefs().GetInt("Cash"), balance);
        EXPECT_FALSE(Prefs().HasKey("UnlockedLevel_Scifi"));
        menu->FreeCoins();
        EXPECT_EQ(Prefs().GetInt("Cash"), 1000000) << "from " << balance;
        // 14 is the last tile index on a page of 15, so this value opens the whole page of a mode.
        for (const char* k : {"UnlockedLevel_SandStorm", "UnlockedLevel_Scifi", "UnlockedLevel_Zombie"})
            EXPECT_EQ(Prefs().GetInt(k), 14) << k;
        // A different amount is put in first, so the following check can tell a new write from the
        // value left by the previous press.
        Prefs().SetInt("Cash", 7);
        menu->FreeCoins();
        EXPECT_EQ(Prefs().GetInt("Cash"), 1000000) << "every later press writes again";

        OpenMenu();  // a new menu counts from 0 again
        Prefs().SetInt("Cash", 7);
        // The press count belongs to the menu object, so on a new menu this is press number one
        // and the 7 stays.
        FindObjectOfType<MainMenus>()->FreeCoins();
        EXPECT_EQ(Prefs().GetInt("Cash"), 7);
        rt_.reset();
        // Deleted only after the runtime has ended, so the next balance starts on an empty store.
        std::filesystem::remove_all(dir_ / "data");
        // SetUp runs once for the whole test, not once per pass, so the statics it clears must be
        // cleared here again.
        SoundCall::instance = nullptr;
        LinkScript::instance = nullptr;
    }
}

TEST_F(MainMenusTest, DeleteKeyWipesTheStoreAndLeavesOnlyNos) {
    Start(true);
    OpenMenu();
    Prefs().SetInt("Cash", 500);
    Prefs().SetInt("UnlockedLevel_Zombie", 6);
    Prefs().SetInt("Gun3", 1);
    GameManager::ModeNum = 2;
    // Sensitivity is among the keys checked because the menu stored it on opening; the wipe takes
    // settings along with progress.
    Key(Input::Key::Delete);
    for (const char* k : {"Cash", "UnlockedLevel_Zombie", "Gun3", "Sensitivity"})
        EXPECT_FALSE(Prefs().HasKey(k)) << k;
    // Nos is written after the wipe, so the key exists with the value 0, which HasKey tells apart
    // from a key that was never stored.
    EXPECT_TRUE(Prefs().HasKey("Nos"));
    EXPECT_EQ(Prefs().GetInt("Nos"), 0);
    // The mode number lives in memory and not in the store, so the wipe does not reach it.
    EXPECT_EQ(GameManager::ModeNum, 2);
    // The label already shows 0 after the very frame that handled the key.
    EXPECT_EQ(test::Obj("Canvas/Main/Cash")->GetComponent<Text>()->text, "0");
}

TEST_F(MainMenusTest, PlayLoadsLevelSelectionBehindTheSpinningPanel) {
    Start(true);
    MainMenus* menu = OpenMenu();
    size_t mark = Mark();
    menu->Play();
    EXPECT_TRUE(Shown("Canvas/Loading"));
    EXPECT_EQ(Since(mark, "cue"), std::vector<std::string>{"StartSound"});
    // No frame runs between Play and this reading, so Play itself must have made the first turn.
    // Comparing the turned up vector works because the circle does not spin around the vertical
    // axis, which would leave that vector as it was.
    Quat before = test::Obj("Canvas/Loading/Circle")->transform().localRotation();
    EXPECT_NE(before * Vec3::Up(), Vec3::Up()) << "the circle turns from the first frame";
    for (int i = 0; i < 3 && Scenes::ActiveName() != "LevelSelection"; ++i) rt_->Frame();
    EXPECT_EQ(Scenes::ActiveName(), "LevelSelection");
}

TEST_F(MainMenusTest, StartGameOpensTheShopWhileTheMapIsHidden) {
    Start(true);
    MainMenus* menu = OpenMenu();
    provider_->calls.clear();
    size_t mark = Mark();
    // The hidden map decides the way: the shop and its gun models appear, and the menu's own
    // object is switched off.
    menu->StartGame();
    EXPECT_EQ(Since(mark, "event"), std::vector<std::string>{"MM_Play_Pressed"});
    EXPECT_EQ(Since(mark, "cue"), std::vector<std::string>{"StartSound"});
    EXPECT_TRUE(Shown("Canvas/Shop"));
    EXPECT_TRUE(Shown("GunModels"));
    EXPECT_FALSE(Shown("Canvas/Main"));
    EXPECT_FALSE(Shown("Maps"));
    // Even on the way to the shop the menu asks for the next interstitial and takes the medium
    // banner down.
    EXPECT_EQ(provider_->calls, (std::vector<std::string>{"LoadInterstitialAd", "HideMediumBannerEvent"}));

    // The hidden menu's per-frame steps rest: the back key opens nothing.
    Key(Input::Key::Escape);
    // Checks the dialog's own flag, so the result does not depend on whether its parents are
    // visible.
    EXPECT_FALSE(test::Obj("Canvas/Exit")->activeSelf());
}

TEST_F(MainMenusTest, StartGameStartsTheChosenMissionWhileTheMapIsShown) {
    Start(true);
    Prefs().SetInt("UnlockedLevel_Scifi", 3);
    MainMenus* menu = OpenMenu();
    // Both are switched on by hand to set up the state in which the map is open over the gun
    // models.
    test::Obj("GunModels")->SetActive(true);
    test::Obj("Maps")->SetActive(true);
    rt_->Frame();  // the map's start step
    FindObjectOfType<Level_Selection>()->SelectMode(1);
    // Taken after the mode choice, so that its own events stay out of the list compared below.
    size_t mark = Mark();
    // The same button now takes the other branch: its press is reported first, then the map starts
    // mode 1 at level 3, the highest unlocked in the store.
    menu->StartGame();
    EXPECT_EQ(Since(mark, "event"), (std::vector<std::string>{"MM_Play_Pressed", "LevelStarted_1_Level_3"}));
    EXPECT_FALSE(Shown("GunModels"));
    EXPECT_TRUE(Shown("Maps/Loading"));
    for (int i = 0; i < 3 && Scenes::ActiveName() != "GamePlay Scifi"; ++i) rt_->Frame();
    EXPECT_EQ(Scenes::ActiveName(), "GamePlay Scifi");
}

TEST_F(MainMenusTest, SoundButtonPausesAllAudioUntilPressedAgain) {
    Start(true);
    MainMenus* menu = OpenMenu();
    auto* btn = test::Obj("Canvas/Main/SoundBtn")->GetComponent<Image>();
    menu->Sound();
    EXPECT_TRUE(Audio::paused());
    EXPECT_FALSE(menu->Sound_Check);
    EXPECT_EQ(btn->sprite.name, "off");
    menu->Sound();
    EXPECT_FALSE(Audio::paused());
    EXPECT_EQ(btn->sprite.name, "on");

    // Leaves audio paused before the menu is loaded again; the pause belongs to the audio system
    // and is not lifted by a scene change.
    menu->Sound();
    menu = OpenMenu();  // a new menu believes sound is on and keeps the scene's picture
    EXPECT_TRUE(menu->Sound_Check);
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(test::Obj("Canvas/Main/SoundBtn")->GetComponent<Image>()->sprite.name, "scene_look");
    // The button works through the audio pause and leaves this flag alone, so it is still true
    // after three presses.
    EXPECT_TRUE(GameManager::sound);
}

TEST_F(MainMenusTest, ActiveDeactiveTogglesASidePanelWithTheSoldierAndCloseButton) {
    Start(true);
    MainMenus* menu = OpenMenu();
    GameObject* side = test::Obj("Canvas/Side");
    // The close button follows the panel and the soldier does the opposite, so one call switches
    // three objects. The same call with the same panel brings back the first state.
    menu->ActiveDeactive(side);
    EXPECT_TRUE(Shown("Canvas/Side"));
    EXPECT_FALSE(Shown("Soldier"));
    EXPECT_TRUE(Shown("Canvas/Close"));
    menu->ActiveDeactive(side);
    EXPECT_FALSE(Shown("Canvas/Side"));
    EXPECT_TRUE(Shown("Soldier"));
    EXPECT_FALSE(Shown("Canvas/Close"));
}

TEST_F(MainMenusTest, LinksOpenAfterTheirClick) {
    auto& rt = Start(true);
    MainMenus* menu = OpenMenu();
    size_t mark = Mark();
    menu->Rate_Us();
    menu->MoreGames();
    menu->GameLink("https://example.org/other-game");
    EXPECT_EQ(Since(mark, "cue"), (std::vector<std::string>{"ClickSound", "ClickSound", "ClickSound"}));
    // Stops the test here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(rt.openedUrls.size(), 3u);
    // Only the part of the address that matters is searched for, with the package id taken from
    // the running configuration and not written out here.
    EXPECT_NE(rt.openedUrls[0].find("/store/apps/details?id=" + rt.config().packageId), std::string::npos);
    EXPECT_NE(rt.openedUrls[1].find("/store/apps/developer?id=Tarvello"), std::string::npos);
    EXPECT_EQ(rt.openedUrls[2], "https://example.org/other-game");
}

TEST_F(MainMenusTest, WithoutAProviderOnlyTheAdStepsAreSkipped) {
    Start(true);
    // Without a provider the fixture's pointer is null, so this test checks only visible state and
    // the store.
    MainMenus* menu = OpenMenu(false);
    Key(Input::Key::Escape);
    EXPECT_TRUE(Shown("Canvas/Exit"));
    // The request has nobody to grant it, so it must return quietly, and the balance checked at
    // the end stays 0.
    menu->RewardVideo();
    menu->ShowAD();
    menu->Exit_No();
    menu->StartGame();
    EXPECT_TRUE(Shown("Canvas/Shop"));
    // Lets the ad steps that would follow the back key come due, so that they too are run without
    // a provider.
    RunFor(0.5);
    EXPECT_EQ(Prefs().GetInt("Cash"), 0);
}

}  // namespace
}  // namespace ws
