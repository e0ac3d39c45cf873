/*
 * Pins down how Handler and its LoadingAds panel turn a request for an interstitial into a timed
 * sequence: the panel opens, the ad is asked for at 0.2 s, and the continuation runs at 0.3 s. A
 * recording provider notes when it was asked, and small screen components note when they were
 * continued. Further tests cover overlapping requests, missing panel parts, destroyed owners,
 * rewarded ads and the callback list itself. Game time advances only through frames, so the
 * timings are checked to within one frame.
 */
#include "ads/Handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/InertAdsProvider.h"
#include "ads/LoadingAds.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"

namespace ws::test {
namespace {

// A screen that owns continuations.
class Screen : public Component {
public:
    // Game times, one for each run, so a test can check both how often and when the screen was
    // continued.
    std::vector<double> ranAt;
    void Continue() { ranAt.push_back(Time::time()); }
};

// The tolerance of the timing checks: an event can only happen on a frame, so it may come up to
// one frame after its nominal time.
constexpr double kFrame = 1.0 / 60.0;

// Returns the game times at which one operation was asked for, in call order; the size of the
// result is the number of requests.
std::vector<double> TimesOf(const RecordingProvider& p, const std::string& op) {
    std::vector<double> out;
    for (auto& [name, t] : p.calls)
        if (name == op) out.push_back(t);
    return out;
}

int LogCount(engine::Runtime& rt, const std::string& line) {
    int n = 0;
    // Each comparison adds 0 or 1, and only a log line that equals the text in full is counted.
    for (auto& l : rt.transcript().lines()) n += l.kind == "log" && l.detail == line;
    return n;
}

// The parameter is the timeScaled argument of ShowInt, so the test below runs once for each value.
class ShowIntTest : public AdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShowIntTest, PanelAsksForTheAdThenContinuesAndCloses) {
    const bool timeScaled = GetParam();
    RecordingProvider* p = MakeProvider();
    Screen* s = CreateObject("Screen")->AddComponent<Screen>();
    rt_->Frame();
    const double t0 = Time::time();

    p->ShowInt(Handler::AfterLoading::Bind(s, &Screen::Continue), timeScaled);
    EXPECT_TRUE(p->Loading->activeSelf());
    EXPECT_EQ(Panel(p)->IsTimeScaled, timeScaled);

    // Stops at 0.35 s, after the continuation at 0.3 s and before the menu panel closes at 0.4 s.
    // This is the moment when the two modes differ.
    RunFor(0.35);
    ASSERT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 1u);
    EXPECT_NEAR(TimesOf(*p, "ShowInterstitialAd")[0] - t0, 0.2, kFrame);
    ASSERT_EQ(s->ranAt.size(), 1u);
    EXPECT_NEAR(s->ranAt[0] - t0, 0.3, kFrame);
    // In a mission the panel closes with the callback; on a menu 0.1 s later.
    EXPECT_EQ(p->Loading->activeSelf(), !timeScaled);
    // Now 0.45 s after the request, past the later of the two closing times, so the panel must be
    // down in both modes.
    RunFor(0.1);
    EXPECT_FALSE(p->Loading->activeSelf());
    // Leaves room for a stray second call-back or ad request, which the counts below would catch.
    RunFor(1);
    EXPECT_EQ(s->ranAt.size(), 1u);
    EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 1u);
    // The panel keeps the last continuation.
    EXPECT_FALSE(LoadingAds::Notify.empty());
}
INSTANTIATE_TEST_SUITE_P(TimeScaled, ShowIntTest, ::testing::Bool());

TEST_F(AdsTest, SecondShowIntWhilePanelIsUpReplacesTheContinuation) {
    RecordingProvider* p = MakeProvider();
    Screen* first = CreateObject("First")->AddComponent<Screen>();
    Screen* second = CreateObject("Second")->AddComponent<Screen>();
    rt_->Frame();
    const double t0 = Time::time();
    p->ShowInt(Handler::AfterLoading::Bind(first, &Screen::Continue), false);
    RunFor(0.1);
    p->ShowInt(Handler::AfterLoading::Bind(second, &Screen::Continue), false);
    RunFor(1);
    EXPECT_TRUE(first->ranAt.empty());
    ASSERT_EQ(second->ranAt.size(), 1u);
    // The time is measured from the first request. The second, made at 0.1 s, joins the sequence
    // already running and does not restart it, so its continuation comes 0.2 s after it was asked
    // for and one ad serves both.
    EXPECT_NEAR(second->ranAt[0] - t0, 0.3, kFrame);
    EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 1u);
}

