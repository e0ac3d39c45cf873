// The skin screen: the free skins, which gun is listed versus priced and applied, the purchase
// rule, and the interstitial on the way back to the gun list.
#include "armory/GunSkins.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "ads/Handler.h"
#include "ads/InertAdsProvider.h"
#include "ads/LoadingAds.h"
#include "game/GameManager.h"
#include "game/SoundCall.h"
#include "platform/Material.h"
#include "platform/PrefsStore.h"
#include "platform/Renderer.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// A provider that records what the skin screen asks of it.
class RecordingAds : public InertAdsProvider {
public:
    void Awake() override {}  // stays in its test scene
    // Separate counts let a test see that the ad was shown before the next one was loaded.
    int shows = 0, loads = 0;
    void ShowInterstitialAd() override { ++shows; }
    void LoadInterstitialAd() override { ++loads; }
    // Reports the rewarded kind as not ready, so the plain interstitial is the one available to
    // the screen.
    bool IsRewardedInterstitialAdReady() override { return false; }
};

// Builds a skin screen with a full set of guns and skins and drives it by the calls its buttons
// would make. Two static numbers steer the screen: TempGun picks the skin list and the gun that
// must be owned, while GunNum picks the gun whose skins are priced, bought and applied. Tests give
// them different values to tell these roles apart.
class GunSkinsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SoundCall::instance = nullptr;
        // Notify is static as well, so a callback left by an earlier test could otherwise reach
        // into a scene that is gone.
        LoadingAds::Notify = {};
        GameManager::GunNum = 0;
        GameManager::TempGun = 0;
        Start();
        GameObject* cues = CreateObject("Cues");
        cues->AddComponent<AudioSource>();
        SoundCall* s = cues->AddComponent<SoundCall>();
        s->SlideSound = {"slide"};
        s->BackSound = {"back"};
        s->StartSound = {"start"};
        s->ErrorSound = {"error"};
        s->UnlockSound = {"unlock"};
        // Two clips are given for the click, yet the transcript names the cue by its field, so
        // tests expect "ClickSound" whichever clip is played.
        s->ClickSound = {{"click_a"}, {"click_b"}};

        GameObject* screen = CreateObject("Skins");
        skins = screen->AddComponent<GunSkins>();
        skins->Cash = Child(screen, "Cash")->AddComponent<Text>();
        skins->GunScroll = Child(screen, "GunScroll");
        skins->SkinScroll = Child(screen, "SkinScroll");
        skins->SkinScroll->SetActive(false);
        skins->PriceObj = Child(skins->SkinScroll.get(), "PriceObj");
        skins->PriceText = Child(skins->PriceObj.get(), "Price")->AddComponent<Text>();
        skins->BuyBtn = Child(skins->SkinScroll.get(), "Buy");
        // Both start hidden by their own flag, not just through the hidden SkinScroll above them,
        // since the tests read activeSelf, which ignores parents.
        skins->PriceObj->SetActive(false);
        skins->BuyBtn->SetActive(false);
        skins->NotEnoughCoins = Child(screen, "NotEnoughCoins");
        skins->NotEnoughCoins->SetActive(false);
        skins->Successfull = Child(screen, "Successfull");
        skins->Successfull->SetActive(false);
        skins->GunsParent = Child(screen, "GunsParent");
        for (int g = 0; g < GunSkins::kGuns; ++g) {
            GameObject* model = Child(screen, "Model");
            // Each gun gets a material of its own, so a skin applied to one gun cannot show up on
            // another.
            Material* m = Child(screen, "Material")->AddComponent<Material>();
            m->mainTexture = Tex(Skin(g, 0));
            Renderer* r = model->AddComponent<Renderer>();
            r->sharedMaterial = m;
            GunSkin rec;
            rec.GunTexture = r;
            for (int j = 0; j < GunSkins::kSkins; ++j) {
                rec.Skins.push_back(Tex(Skin(g, j)));
                // The price depends on both indexes, so a lookup with the wrong gun or skin gives
                // a different number. Skin 2 of gun 2 costs 2 * 100 * 3 = 600, and skin 0 is free
                // for each gun.
                rec.skinPrice.push_back(j * 100 * (g + 1));
                rec.SkinName.push_back("Skin " + std::to_string(g) + "." + std::to_string(j));
            }
            skins->_gunSkin.push_back(rec);
            GameObject* group = Child(skins->SkinScroll.get(), "Group");
            for (int j = 0; j < GunSkins::kSkins; ++j) {
                // The picture must stay child 0 and the name child 1, as Label and the screen find
                // the text by position.
                GameObject* button = Child(group, "SkinButton");
                Child(button, "Picture");
                Child(button, "Name")->AddComponent<Text>();
            }
            skins->GunSkinBtns.push_back(group);
        }
    }

    static GameObject* Child(GameObject* parent, const char* name) {
        GameObject* g = CreateObject(name);
        g->transform().SetParent(&parent->transform());
        return g;
    }
    static Sprite Tex(std::string name) {
        Sprite s;
        s.name = std::move(name);
        return s;
    }
    static std::string Skin(int gun, int skin) {
        return "skin_" + std::to_string(gun) + "_" + std::to_string(skin);
    }
    // Reads the texture by its shader property name, which is the slot that mainTexture fills in
    // SetUp.
    std::string Shows(int gun) const {
        return skins->_gunSkin[gun].GunTexture->sharedMaterial->GetTexture("_MainTex").name;
    }
    std::string Label(int gun, int skin) const {
        return skins->GunSkinBtns[gun]
            ->transform()
            .GetChild(skin)
            ->GetChild(1)
            ->gameObject()
            .GetComponent<Text>()
            ->text;
    }

    // The first frame: Start of the cue player and of the screen.
    void Open() { rt_->Frame(); }
    size_t Mark() const { return rt_->transcript().lines().size(); }
    std::vector<std::string> CuesSince(size_t mark) const {
        std::vector<std::string> out;
        const auto& lines = rt_->transcript().lines();
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].kind == "cue") out.push_back(lines[i].detail);
        return out;
    }

    GunSkins* skins = nullptr;
};

