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
        rt_ = std::make_unique<engine::Runtime>(test::BareConfig(dir_ / "data"));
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
}

}  // namespace
}  // namespace ws