// A screen step that writes its name into a shared log, to see the order of a call-back.
class Step : public Component {
public:
    // Points at the test's own list, which must be set before Run and must outlive the component.
    std::vector<std::string>* log = nullptr;
    void Run() { log->push_back(gameObject().name()); }
};

TEST_F(AdsTest, RequiredContinuationIsNeverReplacedAndRunsOnce) {
    RecordingProvider* p = MakeProvider();
    std::vector<std::string> log;
    // Each call makes a new object with its own name and returns a callback bound to it. Passing
    // the same returned callback twice therefore gives equal entries, which is how the repeated
    // ending can be recognised.
    auto step = [&](const char* name) {
        Step* s = CreateObject(name)->AddComponent<Step>();
        s->log = &log;
        return Handler::AfterLoading::Bind(s, &Step::Run);
    };
    auto ending = step("Ending"), pause = step("Pause"), later = step("Later"), other = step("Other");
    rt_->Frame();
    using K = Handler::Continuation;
    p->ShowInt(ending, true, K::Required);
    // Keeps the later requests inside the first sequence, well before its call-back at 0.3 s.
    RunFor(0.05);
    p->ShowInt(pause, true, K::Replaceable);
    p->ShowInt(later, true, K::Replaceable);  // replaces the pause, not the ending
    p->ShowInt(ending, true, K::Required);    // asked again: still runs once
    p->ShowInt(other, true, K::Required);
    RunFor(1);
    // Required steps run first, in the order they were asked for, and the surviving replaceable
    // one comes last. Later was requested before Other but still runs after it, and Pause is
    // missing because Later took its place.
    EXPECT_EQ(log, (std::vector<std::string>{"Ending", "Other", "Later"}));
    EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 1u);

    // Once called back, the required steps are done: the next request runs alone.
    log.clear();
    p->ShowInt(pause, true, K::Replaceable);
    RunFor(1);
    EXPECT_EQ(log, std::vector<std::string>{"Pause"});
}

TEST_F(AdsTest, ShowIntWhilePanelIsClosingStillContinues) {
    RecordingProvider* p = MakeProvider();
    Screen* first = CreateObject("First")->AddComponent<Screen>();
    Screen* second = CreateObject("Second")->AddComponent<Screen>();
    rt_->Frame();
    p->ShowInt(Handler::AfterLoading::Bind(first, &Screen::Continue), false);
    RunFor(0.35);  // called back, closing in 0.05 s
    ASSERT_EQ(first->ranAt.size(), 1u);
    ASSERT_TRUE(p->Loading->activeSelf());
    const double t1 = Time::time();
    p->ShowInt(Handler::AfterLoading::Bind(second, &Screen::Continue), false);
    // Goes past the moment, 0.05 s after t1, at which the first sequence would have closed the
    // panel. A closing step left over from it would hide the panel and fail the next check.
    RunFor(0.2);
    EXPECT_TRUE(p->Loading->activeSelf()) << "the restarted panel stays up until it calls back";
    RunFor(1);
    EXPECT_EQ(first->ranAt.size(), 1u);
    ASSERT_EQ(second->ranAt.size(), 1u);
    // Counted from t1: a request that arrives after the call-back gets a full sequence of its own,
    // with a second ad.
    EXPECT_NEAR(second->ranAt[0] - t1, 0.3, kFrame);
    EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 2u);
    EXPECT_FALSE(p->Loading->activeSelf());
}

TEST_F(AdsTest, ContinuationMayAskForTheNextInterstitialAtOnce) {
    RecordingProvider* p = MakeProvider();
    Screen* s = CreateObject("Screen")->AddComponent<Screen>();
    rt_->Frame();
    int chained = 0;
    p->ShowInt(Handler::AfterLoading(s,
                                     [&, p, s] {
                                         // The counter lets the first run alone make a further
                                         // request. That request is made while the panel is still
                                         // calling back, so it must not be lost when the panel
                                         // finishes.
                                         if (chained++ == 0)
                                             p->ShowInt(Handler::AfterLoading::Bind(s, &Screen::Continue),
                                                        true);
                                     }),
               true);
    // Long enough for both sequences, which take about 0.3 s each.
    RunFor(1);
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(s->ranAt.size(), 1u);
    EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 2u);
}

