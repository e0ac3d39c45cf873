// The player's privacy answer: what each answer sends with a request, that it outlives the run
// that stored it, and that usage statistics follow their own choice.
#include "game/AdsPrivacy.h"

#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "platform/Analytics.h"
#include "platform/PrefsStore.h"

namespace ws {
namespace {

// The policy is static, so it is put back to its defaults on both sides of each test and cannot
// leak into other suites.
class AdsPrivacyTest : public test::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        AdsPrivacy::policy = {};
    }
    void TearDown() override {
        AdsPrivacy::policy = {};
        AdsTest::TearDown();
    }
};

TEST_F(AdsPrivacyTest, EachAnswerGoesWithTheRequests) {
    struct Case {
        bool required, child;
        int answer;  // -1 none
        bool needsAnswer;
        AdPrivacy::Consent consent;
    } cases[] = {
        {true, false, -1, true, AdPrivacy::Consent::NotRequired},
        {true, false, 1, false, AdPrivacy::Consent::Granted},
        {true, true, 0, false, AdPrivacy::Consent::Refused},
        {false, false, -1, false, AdPrivacy::Consent::NotRequired},
        {false, true, 0, false, AdPrivacy::Consent::Refused},  // an answer is honoured anywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.required << c.child << c.answer);
        // Clears the stored answer of the row before; otherwise the fourth row, which gives none,
        // would find the refusal from the third.
        Prefs().DeleteAll();
        AdsPrivacy::policy.consentRequired = c.required;
        AdsPrivacy::policy.childDirected = c.child;
        // The first argument answers for ads and the second for statistics. A row with -1 makes no
        // choice at all.
        if (c.answer >= 0) AdsPrivacy::Choose(c.answer == 1, false);
        // The first and fourth rows both expect NotRequired as the consent, so this call is what
        // tells an open question from one that need not be asked.
        EXPECT_EQ(AdsPrivacy::NeedsAnswer(), c.needsAnswer);
        EXPECT_EQ(AdsPrivacy::Request().consent, c.consent);
        EXPECT_EQ(AdsPrivacy::Request().childDirected, c.child);
    }
}

TEST_F(AdsPrivacyTest, TheAnswerOutlivesTheRun) {
    AdsPrivacy::policy.consentRequired = true;
    EXPECT_FALSE(AdsPrivacy::AnalyticsOn()) << "off until the player turns it on";
    // Ads refused and statistics allowed: opposite answers, so mixing up the two choices would
    // show in the checks below.
    AdsPrivacy::Choose(false, true);
    EXPECT_TRUE(Analytics::CollectionEnabled());
    // The old runtime is gone before the new one opens the same directory, so the answer can come
    // only from storage. The static policy stays as set above.
    rt_.reset();
    rt_ = std::make_unique<engine::Runtime>(test::BareConfig(dir_));
    EXPECT_EQ(AdsPrivacy::AdsAnswer(), AdsPrivacy::Answer::Refused);
    EXPECT_FALSE(AdsPrivacy::NeedsAnswer());
    EXPECT_TRUE(AdsPrivacy::AnalyticsOn());
    AdsPrivacy::Choose(true, false);
    // The choice reaches Analytics at once, without a restart.
    EXPECT_FALSE(Analytics::CollectionEnabled());
}

TEST_F(AdsPrivacyTest, StatisticsAreOnWhereNoConsentIsAsked) {
    AdsPrivacy::policy.consentRequired = false;
    // Nothing has been chosen in this test, so the policy alone decides the result, and changing
    // it takes effect on the next call.
    EXPECT_TRUE(AdsPrivacy::AnalyticsOn());
    AdsPrivacy::policy.consentRequired = true;
    EXPECT_FALSE(AdsPrivacy::AnalyticsOn());
}

}  // namespace
}  // namespace ws
