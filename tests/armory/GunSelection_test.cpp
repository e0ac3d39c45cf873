// The gun shop: free guns, selection versus equipping, the purchase rule, the lock badges and the
// list's marks (the gun on show, EQUIPPED, OWNED or the price).
#include "armory/GunSelection.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "game/GameManager.h"
#include "game/SoundCall.h"
#include "platform/PrefsStore.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// Builds a four-gun shop by hand and checks what selecting and buying do to the stored prefs, the
// two static gun numbers, the widgets and the sound cues. SetUp wires the scene, Open runs the
// frame in which the shop starts, and the tests then call SelectGun and BuyGun as the buttons
// would. GunNum follows the equipped gun and TempGun the one on show, and the two part when a gun
// that is not owned is selected. Cues are read from the engine transcript, from a mark taken just
// before the action under test.
class GunSelectionTest : public test::EngineTest {
protected:
    static constexpr int kGuns = 4;

    void SetUp() override {
        EngineTest::SetUp();
        // These statics outlive a single test, so they are cleared before the scene is built;
        // otherwise one test would start with the gun numbers of the one before.
        SoundCall::instance = nullptr;
        GameManager::GunNum = 0;
        GameManager::TempGun = 0;
        Start();
        GameObject* cues = CreateObject("Cues");
        cues->AddComponent<AudioSource>();
        SoundCall* s = cues->AddComponent<SoundCall>();
        s->SlideSound = {"slide"};
        s->BackSound = {"back"};
        s->ErrorSound = {"error"};
        s->UnlockSound = {"unlock"};

        GameObject* panel = CreateObject("Shop");
        shop = panel->AddComponent<GunSelection>();
        // Children are later fetched by index, so the order of these calls fixes the position of
        // each object under its parent.
        auto child = [](GameObject* parent, const char* name) {
            GameObject* g = CreateObject(name);
            g->transform().SetParent(&parent->transform());
            return g;
        };
        auto text = [&](GameObject* parent, const char* name) {
            return child(parent, name)->AddComponent<Text>();
        };
        shop->CashText = text(panel, "Cash");
        shop->GunNameText = text(panel, "GunName");
        // The shop is handed the price text but not this panel around it, so the fixture keeps its
        // own pointer to check whether the panel is shown.
        pricePanel = child(panel, "PricePanel");
        shop->PriceText = text(pricePanel, "Price");
        shop->BuyBtn = child(panel, "Buy");
        shop->ChangeSkinBtn = child(panel, "ChangeSkin");
        shop->ChangeSkinBtn->SetActive(false);
        shop->NotEnoughCoins = child(panel, "NotEnoughCoins");
        shop->NotEnoughCoins->SetActive(false);
        shop->Successfull = child(panel, "Successfull");
        shop->Successfull->SetActive(false);
        shop->GunsParent = child(panel, "GunsParent");
        for (int i = 0; i < 4; ++i) shop->_bars.push_back(child(panel, "Bar")->AddComponent<Image>());
        // Guns 0 and 2 cost nothing and are the ones the shop grants at its start; 1 and 3 have to
        // be bought.
        const int prices[kGuns] = {0, 500, 0, 2000};
        for (int i = 0; i < kGuns; ++i) {
            GunStats g;
            g.GunName = "Gun " + std::to_string(i);
            g.Damage = 10.0f * float(i + 1);
            g.Stability = 50;
            g.Magazine = 0;
            g.Range = 150;  // beyond the scale: a full bar
            g.GunModel = child(panel, "Model");
            g.GunPrice = prices[i];
            shop->_gunStats.push_back(g);
            // The order of the children is a contract with the shop and the helpers below:
            // Selected is 0, Icon 1, Name 2, Lock 3 and Tag 4. A child added in between would
            // shift the lock and tag lookups to the wrong object.
            GameObject* button = child(shop->GunsParent.get(), "GunButton");
            child(button, "Selected")->AddComponent<Image>();
            child(button, "Icon");
            child(button, "Name");
            child(button, "Lock");
            text(button, "Tag");
            shop->_Guns.push_back(button);
        }
    }

