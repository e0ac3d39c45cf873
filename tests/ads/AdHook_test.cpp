/*
 * Checks that AdHook behaves as an ordered list of provider and operation pairs. Providers that
 * write their loads into one shared list make the firing order visible across objects. The first
 * test follows a single hook through adding, firing, removing and the loss of a provider, and the
 * second changes one hook from several threads and counts what is left.
 */
#include "ads/AdHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AdsFixture.h"
#include "platform/Registry.h"

namespace ws::test {
namespace {

// Counts its loads, in order, across providers.
std::vector<std::string> g_loads;
class CountingProvider : public InertAdsProvider {
public:
    // Empty, so the base class's own waking work is not done for these objects.
    void Awake() override {}
    void LoadInterstitialAd() override { g_loads.push_back(name() + ":int"); }
    void LoadRewardedVideo() override { g_loads.push_back(name() + ":rv"); }
};

// Make adds the component by this registered name.
WS_REGISTER(CountingProvider, InertAdsProvider) {}

class AdHookTest : public AdsTest {
protected:
    CountingProvider* Make(const char* n) {
        GameObject* go = CreateObject(n);
        return static_cast<CountingProvider*>(go->AddComponent("CountingProvider"));
    }
    void SetUp() override {
        AdsTest::SetUp();
        // The list is global and would otherwise carry loads over from the test before.
        g_loads.clear();
    }
};

// Two entries built from the same provider and operation compare equal, which is what lets a
// freshly built one unsubscribe an older one.
AdHook::Entry E(Handler* h, void (Handler::*op)()) { return {Ref<Handler>(h), op}; }

TEST_F(AdHookTest, SubscribeAppendsUnsubscribeRemovesTheLastEqualFireRunsEachOnceInOrder) {
    CountingProvider* a = Make("a");
    CountingProvider* b = Make("b");
    AdHook hook;
    hook.Fire();  // empty: nothing
    hook.Subscribe(E(a, &Handler::LoadInterstitialAd));
    hook.Subscribe(E(b, &Handler::LoadInterstitialAd));
    hook.Subscribe(E(a, &Handler::LoadRewardedVideo));
    hook.Subscribe(E(a, &Handler::LoadInterstitialAd));  // a duplicate is kept
    ASSERT_EQ(hook.size(), 4u);
    hook.Fire();
    EXPECT_EQ(g_loads, (std::vector<std::string>{"a:int", "b:int", "a:rv", "a:int"}));

    // The last equal entry goes; other providers and other operations are not equal.
    hook.Unsubscribe(E(a, &Handler::LoadInterstitialAd));
    // The hook held a:int, b:int, a:rv, a:int. With the last a:int removed, a:int is still first
    // and a:rv is now at the end; removing the first match would have put b:int in front.
    auto left = hook.entries();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0], E(a, &Handler::LoadInterstitialAd));
    EXPECT_EQ(left[2], E(a, &Handler::LoadRewardedVideo));
    hook.Unsubscribe(E(b, &Handler::LoadRewardedVideo));  // none equal: nothing
    EXPECT_EQ(hook.size(), 3u);

    // An entry whose provider is gone does nothing.
    g_loads.clear();
    Destroy(&b->gameObject());
    // A frame runs so that the destruction has taken effect before the hook fires.
    rt_->Frame();
    hook.Fire();
    EXPECT_EQ(g_loads, (std::vector<std::string>{"a:int", "a:rv"}));
}

// Several threads subscribe and unsubscribe at once; none of their changes is lost.
TEST_F(AdHookTest, ConcurrentChangesAreAllKept) {
    CountingProvider* a = Make("a");
    AdHook hook;
    const AdHook::Entry e = E(a, &Handler::LoadInterstitialAd);
    const AdHook::Entry other = E(a, &Handler::LoadRewardedVideo);
    constexpr int kThreads = 6, kEach = 500;
    std::vector<std::thread> threads;
    // Threads spin on this flag until all are created, so that their changes overlap as much as
    // possible.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                hook.Subscribe(t % 2 ? e : other);
                // Runs at i = 4, 9, 14 and so on, 100 times per thread. By then the thread has
                // added more of this entry than it has removed, so an equal one is there to find.
                if (i % 5 == 4) hook.Unsubscribe(t % 2 ? e : other);
                (void)hook.size();
            }
        });
    go = true;
    for (auto& th : threads) th.join();
    size_t es = 0, others = 0;
    for (const auto& x : hook.entries()) (x == e ? es : others)++;
    // Three threads use each entry, and each adds 500 and removes 100, so 3 * 500 * 4 / 5 = 1200
    // must remain.
    EXPECT_EQ(es, size_t(kThreads / 2 * kEach * 4 / 5));
    EXPECT_EQ(others, size_t(kThreads / 2 * kEach * 4 / 5));
}

}  // namespace
}  // namespace ws::test
