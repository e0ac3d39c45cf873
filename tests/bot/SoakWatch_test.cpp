// The soak's checks catch what they are there for: cash that moves with no paying rule, a
// charge that is not the price pressed, a second ending in one mission.
#include "bot/SoakWatch.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "bot/AutoPlayer.h"

namespace ws {
namespace {

class SoakWatchTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RuntimeConfig cfg = test::BareConfig(dir_ / "data");
        cfg.lockstepPrefs = true;  // as the soak runs headless: a write is saved when it returns
        rt_ = std::make_unique<engine::Runtime>(cfg);
        rt_->prefs().SetInt("Cash", 1000);
        bot = std::make_unique<bot::AutoPlayer>(*rt_, bot::BotOptions{});
        watch = std::make_unique<bot::SoakWatch>(*rt_, *bot, 1);
    }
    void TearDown() override {
        watch.reset();
        bot.reset();
        EngineTest::TearDown();
    }
    void Step() {
        rt_->Frame();
        watch->AfterFrame();
    }
    size_t Violations() const { return watch->violations().size(); }

    std::unique_ptr<bot::AutoPlayer> bot;
    std::unique_ptr<bot::SoakWatch> watch;
};

TEST_F(SoakWatchTest, CashMovesOnlyByAPayingRule) {
    Step();
    EXPECT_EQ(Violations(), 0u);
    // Two hits pay at most 2 x (2 + 50).
    rt_->Write("damage", "Zombie 1 18 hp=80");
    rt_->Write("damage", "Zombie 1 18 hp=62");
    rt_->prefs().SetInt("Cash", 1052);
    Step();
    EXPECT_EQ(Violations(), 0u);
    // Cash from nowhere.
    rt_->prefs().SetInt("Cash", 1500);
    Step();
    EXPECT_EQ(Violations(), 1u);
    // A fall with no purchase.
    rt_->prefs().SetInt("Cash", 500);
    Step();
    EXPECT_EQ(Violations(), 2u);
    // Negative cash.
    rt_->prefs().SetInt("Cash", -1);
    rt_->Write("cue", "UnlockSound");
    Step();
    EXPECT_GE(Violations(), 3u);
    EXPECT_NE(watch->violations()[2].find("negative"), std::string::npos) << watch->violations()[2];
}

TEST_F(SoakWatchTest, EachEarnedRewardIsPaidOnce) {
    Step();
    // A reward's 1000 with none earned.
    rt_->prefs().SetInt("Cash", 2000);
    Step();
    EXPECT_EQ(Violations(), 1u);
    // Earned, then paid a frame later (the provider pays through the main-loop queue).
    rt_->Write("ad", "reward RewardedVideo_High_Ecpm tst-rv-h");
    Step();
    rt_->prefs().SetInt("Cash", 3000);
    Step();
    EXPECT_EQ(Violations(), 1u);
    // The same reward paid again.
    rt_->prefs().SetInt("Cash", 4000);
    Step();
    EXPECT_EQ(Violations(), 2u);
    EXPECT_NE(watch->Report(1).find("rewards earned 1, rewards paid 1"), std::string::npos)
        << watch->Report(1);
}

