#include "services/Firebase_Initializer.h"

#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "platform/SceneObjects.h"
#include "sdk/AnalyticsSdk.h"

namespace ws::test {
namespace {

class FirebaseInitializerTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        Firebase_Initializer::IsFirebaseReady = false;
    }
    // Lets the background check finish and its completion run on the main loop.
    void Settle() {
        AnalyticsSdk::Current().SettleChecks();
        rt_->Frame();
    }
};

TEST_F(FirebaseInitializerTest, StartsTheCheckOnItsFirstFrameAndCompletesOnALaterOne) {
    CreateObject("Firebase")->AddComponent<Firebase_Initializer>();
    // Only the Start step: a whole frame would also drain the main-loop queue, where a quick
    // check's completion may already wait.
    rt_->world().RunStarts();
    EXPECT_FALSE(Firebase_Initializer::IsFirebaseReady) << "never completed inside the call";
    Settle();
    EXPECT_TRUE(Firebase_Initializer::IsFirebaseReady);
    EXPECT_EQ(AnalyticsSdk::Current().DefaultApp().name, "[DEFAULT]");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FirebaseInitializerTest, EveryFailedStatusClearsTheFlagAndIsLoggedByName) {
    auto* init = CreateObject("Firebase")->AddComponent<Firebase_Initializer>();
    rt_->Frame();  // its own start-up check first, so no stray result lands inside the loop
    Settle();
    for (auto status :
         {Analytics::DependencyStatus::UnavailableDisabled, Analytics::DependencyStatus::UnavailableInvalid,
          Analytics::DependencyStatus::UnavailableMissing, Analytics::DependencyStatus::UnavailablePermission,
          Analytics::DependencyStatus::UnavailableUpdating,
          Analytics::DependencyStatus::UnavailableUpdateRequired,
          Analytics::DependencyStatus::UnavailableOther}) {
        SCOPED_TRACE(Analytics::StatusName(status));
        AnalyticsSdk::Current().ForceStatus(std::nullopt);
        init->Init();
        Settle();
        ASSERT_TRUE(Firebase_Initializer::IsFirebaseReady);
        AnalyticsSdk::Current().ForceStatus(status);
        const size_t from = rt_->transcript().lines().size();
        init->Init();
        Settle();
        EXPECT_FALSE(Firebase_Initializer::IsFirebaseReady);
        EXPECT_EQ(Lines(from),
                  (std::vector<std::string>{std::string("log Could not resolve all Firebase dependencies: ") +
                                            Analytics::StatusName(status)}));
    }
}

TEST_F(FirebaseInitializerTest, CompletionStillRecordsTheResultAfterItsObjectWent) {
    GameObject* go = CreateObject("Firebase");
    go->AddComponent<Firebase_Initializer>();
    rt_->Frame();
    Destroy(go);
    Settle();
    EXPECT_TRUE(Firebase_Initializer::IsFirebaseReady);
}

}  // namespace
}  // namespace ws::test