// Whatever is missing around the panel, the continuation runs once, 0.3 s on.
TEST_F(AdsTest, ShowIntWithoutUsablePanelContinuesOnTime) {
    // Each case removes one thing the panel needs: the panel itself, its LoadingAds component, the
    // component being enabled, or its link to the provider.
    enum Case { NoPanel, PanelWithoutComponent, DisabledComponent, PanelWithoutHandler };
    for (Case c : {NoPanel, PanelWithoutComponent, DisabledComponent, PanelWithoutHandler}) {
        SCOPED_TRACE(c);
        // Two cases start without the prepared panel, and PanelWithoutComponent then gets a bare
        // object in its place.
        RecordingProvider* p = MakeProvider(c != NoPanel && c != PanelWithoutComponent);
        if (c == PanelWithoutComponent) {
            GameObject* bare = CreateObject("Bare");
            bare->SetActive(false);
            p->Loading = bare;
        }
        if (c == DisabledComponent) Panel(p)->SetEnabled(false);
        if (c == PanelWithoutHandler) Panel(p)->handler = nullptr;
        Screen* s = CreateObject("Screen")->AddComponent<Screen>();
        rt_->Frame();
        const double t0 = Time::time();
        p->ShowInt(Handler::AfterLoading::Bind(s, &Screen::Continue), true);
        RunFor(1);
        ASSERT_EQ(s->ranAt.size(), 1u);
        EXPECT_NEAR(s->ranAt[0] - t0, 0.3, kFrame);
        // The ad is still asked for, except where the panel has no provider to ask.
        EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), c == PanelWithoutHandler ? 0u : 1u);
        // Loading is null in the NoPanel case. In the other three, the panel must be hidden again
        // even though its own component could not run the usual sequence.
        if (p->Loading) {
            EXPECT_FALSE(p->Loading->activeSelf());
        }
        // Removes this case's provider and screen, so the next case begins without them.
        Destroy(&p->gameObject());
        Destroy(&s->gameObject());
        rt_->Frame();
    }
}

TEST_F(AdsTest, ContinuationOfADestroyedScreenDoesNothing) {
    RecordingProvider* p = MakeProvider();
    Screen* s = CreateObject("Screen")->AddComponent<Screen>();
    rt_->Frame();
    int lambdaRuns = 0;
    Handler::AfterLoading next = Handler::AfterLoading::Bind(s, &Screen::Continue);
    // Two kinds of entry with the same owner: a bound method and a lambda. The lambda counts in a
    // local variable, which can still be read once the screen is gone.
    next += Handler::AfterLoading(s, [&] { ++lambdaRuns; });
    p->ShowInt(next, false);
    RunFor(0.1);
    // Happens at 0.1 s, after the request and before the ad is asked for at 0.2 s. The ad request
    // still goes out, and only the continuation falls away.
    Destroy(&s->gameObject());
    RunFor(1);  // would touch freed memory under ASan if the handle were raw
    EXPECT_EQ(lambdaRuns, 0);
    EXPECT_EQ(TimesOf(*p, "ShowInterstitialAd").size(), 1u);
}

TEST_F(AdsTest, RewardedRequestsAlternateWhateverEachAchieved) {
    RecordingProvider* p = MakeProvider();
    // The recording provider shows nothing and pays nothing, and it reports the rewarded
    // interstitial as not ready, yet the requests still take turns.
    for (int i = 0; i < 4; ++i) p->ShowRewardedAdsBoth({});
    std::vector<std::string> asked;
    for (auto& [op, t] : p->calls) asked.push_back(op);
    EXPECT_EQ(asked, (std::vector<std::string>{"ShowRewardedVideo", "ShowRewardedInterstitialAd",
                                               "ShowRewardedVideo", "ShowRewardedInterstitialAd"}));
    EXPECT_EQ(p->a, 0);
    p->a = 7;  // a state no request leaves behind
    p->ShowRewardedAdsBoth({});
    EXPECT_EQ(p->calls.size(), 4u);
    EXPECT_EQ(p->a, 7);
}

TEST_F(AdsTest, ShowRewardVideoPaysOnlyTheDebugLineAndOnlyFromTheReport) {
    RecordingProvider* p = MakeProvider();
    rt_->Frame();
    p->ShowRewardVideo();
    ASSERT_EQ(p->calls.size(), 1u);
    EXPECT_EQ(LogCount(*rt_, "RewardGiven"), 0) << "never paid inside the show call";
    // A copy, because lastReward goes away with the provider and the test calls the reward once
    // more after that.
    Handler::RewardUserDelegate reward = p->lastReward;
    reward();  // the network's reward report
    EXPECT_EQ(LogCount(*rt_, "RewardGiven"), 1);
    Destroy(&p->gameObject());
    rt_->Frame();
    // The callback is still a valid object here, but its owner is gone, so it must do nothing and
    // the count stays at 1.
    reward();  // a late report after the provider went
    EXPECT_EQ(LogCount(*rt_, "RewardGiven"), 1);
}