    // The first frame: the shop's Start.
    void Open() { rt_->Frame(); }

    // Keeps the transcript lines of kind "cue" from the mark on, in the order they were played, so
    // a comparison also catches extra or swapped cues.
    std::vector<std::string> CuesSince(size_t mark) const {
        std::vector<std::string> out;
        const auto& lines = rt_->transcript().lines();
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].kind == "cue") out.push_back(lines[i].detail);
        return out;
    }
    // The mark is the current length of the transcript, which is the index that the next line will
    // get.
    size_t Mark() const { return rt_->transcript().lines().size(); }

    bool LockShown(int gun) const {
        return shop->_Guns[gun]->transform().GetChild(GunSelection::kLockChild)->gameObject().activeSelf();
    }
    bool ModelShown(int gun) const { return shop->_gunStats[gun].GunModel->activeSelf(); }
    // Each card's tag, and "*" after it on the card of the gun on show.
    std::vector<std::string> Cards() const {
        std::vector<std::string> out;
        for (const auto& card : shop->_Guns) {
            Transform& t = card->transform();
            std::string s = t.GetChild(4)->gameObject().GetComponent<Text>()->text;
            const std::string& wash = t.GetChild(0)->gameObject().GetComponent<Image>()->color;
            // A non-fatal EXPECT is needed in this helper, since the fatal ASSERT forms do not
            // compile in a function that returns a value.
            EXPECT_TRUE(wash == GunSelection::kSelectedWash || wash == GunSelection::kNoWash) << wash;
            out.push_back(wash == GunSelection::kSelectedWash ? s + "*" : s);
        }
        return out;
    }

    GunSelection* shop = nullptr;
    GameObject* pricePanel = nullptr;
};

TEST_F(GunSelectionTest, OpeningOnAFreshInstallOwnsGunsZeroAndTwoAndShowsGunZero) {
    Prefs().SetInt("Cash", 1234);
    const size_t mark = Mark();
    Open();
    EXPECT_EQ(Prefs().GetInt("Gun0"), 1);
    EXPECT_EQ(Prefs().GetInt("Gun2"), 1);
    // HasKey is asked here because it tells a gun with no record from one stored as 0.
    EXPECT_FALSE(Prefs().HasKey("Gun1"));
    EXPECT_FALSE(Prefs().HasKey("Gun3"));
    EXPECT_EQ(shop->CashText->text, "1234");
    EXPECT_EQ(shop->GunNumber, 0);
    EXPECT_EQ(GameManager::GunNum, 0);
    EXPECT_EQ(GameManager::TempGun, 0);
    EXPECT_TRUE(ModelShown(0));
    for (int i = 1; i < kGuns; ++i) EXPECT_FALSE(ModelShown(i)) << i;
    EXPECT_FALSE(pricePanel->activeSelf());
    EXPECT_FALSE(shop->BuyBtn->activeSelf());
    EXPECT_TRUE(shop->ChangeSkinBtn->activeSelf());
    EXPECT_FALSE(LockShown(0));
    EXPECT_TRUE(LockShown(1));
    EXPECT_FALSE(LockShown(2));
    EXPECT_TRUE(LockShown(3));
    EXPECT_EQ(shop->loopNum, 0);
    // Opening puts gun 0 on show with a single slide cue.
    EXPECT_EQ(CuesSince(mark), std::vector<std::string>{"SlideSound"});
}

// Start overwrites whatever the two keys held, here 0 and 7, with 1.
TEST_F(GunSelectionTest, TheFreeGunsAreGrantedAgainOnEveryStart) {
    Prefs().SetInt("Gun0", 0);
    Prefs().SetInt("Gun2", 7);
    Open();
    EXPECT_EQ(Prefs().GetInt("Gun0"), 1);
    EXPECT_EQ(Prefs().GetInt("Gun2"), 1);
}