TEST_F(SoakWatchTest, EarnedEqualsPaidExactly) {
    Step();
    // A rewarded interstitial watched to its end reports its reward and its payment: one reward.
    rt_->Write("ad", "reward RewardedInt_High_Ecpm tst-ri-h");
    rt_->Write("ad", "close RewardedInt_High_Ecpm tst-ri-h");
    rt_->Write("ad", "paid RewardedInt_High_Ecpm tst-ri-h");
    Step();
    rt_->prefs().SetInt("Cash", 2000);
    Step();
    // The fallback's rewarded placement watched to its end.
    rt_->Write("ad", "fallback complete Fallback_RewardedVideo tst-fb-rv");
    rt_->prefs().SetInt("Cash", 3000);
    Step();
    EXPECT_EQ(Violations(), 0u);
    EXPECT_NE(watch->Report(1).find("rewards earned 2, rewards paid 2, lost 0"), std::string::npos)
        << watch->Report(1);
    // Paid in a frame that also paid for two hits.
    rt_->Write("ad", "reward RewardedVideo_High_Ecpm tst-rv-h");
    Step();
    rt_->Write("damage", "Zombie 1 18 hp=80");
    rt_->Write("damage", "Zombie 1 18 hp=62");
    rt_->prefs().SetInt("Cash", 4052);
    Step();
    EXPECT_EQ(Violations(), 0u);
    EXPECT_NE(watch->Report(1).find("rewards earned 3, rewards paid 3, lost 0"), std::string::npos)
        << watch->Report(1);
    // A reward earned and never paid is lost once it is kPayWithin seconds old, not before.
    rt_->Write("ad", "reward RewardedVideo_High_Ecpm tst-rv-h");
    const double from = rt_->time.unscaled;
    while (rt_->time.unscaled - from < bot::SoakWatch::kPayWithin - 0.1) Step();
    EXPECT_EQ(Violations(), 0u);
    EXPECT_NE(watch->Report(1).find("in flight at the end 1"), std::string::npos) << watch->Report(1);
    while (rt_->time.unscaled - from < bot::SoakWatch::kPayWithin + 0.1) Step();
    ASSERT_EQ(Violations(), 1u);
    EXPECT_NE(watch->violations()[0].find("not paid"), std::string::npos) << watch->violations()[0];
    EXPECT_NE(watch->Report(1).find("rewards earned 4, rewards paid 3, lost 1, in flight at the end 0"),
              std::string::npos)
        << watch->Report(1);
}

TEST_F(SoakWatchTest, TheJournalNotesEachSavedChangeOnce) {
    watch.reset();
    watch = std::make_unique<bot::SoakWatch>(*rt_, *bot, 1, true);
    size_t before = rt_->transcript().lines().size();
    rt_->Write("damage", "Zombie 1 18 hp=80");
    rt_->prefs().SetInt("Cash", 1002);
    rt_->prefs().SetInt("Gun3", 1);
    Step();
    Step();
    std::vector<std::string> stored;
    for (size_t i = before; i < rt_->transcript().lines().size(); ++i)
        if (rt_->transcript().lines()[i].kind == "stored")
            stored.push_back(rt_->transcript().lines()[i].detail);
    EXPECT_EQ(stored, (std::vector<std::string>{"Cash=1002", "Gun3=1"}));
}

TEST_F(SoakWatchTest, OneEndingPerMission) {
    rt_->Write("scene", "GamePlay Zombie 5");
    rt_->Write("event", "LevelComplete_2_Level_3");
    rt_->prefs().SetInt("Cash", 2000);
    Step();
    EXPECT_EQ(Violations(), 0u);
    rt_->Write("show", "Canvas/TimeOverDG");
    Step();
    ASSERT_EQ(Violations(), 1u);
    EXPECT_NE(watch->violations()[0].find("second ending"), std::string::npos);
    // The next mission starts counting afresh.
    rt_->Write("scene", "GamePlay Zombie 5");
    rt_->Write("event", "LevelFail_2_Level_3");
    Step();
    EXPECT_EQ(Violations(), 1u);
}

TEST_F(SoakWatchTest, TheReportGivesTheFigures) {
    Step();
    std::string r = watch->Report(1.0);
    for (const char* part : {"simulated hours", "missions 0", "resident memory", "prefs", "violations 0"})
        EXPECT_NE(r.find(part), std::string::npos) << part << "\n" << r;
    // A run shorter than the warm-up has measured no slope and no growth, and says so rather
    // than showing a zero.
    for (const char* part : {"slope after warm-up not measured (0 samples after warm-up)",
                             "analytics 0.0 KB (growth not measured)"})
        EXPECT_NE(r.find(part), std::string::npos) << part << "\n" << r;
    EXPECT_EQ(r.find("0.0 KB per simulated hour"), std::string::npos) << r;
}

}  // namespace
}  // namespace ws