TEST_F(AdsTest, MulticastRunsInOrderAndRemovesTheLastEqualEntry) {
    Screen* a = CreateObject("A")->AddComponent<Screen>();
    Screen* b = CreateObject("B")->AddComponent<Screen>();
    std::vector<std::string> order;
    Handler::AfterLoading cb([&] { order.push_back("free"); });
    cb += Handler::AfterLoading::Bind(a, &Screen::Continue);
    cb += Handler::AfterLoading::Bind(b, &Screen::Continue);
    cb += Handler::AfterLoading::Bind(a, &Screen::Continue);
    cb += Handler::AfterLoading([&] { order.push_back("last"); });
    // The list was free, a, b, a, last. Removing the last entry equal to a leaves free, a, b,
    // last, so both a and b are expected to run once.
    cb -= Handler::AfterLoading::Bind(a, &Screen::Continue);
    EXPECT_EQ(cb.size(), 4u);
    cb -= Handler::AfterLoading([] {});  // free functions never compare equal
    EXPECT_EQ(cb.size(), 4u);
    cb();
    EXPECT_EQ(order, (std::vector<std::string>{"free", "last"}));
    EXPECT_EQ(a->ranAt.size(), 1u);
    EXPECT_EQ(b->ranAt.size(), 1u);

    // A function that replaces the callback it runs from: the run finishes as it started.
    Handler::AfterLoading self;
    int ran = 0;
    self += Handler::AfterLoading([&] {
        // Empties the list while it is being run. The second function must still be called, which
        // gives ran = 2, and the list is empty afterwards.
        self = {};
        ++ran;
    });
    self += Handler::AfterLoading([&] { ++ran; });
    self();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(self.empty());
}

TEST_F(AdsTest, InertProviderAnswersEveryRequestAndShowsNothing) {
    GameObject* go = CreateObject("AdsManager");
    GameObject* panel = CreateObject("LoadingPanel");
    panel->transform().SetParent(&go->transform());
    panel->SetActive(false);
    // Unlike RecordingProvider, this class keeps its real Awake, which the check on
    // keepAcrossScenes depends on.
    auto* p = go->AddComponent<InertAdsProvider>();
    p->Loading = panel;
    panel->AddComponent<LoadingAds>()->handler = p;
    Screen* s = CreateObject("Screen")->AddComponent<Screen>();
    rt_->Frame();
    EXPECT_TRUE(go->keepAcrossScenes());
    // Screens look for the base type, so the lookup must find a provider by Handler and not just
    // by its own class.
    EXPECT_EQ(FindObjectOfType<Handler>(), p);

    // Marks where the transcript stands, so that lines from building the scene are left out of the
    // comparison.
    const size_t linesBefore = rt_->transcript().lines().size();
    const double t0 = Time::time();
    p->ShowInt(Handler::AfterLoading::Bind(s, &Screen::Continue), false);
    p->ShowRewardVideo();
    p->ShowRewardVideo();
    RunFor(1);
    ASSERT_EQ(s->ranAt.size(), 1u);
    EXPECT_NEAR(s->ranAt[0] - t0, 0.3, kFrame);
    EXPECT_EQ(p->a, 0);
    EXPECT_FALSE(p->IsInterstitialAdReady() || p->IsRewardedAdReady() || p->IsRewardedInterstitialAdReady() ||
                 p->IsSmallFirstBannerReady() || p->IsSecondBannerReady() || p->IsMediumBannerReady());
    // Only the panel's own show and hide: no ad, no reward.
    std::vector<std::string> happened;
    // The full list of later lines is compared, so an ad line or a "RewardGiven" log line would
    // also make the test fail.
    for (size_t i = linesBefore; i < rt_->transcript().lines().size(); ++i) {
        auto& l = rt_->transcript().lines()[i];
        happened.push_back(l.kind + " " + l.detail);
    }
    EXPECT_EQ(happened,
              (std::vector<std::string>{"show AdsManager/LoadingPanel", "hide AdsManager/LoadingPanel"}));
}

}  // namespace
}  // namespace ws::test
