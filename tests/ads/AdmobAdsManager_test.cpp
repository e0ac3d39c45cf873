/*
 * Runs AdmobAdsManager against the simulated ad networks and judges it mostly by the "ad" lines in
 * the runtime's transcript. Every ad ID carries a prefix that names the record it came from, so a
 * transcript line shows which record was in use. The tests cover the choice of record, the effect
 * of ServerAds on showing, and the moment at which a network's report changes the provider's
 * state. Time moves only when a test runs frames.
 */
#include "ads/AdmobAdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "AdsFixture.h"
#include "game/AdsPrivacy.h"
#include "sdk/AdNetworks.h"

namespace ws::test {
namespace {

class AdmobTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // Static state outlives a provider and its runtime, so it is reset before and after each
        // test.
        AdmobAdsManager::ResetStatics();
        AdsPrivacy::policy = {};
        AdsPrivacy::policy.consentRequired = false;  // as the development settings have it
    }
    void TearDown() override {
        AdmobAdsManager::ResetStatics();
        AdsTest::TearDown();
    }
    // Gives the IDs of one record a common prefix: "a-" Android, "i-" iOS, "t-" test. The
    // interstitial of the Android record, for example, becomes "a-int-h".
    static void Fill(ADMobID& r, const std::string& prefix) {
        r.FallbackId = prefix + "game";
        r.Fallback_Interstitial_ID = prefix + "fb-int";
        r.Fallback_RewardedVideo = prefix + "fb-rv";
        r.Intersitial_High_Ecpm = prefix + "int-h";
        r.SmallBanner_First_Medium_Ecpm = prefix + "sb1-m";
        r.SmallBanner_Second_Medium_Ecpm = prefix + "sb2-m";
        r.MediumBanner_Medium_Ecpm = prefix + "mb-m";
        r.RewardedVideo_High_Ecpm = prefix + "rv-h";
        r.RewardedInt_High_Ecpm = prefix + "ri-h";
    }
    // A provider configured before it wakes, as scene data does it.
    AdmobAdsManager* Make(bool testMode, bool serverAds = true) {
        GameObject* go = CreateObject("AdsManager");
        go->SetActive(false);
        auto* p = go->AddComponent<AdmobAdsManager>();
        p->EnableTestModeAds = testMode;
        p->ServerAds = serverAds;
        Fill(p->AndroidAdmob_ID, "a-");
        Fill(p->IosAndroid_ID, "i-");
        Fill(p->TestAdmob_ID, "t-");
        go->SetActive(true);
        return p;
    }
    void Advance(double seconds) {
        // Converts seconds to frames at 60 per second, and the 0.5 rounds to the nearest whole
        // frame: 1.1 seconds is 66 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) rt_->Frame();
    }
    bool Line(const std::string& detail) const {
        const auto& lines = rt_->transcript().lines();
        // The whole detail must match, so "fallback init a-game" is not satisfied by the same line
        // with " test" after it.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& l) { return l.kind == "ad" && l.detail == detail; });
    }
    int Lines(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        for (const auto& l : rt_->transcript().lines())
            if (l.kind == "ad" && l.detail.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

TEST_F(AdmobTest, TestModeUsesTheTestRecordAndStartsTheFallbackInTestMode) {
    for (bool testMode : {true, false}) {
        // Both modes run within one test, so the statics left by the first pass have to be cleared
        // here as well.
        AdmobAdsManager::ResetStatics();
        AdmobAdsManager* p = Make(testMode);
        const std::string prefix = testMode ? "t-" : "a-";
        EXPECT_EQ(p->ADMOB_ID.RewardedVideo_High_Ecpm, prefix + "rv-h");
        Advance(1.1);
        // The transcript keeps the lines of both passes, but the two prefixes differ, so the
        // second pass cannot succeed on lines from the first.
        EXPECT_TRUE(Line(testMode ? "fallback init t-game test" : "fallback init a-game"));
        EXPECT_TRUE(Line("load " + prefix + "rv-h"));
        EXPECT_TRUE(Line("load " + prefix + "sb1-m"));
        EXPECT_EQ(Lines("load i-"), 0);  // the other platform's record is never used
        Destroy(&p->gameObject());
        Advance(0.1);
    }
}

TEST_F(AdmobTest, WithoutServerAdsTheInterstitialAndTheFirstBannerAreNeverShownWhileLoadsRun) {
    AdmobAdsManager* p = Make(false, false);
    Advance(2.1);
    p->LoadInterstitialAd();
    Advance(1.1);
    // Proves that an ad was there to show, so the missing show line further down is due to
    // ServerAds being off and not to a failed load.
    ASSERT_TRUE(p->IsInterstitialAdReady());
    p->ShowInterstitialAd();
    p->ShowSmallFirstBanner(3);
    p->ShowSecondBanner(2);
    p->ShowMediumBanner(4);
    Advance(0.1);
    EXPECT_EQ(Lines("show a-int-h"), 0);
    EXPECT_FALSE(Line("banner a-sb1-m move 3"));
    // The second and the medium banner do appear, so ServerAds does not hold back every format.
    EXPECT_TRUE(Line("banner a-sb2-m move 2"));
    EXPECT_TRUE(Line("banner a-mb-m move 4"));
}

// Reports reach the provider only through the main-loop queue: nothing changes until a frame
// drains it, however long the network threads had.
TEST_F(AdmobTest, ReportsAreHandledOnTheMainLoopOnly) {
    AdmobAdsManager* p = Make(false);
    // With no latency the next load can be released by a single Pump, without running a frame that
    // would also drain the queue.
    sdk::AdNetworks::Current().settings().latency = 0;
    Advance(1.1);
    ASSERT_TRUE(p->isAdmobInitialized);
    p->LoadInterstitialAd();
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    sdk::AdNetworks::Current().Pump();  // released now and delivered on a network thread
    EXPECT_TRUE(Line("loaded a-int-h"));
    // Gives the network thread time to deliver its report. The status must still be Loading
    // afterwards, since the report waits in the queue until the next frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    rt_->Frame();
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loaded);
}

}  // namespace
}  // namespace ws::test
