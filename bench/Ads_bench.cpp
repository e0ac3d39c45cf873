// Per-frame cost of the ad provider: every format loaded, with and without a report of the
// primary network arriving each frame (a small banner refresh: released, delivered on a network
// thread, handled on the main loop), or with a report's handling alone (posted straight to the
// main-loop queue). Compare with BM_AdsBareFrame, a frame without a provider.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ads/AdmobAdsManager.h"
#include "engine/Runtime.h"
#include "platform/SceneObjects.h"
#include "sdk/AdNetworks.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

AdmobAdsManager* MakeProvider() {
    AdmobAdsManager::ResetStatics();
    auto* p = CreateObject("AdsManager")->AddComponent<AdmobAdsManager>();
    ADMobID& id = p->AndroidAdmob_ID;
    for (std::string* u :
         {&id.FallbackId, &id.Fallback_Interstitial_ID, &id.Fallback_RewardedVideo, &id.Intersitial_High_Ecpm,
          &id.Intersitial_Medium_Ecpm, &id.Intersitial_Low_Ecpm, &id.SmallBanner_First_Medium_Ecpm,
          &id.Small_banners_First_Ecpm, &id.SmallBanner_Second_Medium_Ecpm, &id.Small_banners_Second_Ecpm,
          &id.MediumBanner_Medium_Ecpm, &id.MediumBanner_Ecpm, &id.RewardedVideo_High_Ecpm,
          &id.RewardedVideo_Medium_Ecpm, &id.RewardedVideo_Low_Ecpm, &id.RewardedInt_High_Ecpm,
          &id.RewardedInt_Medium_Ecpm, &id.RewardedInt_Low_Ecpm})
        *u = "unit-" + std::to_string(reinterpret_cast<uintptr_t>(u) & 0xfff);
    p->ADMOB_ID = id;
    return p;
}

enum class Report { None, FromNetwork, Handled };

void Run(benchmark::State& state, bool provider, Report report) {
    auto dir = test::MakeTempDir("bench-ads");
    {
        engine::Runtime rt(test::BareConfig(dir));
        AdmobAdsManager* p = nullptr;
        if (provider) {
            sdk::AdNetworks::Current().settings().latency = 0;
            sdk::AdNetworks::Current().settings().initDelay = 0;
            p = MakeProvider();
            for (int i = 0; i < 10; ++i) rt.Frame();
            p->LoadInterstitialAd();
            for (int i = 0; i < 10; ++i) rt.Frame();
            if (!p->IsInterstitialAdReady() || !p->IsRewardedAdReady() || !p->IsMediumBannerReady())
                state.SkipWithError("formats did not load");
        }
        const std::string placement = provider ? p->ADMOB_ID.Fallback_Interstitial_ID : "";
        for (auto _ : state) {
            if (report == Report::FromNetwork) p->SmallBanner_First_Medium_Ecpm->LoadAd({});
            // The provider's own work for a report, without the network's delivery.
            if (report == Report::Handled)
                MobileAds::RunOnMainLoop([p, placement] { p->OnFallbackAdsAdLoaded(placement); });
            rt.Frame();
        }
    }
    std::filesystem::remove_all(dir);
}

void BM_AdsBareFrame(benchmark::State& state) { Run(state, false, Report::None); }
void BM_AdsProviderFrame(benchmark::State& state) { Run(state, true, Report::None); }
void BM_AdsProviderFrameHandlingAReport(benchmark::State& state) { Run(state, true, Report::Handled); }
void BM_AdsProviderFrameWithReport(benchmark::State& state) { Run(state, true, Report::FromNetwork); }

BENCHMARK(BM_AdsBareFrame);
BENCHMARK(BM_AdsProviderFrame);
BENCHMARK(BM_AdsProviderFrameHandlingAReport);
BENCHMARK(BM_AdsProviderFrameWithReport);

}  // namespace
}  // namespace ws
