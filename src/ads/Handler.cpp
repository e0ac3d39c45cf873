#include "ads/Handler.h"

#include "ads/LoadingAds.h"
#include "game/Logging.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

AdsLoadingStatus Handler::rAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::riAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::iAdStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::smallBannerStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::small2ndBannerStatus = AdsLoadingStatus::NotLoaded;
AdsLoadingStatus Handler::mediumBannerStatus = AdsLoadingStatus::NotLoaded;

void Handler::ShowInt(AfterLoading afterLoading, bool IsTimeScaled, Continuation kind) {
    GameObject* panel = Loading.get();
    LoadingAds* loading = panel ? panel->GetComponent<LoadingAds>() : nullptr;
    if (loading) {
        loading->IsTimeScaled = IsTimeScaled;
        // Replaces a replaceable continuation stored earlier: a sequence already under way calls
        // this one. Required ones still waiting for the call-back stay ahead of it.
        LoadingAds::Queue(std::move(afterLoading), kind == Continuation::Required);
        const bool wasLive = loading->isActiveAndEnabled();
        const bool wasShown = panel->activeSelf();
        panel->SetActive(true);
        if (loading->isActiveAndEnabled()) {
            // A panel that is only waiting to close has already called back; run it again so
            // that this continuation is not lost.
            if (wasLive && !loading->sequenceRunning()) loading->Restart();
            return;
        }
        // The panel cannot come up (a hidden parent, a disabled component): go on without it.
        if (!wasShown) panel->SetActive(false);
        afterLoading = LoadingAds::Notify;
        LoadingAds::Pending = {};
        LoadingAds::Replaceable = {};
    }
    if (!StartCoroutine(ShowIntWithoutPanel(afterLoading))) {
        // This provider is not live, so nothing of it could wait: continue now rather than never.
        afterLoading.Invoke();
    }
}

Routine Handler::ShowIntWithoutPanel(AfterLoading afterLoading) {
    co_await Wait(0.2f);
    ShowInterstitialAd();
    co_await Wait(0.1f);
    afterLoading.Invoke();
}

void Handler::ShowRewardedAdsBoth(RewardUserDelegate _delegate) {
    if (a == 0) {
        ShowRewardedVideo(std::move(_delegate));
        a = 1;
    } else if (a == 1) {
        ShowRewardedInterstitialAd(std::move(_delegate));
        a = 0;
    }
}

void Handler::ShowRewardVideo() { ShowRewardedAdsBoth(RewardUserDelegate::Bind(this, &Handler::GiveReward)); }

void Handler::KeepAcrossScenes() {
    // Only a root object can be kept; the loading panel is kept too when it hangs elsewhere.
    for (GameObject* keep : {&gameObject(), Loading.get()}) {
        if (!keep) continue;
        while (keep->parent()) keep = keep->parent();
        DontDestroyOnLoad(keep);
    }
}

void Handler::GiveReward() { Logging::Log("RewardGiven"); }

WS_REGISTER(Handler, Component) {
    c.Field("Loading", &Handler::Loading)
        .Field("a", &Handler::a)
        .Static("rAdStatus", &Handler::rAdStatus)
        .Static("riAdStatus", &Handler::riAdStatus)
        .Static("iAdStatus", &Handler::iAdStatus)
        .Static("smallBannerStatus", &Handler::smallBannerStatus)
        .Static("small2ndBannerStatus", &Handler::small2ndBannerStatus)
        .Static("mediumBannerStatus", &Handler::mediumBannerStatus)
        // The operations that take a reward callback are reached from code only.
        .Op("IsInterstitialAdReady", &Handler::IsInterstitialAdReady)
        .Op("ShowInterstitialAd", &Handler::ShowInterstitialAd)
        .Op("LoadInterstitialAd", &Handler::LoadInterstitialAd)
        .Op("IsSmallFirstBannerReady", &Handler::IsSmallFirstBannerReady)
        .Op("LoadFirstSmallBanner", &Handler::LoadFirstSmallBanner)
        .Op("ShowSmallFirstBanner", &Handler::ShowSmallFirstBanner)
        .Op("HideFirstSmallBannerEvent", &Handler::HideFirstSmallBannerEvent)
        .Op("IsSecondBannerReady", &Handler::IsSecondBannerReady)
        .Op("LoadSecondSmallBanner", &Handler::LoadSecondSmallBanner)
        .Op("ShowSecondBanner", &Handler::ShowSecondBanner)
        .Op("HideSecondSmallBannerEvent", &Handler::HideSecondSmallBannerEvent)
        .Op("IsMediumBannerReady", &Handler::IsMediumBannerReady)
        .Op("LoadMediumBanner", &Handler::LoadMediumBanner)
        .Op("ShowMediumBanner", &Handler::ShowMediumBanner)
        .Op("HideMediumBannerEvent", &Handler::HideMediumBannerEvent)
        .Op("IsRewardedAdReady", &Handler::IsRewardedAdReady)
        .Op("LoadRewardedVideo", &Handler::LoadRewardedVideo)
        .Op("LoadRewardedInterstitial", &Handler::LoadRewardedInterstitial)
        .Op("IsRewardedInterstitialAdReady", &Handler::IsRewardedInterstitialAdReady)
        .Op("ShowRewardVideo", &Handler::ShowRewardVideo)
        .Op("GiveReward", &Handler::GiveReward);
}

}  // namespace ws