TEST_F(GunSelectionTest, SelectingShowsTheGunButEquipsOnlyOwnedOnes) {
    Prefs().SetInt("Gun3", 2);  // anything but 1 is not owned
    Open();
    struct Step {
        int select;
        int gunNum, tempGun;
        bool priceShown;
        std::string price;
    } steps[] = {
        {2, 2, 2, false, "0"},    // owned: equipped at once
        {1, 2, 1, true, "500"},   // not owned: shown, the last owned one stays equipped
        {3, 2, 3, true, "2000"},  // a stored 2 is not ownership
        {0, 0, 0, false, "0"},
    };
    // The rows build on each other: GunNum stays 2 through rows two and three because row one
    // equipped gun 2.
    for (const Step& s : steps) {
        shop->SelectGun(s.select);
        EXPECT_EQ(shop->GunNumber, s.select);
        EXPECT_EQ(GameManager::GunNum, s.gunNum) << s.select;
        EXPECT_EQ(GameManager::TempGun, s.tempGun) << s.select;
        EXPECT_EQ(pricePanel->activeSelf(), s.priceShown) << s.select;
        EXPECT_EQ(shop->BuyBtn->activeSelf(), s.priceShown) << s.select;
        // The price is written for owned guns too. The last row goes from "2000" back to "0" while
        // the panel is hidden.
        EXPECT_EQ(shop->PriceText->text, s.price);
        EXPECT_EQ(shop->GunNameText->text, "Gun " + std::to_string(s.select));
        for (int i = 0; i < kGuns; ++i) EXPECT_EQ(ModelShown(i), i == s.select);
        // The change-skin button is only ever shown here, never hidden.
        EXPECT_TRUE(shop->ChangeSkinBtn->activeSelf());
    }
}