TEST_F(GunSkinsTest, StartingOwnsSkinZeroOfEverySevenGunsAndLabelsTheButtons) {
    Prefs().SetInt("Gun3gunSkin0", 2);  // granted again whatever it held
    Open();
    for (int g = 0; g < GunSkins::kGuns; ++g) {
        // The key joins gun and skin, for example "Gun3gunSkin0". Ownership is kept per pair and
        // is separate from owning the gun, which has the key "Gun3".
        EXPECT_EQ(Prefs().GetInt("Gun" + std::to_string(g) + "gunSkin0"), 1) << g;
        EXPECT_FALSE(Prefs().HasKey("Gun" + std::to_string(g) + "gunSkin1")) << g;
        EXPECT_FALSE(Prefs().HasKey("Gun" + std::to_string(g) + "gunSkin2")) << g;
        for (int j = 0; j < GunSkins::kSkins; ++j)
            EXPECT_EQ(Label(g, j), "Skin " + std::to_string(g) + "." + std::to_string(j));
    }
    // Guns run from 0 to 6, so a key for 7 would mean that the loop in Start went one too far.
    EXPECT_FALSE(Prefs().HasKey("Gun7gunSkin0"));
}

TEST_F(GunSkinsTest, TheCashTextFollowsTheStoreEveryFrame) {
    Open();
    Prefs().SetInt("Cash", 321);
    // No method of the screen is called after the cash changes; the frame alone has to refresh the
    // text.
    rt_->Frame();
    EXPECT_EQ(skins->Cash->text, "321");
}

TEST_F(GunSkinsTest, UpgradeListsTheSkinsOfTheShownGun) {
    Open();
    // The two numbers differ on purpose: the list must follow TempGun, so group 4 is open and
    // group 2 is closed.
    GameManager::GunNum = 2;
    GameManager::TempGun = 4;  // shown in the shop, not necessarily owned
    const size_t mark = Mark();
    skins->UpgradeSkin();
    EXPECT_FALSE(skins->GunScroll->activeSelf());
    EXPECT_TRUE(skins->SkinScroll->activeSelf());
    for (int g = 0; g < GunSkins::kGuns; ++g) EXPECT_EQ(skins->GunSkinBtns[g]->activeSelf(), g == 4) << g;
    EXPECT_EQ(CuesSince(mark), std::vector<std::string>{"ClickSound"});
}

