/*
 * Calls the static Admob_LogHelper operations, directly and by name through the Registry, and
 * compares what they leave behind with exact expectations. An operation writes its debug line and
 * its event to the transcript of the fixture's runtime, where Lines() picks them up in order, and
 * the event also becomes a row in the SDK's store. The runtime must therefore be alive while an
 * operation is called, which the fixture's SetUp ensures. Expected names for the ad codes come
 * from ComposedNames(), independently of the table under test.
 */
#include "game/Admob_LogHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalyticsFixture.h"
#include "platform/Registry.h"
#include "sdk/AnalyticsSdk.h"

namespace ws::test {
namespace {

// The names as the dashboard composes them, rebuilt from their parts to cross-check the table.
std::vector<std::string> ComposedNames() {
    // The order matters as much as the names, because the result is compared with the lines sent
    // for ascending codes. The count is 2 + 21 + 15 + 15 + 21 + 9 + 6 = 89.
    std::vector<std::string> out = {"AdmobInitializing", "AdmobInitialized"};
    // Stages are the outer loop: the H, M and L names of one stage come before the next stage.
    auto group = [&](const std::string& code, std::vector<std::string> stages) {
        for (auto& s : stages)
            for (const char* t : {"H", "M", "L"})
                out.push_back("Admob_" + code + "_" + s + "_" + t + "_Ecpm");
    };
    // The spelling differs by group, "NoInventery" here and "NoInventory" for AB and MB. Names are
    // compared exactly, so neither may be changed alone.
    group("iAd", {"LoadRequest", "ShowCall", "WillDisplay", "Displayed", "NoInventery", "Closed", "Loaded"});
    group("AB", {"LoadRequest", "ShowCall", "Loaded", "Displayed", "NoInventory"});
    group("MB", {"LoadRequest", "ShowCall", "Loaded", "Displayed", "NoInventory"});
    group("rAd", {"LoadRequest", "ShowCall", "WillDisplay", "Displayed", "NoInventery", "Closed", "Loaded"});
    group("riAd", {"LoadRequest", "ShowCall", "NoInventery"});
    // These six run the other way round, Displayed_H, Closed_H, Displayed_M and so on, so group()
    // cannot build them.
    for (const char* t : {"H", "M", "L"})
        for (const char* s : {"Displayed", "Closed"})
            out.push_back(std::string("Admob_riAd_") + s + "_" + t + "_Ecpm");
    return out;
}

TEST_F(AnalyticsTest, EveryAdCodeSendsItsNameAfterItsDebugLineAndRewardsSendNothing) {
    // The loop also tries -1 and kAdmobEventCount itself; neither may add a line, since the list
    // compared below has no place for one.
    for (int code = -1; code <= kAdmobEventCount; ++code)
        Admob_LogHelper::LogSender(static_cast<AdmobEvents>(code));
    std::vector<std::string> want;
    for (auto& n : ComposedNames()) {
        want.push_back("log GR >> " + n);
        want.push_back("event " + n);
    }
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(ComposedNames().size(), 89u);
    // These codes have no name, and the comparison above has already shown that they log nothing
    // either.
    for (int reward : {74, 75, 76, 88, 91, 94})
        EXPECT_EQ(Admob_LogHelper::EventName(AdmobEvents(reward)), nullptr);

    // Spot checks by enumerator, so a shifted table cannot hide behind the composed list.
    EXPECT_STREQ(Admob_LogHelper::EventName(AdmobEvents::ShowRewardedVideo_High_Ecpm),
                 "Admob_rAd_ShowCall_H_Ecpm");
    EXPECT_STREQ(Admob_LogHelper::EventName(AdmobEvents::RewardedInterstitialAdClosed_L_ECPM),
                 "Admob_riAd_Closed_L_Ecpm");
    EXPECT_STREQ(Admob_LogHelper::EventName(AdmobEvents::SmallBanner_NoInventory_LowEcpm),
                 "Admob_AB_NoInventory_L_Ecpm");
}

// The debug line and the event are listed separately because they differ for a failed level: the
// log says "Level_Number_2" where the event says "Level_2".
TEST_F(AnalyticsTest, MissionEventsCarryModeAndLevelInTheName) {
    struct Case {
        void (*op)(std::string, int);
        std::string mode;
        int level;
        std::string event, log;
    } cases[] = {
        {&Admob_LogHelper::MissionOrLevelStartedEventLog, "2", 4, "LevelStarted_2_Level_4",
         "GR >> LevelStarted_2_Level_4"},
        {&Admob_LogHelper::MissionOrLevelFailEventLog, "0", 2, "LevelFail_0_Level_2",
         "GR >> LevelFail_0_Level_Number_2"},
        {&Admob_LogHelper::MissionOrLevelCompletedEventLog, "1", 14, "LevelComplete_1_Level_14",
         "GR >> LevelComplete_1_Level_14"},
    };
    for (auto& c : cases) {
        // Remembering the transcript's length limits the comparison to the lines of this case.
        const size_t from = rt_->transcript().lines().size();
        c.op(c.mode, c.level);
        EXPECT_EQ(Lines(from), (std::vector<std::string>{"log " + c.log, "event " + c.event}));
    }
    Admob_LogHelper::LogGAEvent("ModeSelected2");
    EXPECT_EQ(Lines().back(), "event ModeSelected2");
}

TEST_F(AnalyticsTest, EventsAreKeptInTheStoreInSendingOrder) {
    Admob_LogHelper::LogGAEvent("MM_Play_Pressed");
    // A reward between two real events must leave no row, hence two rows for three calls.
    Admob_LogHelper::LogSender(AdmobEvents::RewardedAdReward_H_ECPM);
    Admob_LogHelper::MissionOrLevelFailEventLog("0", 2);
    auto events = AnalyticsSdk::Current().store()->All();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "MM_Play_Pressed");
    EXPECT_EQ(events[1].name, "LevelFail_0_Level_2");
    // The sequence numbers need to rise, not to be consecutive.
    EXPECT_LT(events[0].seq, events[1].seq);
}

TEST_F(AnalyticsTest, OperationsAreReachableByName) {
    const ClassInfo* cls = Registry::Get().Find("Admob_LogHelper");
    ASSERT_NE(cls, nullptr);
    // The lookup takes the number of arguments as well as the name. The operation is static, so it
    // is called with a null object, and the enum parameter is passed as a plain integer.
    const OpDesc* op = Registry::Get().FindCall(*cls, "LogSender", 1);
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->isStatic);
    ASSERT_TRUE(Registry::Get().Call(*op, nullptr, {OpArg::Int(0)}));
    const OpDesc* fail = Registry::Get().FindCall(*cls, "MissionOrLevelFailEventLog", 2);
    ASSERT_NE(fail, nullptr);
    ASSERT_TRUE(Registry::Get().Call(*fail, nullptr, {OpArg::String("0"), OpArg::Int(2)}));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"log GR >> AdmobInitializing", "event AdmobInitializing",
                                                 "log GR >> LevelFail_0_Level_Number_2",
                                                 "event LevelFail_0_Level_2"}));
}

}  // namespace
}  // namespace ws::test