TEST_F(GunSelectionTest, StatBarsFillByHundredthsClampedToFull) {
    Open();
    shop->SelectGun(1);  // damage 20, stability 50, magazine 0, range 150
    // The bars follow the order damage, stability, magazine, range. Damage 20 gives 20 / 100 =
    // 0.2, and range 150 gives 1.5, which is cut to 1.
    EXPECT_FLOAT_EQ(shop->_bars[0]->fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(shop->_bars[1]->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(shop->_bars[2]->fillAmount, 0.0f);
    EXPECT_FLOAT_EQ(shop->_bars[3]->fillAmount, 1.0f);
}

TEST_F(GunSelectionTest, APurchaseNeedsAtLeastThePrice) {
    struct Case {
        int cash;
        bool bought;
        int cashAfter;
    } cases[] = {{499, false, 499}, {500, true, 0}, {750, true, 250}, {0, false, 0}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        // Wipes the ownership and cash left by the row before. The free guns go as well, and the
        // call to Start further down grants them again.
        Prefs().DeleteAll();
        Prefs().SetInt("Cash", c.cash);
        GameManager::GunNum = 0;
        shop->NotEnoughCoins->SetActive(false);
        shop->Successfull->SetActive(false);
        shop->GunsParent->SetActive(true);
        // A purchase in an earlier row has hidden this badge, so it is put back by hand before the
        // next row.
        shop->_Guns[1]->transform().GetChild(GunSelection::kLockChild)->gameObject().SetActive(true);
        // Called directly because Open has already used up the engine's own call to Start.
        shop->Start();
        shop->SelectGun(1);
        // Taken after SelectGun, so that the cue of the selection is not counted with that of the
        // purchase.
        const size_t mark = Mark();
        shop->BuyGun();

        EXPECT_EQ(Prefs().GetInt("Cash"), c.cashAfter);
        // A refused purchase must leave no key at all, not even a stored 0.
        EXPECT_EQ(Prefs().HasKey("Gun1"), c.bought);
        EXPECT_EQ(GameManager::GunNum, c.bought ? 1 : 0);
        EXPECT_EQ(shop->NotEnoughCoins->activeSelf(), !c.bought);
        // The gun list gives way to the "not enough" dialog, but stays up behind the success
        // message.
        EXPECT_EQ(shop->GunsParent->activeSelf(), c.bought);
        EXPECT_EQ(shop->Successfull->activeSelf(), c.bought);
        EXPECT_EQ(LockShown(1), !c.bought);
        EXPECT_EQ(pricePanel->activeSelf(), !c.bought);
        EXPECT_EQ(shop->BuyBtn->activeSelf(), !c.bought);
        EXPECT_EQ(shop->CashText->text, std::to_string(c.cashAfter));
        EXPECT_EQ(CuesSince(mark), std::vector<std::string>{c.bought ? "UnlockSound" : "ErrorSound"});
    }
}

TEST_F(GunSelectionTest, ABoughtGunStaysOwnedAndEquippedWhenSelectedAgain) {
    Prefs().SetInt("Cash", 5000);
    Open();
    shop->SelectGun(3);
    shop->BuyGun();
    shop->SelectGun(1);  // not owned: shown only
    EXPECT_EQ(GameManager::GunNum, 3);
    EXPECT_EQ(GameManager::TempGun, 1);
    shop->SelectGun(3);
    EXPECT_EQ(GameManager::GunNum, 3);
    EXPECT_FALSE(shop->BuyBtn->activeSelf());
    // 5000 - 2000 = 3000: selecting the bought gun again costs nothing.
    EXPECT_EQ(Prefs().GetInt("Cash"), 3000);
}

TEST_F(GunSelectionTest, TheListMarksTheGunOnShowTheEquippedOneAndThePricesOfTheRest) {
    using V = std::vector<std::string>;
    Prefs().SetInt("Cash", 5000);
    const size_t mark = Mark();
    Open();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(Cards(), (V{"EQUIPPED*", "500", "OWNED", "2000"}));
    shop->SelectGun(2);
    EXPECT_EQ(Cards(), (V{"OWNED", "500", "EQUIPPED*", "2000"}));
    shop->SelectGun(3);  // on show, not owned: the AK stays equipped
    EXPECT_EQ(Cards(), (V{"OWNED", "500", "EQUIPPED", "2000*"}));
    shop->BuyGun();
    // BuyGun refreshes the cards itself, with no new selection: gun 3 turns from its price to
    // EQUIPPED and gun 2 falls back to OWNED.
    EXPECT_EQ(Cards(), (V{"OWNED", "500", "OWNED", "EQUIPPED*"}));
    EXPECT_EQ(shop->_Guns[3]->transform().GetChild(4)->gameObject().GetComponent<Text>()->color,
              GunSelection::kEquippedColour);
    // Marks are widgets: the transcript hears only the models and badges it heard before.
    for (size_t i = mark; i < rt_->transcript().lines().size(); ++i) {
        const auto& line = rt_->transcript().lines()[i];
        EXPECT_EQ(line.detail.find("Selected"), std::string::npos) << line.detail;
        EXPECT_EQ(line.detail.find("Tag"), std::string::npos) << line.detail;
    }
}

TEST_F(GunSelectionTest, AGunTheSceneDoesNotDescribeChangesNothing) {
    Open();
    shop->SelectGun(2);
    // Valid indexes run from 0 to 3, so 4 and -1 are the nearest values outside at either end.
    // Both calls leave gun 2 on show.
    shop->SelectGun(kGuns);
    shop->SelectGun(-1);
    EXPECT_EQ(shop->GunNumber, 2);
    EXPECT_EQ(GameManager::TempGun, 2);
    EXPECT_TRUE(ModelShown(2));
}

TEST_F(GunSelectionTest, TheBackButtonOnlyPlaysItsCue) {
    Open();
    const size_t mark = Mark();
    shop->BackSound();
    EXPECT_EQ(CuesSince(mark), std::vector<std::string>{"BackSound"});
    EXPECT_TRUE(shop->gameObject().activeSelf());
}

}  // namespace
}  // namespace ws