TEST_F(GunSkinsTest, PickingASkinAppliesItOnlyWhenOwned) {
    Open();
    // TempGun is still 0 here, so a change on gun 1 shows that ChangeSkin goes by GunNum.
    GameManager::GunNum = 1;
    Prefs().SetInt("Gun1gunSkin2", 2);  // not 1: not owned
    struct Step {
        int skin;
        bool owned;
        std::string shows;
        std::string price;
    } steps[] = {
        {1, false, "skin_1_0", "200"},
        {2, false, "skin_1_0", "400"},
        {0, true, "skin_1_0", "400"},  // price text left as it was
    };
    // Puts the price panel up by hand, so it is already visible when the first row runs.
    skins->PriceObj->SetActive(true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.skin);
        const size_t mark = Mark();
        skins->ChangeSkin(s.skin);
        EXPECT_EQ(skins->skinnum, s.skin);
        // Picking a skin that is not owned records it in skinnum and shows its price, but leaves
        // the material as it was. For gun 1 the prices are 1 * 100 * 2 = 200 and 2 * 100 * 2 =
        // 400.
        EXPECT_EQ(Shows(1), s.shows);
        EXPECT_EQ(skins->PriceObj->activeSelf(), !s.owned);
        EXPECT_EQ(skins->BuyBtn->activeSelf(), !s.owned);
        EXPECT_EQ(skins->PriceText->text, s.price);
        EXPECT_EQ(CuesSince(mark), std::vector<std::string>{s.owned ? "SlideSound" : "ErrorSound"});
    }
    // Ownership is read from the store at each pick, so a key written now counts at once, without
    // a new Start.
    Prefs().SetInt("Gun1gunSkin1", 1);
    skins->ChangeSkin(1);
    EXPECT_EQ(Shows(1), "skin_1_1");
    EXPECT_EQ(Shows(0), "skin_0_0");  // another gun's material is untouched
}

// The gun check comes before the cash check: in the first two rows the shown gun is not owned, and
// they end in the error cue with no "not enough" dialog, rich or poor.
TEST_F(GunSkinsTest, ASkinPurchaseNeedsTheShownGunOwnedAndAtLeastThePrice) {
    Open();
    struct Case {
        const char* what;
        int tempGun;  // the gun shown in the shop
        int cash;
        bool bought, dialog;
        std::vector<std::string> cues;
    } cases[] = {
        {"shown gun not owned, rich", 5, 100000, false, false, {"ErrorSound"}},
        {"shown gun not owned, poor", 5, 0, false, false, {"ErrorSound"}},
        {"one short", 3, 599, false, true, {"ErrorSound"}},
        {"exactly the price", 3, 600, true, false, {"SlideSound", "UnlockSound"}},
        {"more than the price", 3, 1000, true, false, {"SlideSound", "UnlockSound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the skin key that a successful row has stored, so the next row starts without the
        // skin.
        Prefs().DeleteAll();
        Prefs().SetInt("Gun3", 1);
        Prefs().SetInt("Gun5", 2);  // not 1: not owned
        Prefs().SetInt("Cash", c.cash);
        // The material keeps its texture from row to row, so a skin applied by one purchase has to
        // be taken off again.
        skins->_gunSkin[2].GunTexture->sharedMaterial->mainTexture = Tex(Skin(2, 0));
        skins->NotEnoughCoins->SetActive(false);
        skins->Successfull->SetActive(false);
        skins->GunsParent->SetActive(true);
        GameManager::GunNum = 2;  // priced, bought and applied
        GameManager::TempGun = c.tempGun;
        // BuySkin takes no argument and buys the skin picked last, so this call has to come first.
        // It also raises the price panel and the buy button that a purchase then hides.
        skins->ChangeSkin(2);  // skin 2 of gun 2 costs 600
        const size_t mark = Mark();
        skins->BuySkin();

        EXPECT_EQ(Prefs().GetInt("Cash"), c.bought ? c.cash - 600 : c.cash);
        EXPECT_EQ(Prefs().HasKey("Gun2gunSkin2"), c.bought);
        // The purchase is stored under GunNum's gun and not under the gun on show, whose ownership
        // merely allowed it.
        EXPECT_FALSE(Prefs().HasKey("Gun" + std::to_string(c.tempGun) + "gunSkin2"));
        EXPECT_EQ(Shows(2), c.bought ? "skin_2_2" : "skin_2_0");
        EXPECT_EQ(skins->NotEnoughCoins->activeSelf(), c.dialog);
        // Too little cash swaps the gun list for the dialog. A purchase, or a refusal because of
        // the gun, leaves the list up.
        EXPECT_EQ(skins->GunsParent->activeSelf(), !c.dialog);
        EXPECT_EQ(skins->Successfull->activeSelf(), c.bought);
        EXPECT_EQ(skins->PriceObj->activeSelf(), !c.bought);
        EXPECT_EQ(skins->BuyBtn->activeSelf(), !c.bought);
        if (c.bought) {
            // No frame runs inside this loop, so BuySkin itself must have written the new balance.
            EXPECT_EQ(skins->Cash->text, std::to_string(c.cash - 600));
        }
        // A purchase plays the cue of an applied skin first and the unlock cue second, and the
        // comparison checks that order.
        EXPECT_EQ(CuesSince(mark), c.cues);
    }
}

TEST_F(GunSkinsTest, GoingBackShowsAnInterstitialBehindTheLoadingPanelThenLoadsTheNext) {
    GameObject* provider = CreateObject("Ads");
    RecordingAds* ads = provider->AddComponent<RecordingAds>();
    GameObject* panel = Child(provider, "Loading");
    // Hidden before LoadingAds is added, so the component sits idle until BacktoGuns brings the
    // panel up.
    panel->SetActive(false);
    panel->AddComponent<LoadingAds>()->handler = ads;
    ads->Loading = panel;
    Open();
    skins->UpgradeSkin();
    skins->ChangeSkin(1);  // not owned: price panel and buy button up
    const size_t mark = Mark();
    skins->BacktoGuns();

    EXPECT_EQ(CuesSince(mark), std::vector<std::string>{"BackSound"});
    EXPECT_FALSE(skins->BuyBtn->activeSelf());
    EXPECT_FALSE(skins->PriceObj->activeSelf());
    EXPECT_TRUE(skins->GunScroll->activeSelf());
    EXPECT_FALSE(skins->SkinScroll->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    // The lists have switched and the panel is up, but the ad itself is still to come: showing it
    // takes further frames.
    EXPECT_EQ(ads->shows, 0);
    // Stops at the first load request. The limit of 60 frames turns an ad that does not come into
    // a failed check instead of an endless loop.
    for (int i = 0; i < 60 && ads->loads == 0; ++i) rt_->Frame();
    EXPECT_EQ(ads->shows, 1);
    EXPECT_EQ(ads->loads, 1);
    // Thirty more frames let the panel close and would reveal a second load request.
    for (int i = 0; i < 30; ++i) rt_->Frame();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(ads->loads, 1);
}

TEST_F(GunSkinsTest, WithoutAProviderGoingBackStillSwitchesTheLists) {
    Open();
    skins->UpgradeSkin();
    skins->BacktoGuns();
    // Called directly as well, so that loading an ad is also tried with no provider in the scene.
    skins->LoadAd();
    // Gives work that was put off to later frames time to run, since a failure there would not
    // show right after the calls.
    for (int i = 0; i < 30; ++i) rt_->Frame();
    EXPECT_TRUE(skins->GunScroll->activeSelf());
    EXPECT_FALSE(skins->SkinScroll->activeSelf());
}

TEST_F(GunSkinsTest, TheStartButtonPlaysTheStartCue) {
    Open();
    // Taken after opening, so the list holds just what the button plays.
    const size_t mark = Mark();
    skins->StartSound();
    EXPECT_EQ(CuesSince(mark), std::vector<std::string>{"StartSound"});
}

}  // namespace
}  // namespace ws
