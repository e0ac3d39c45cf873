#pragma once
// The ad provider every screen talks to. A screen finds the provider with
// FindObjectOfType<Handler>() at each use and skips its ad step when there is none.
//
// The 21 virtual operations below are what each concrete provider implements, in this order.
// Screens call the non-virtual ones:
//   ShowInt            an interstitial behind the loading panel, then the continuation, ~0.3 s later,
//                      whether or not an ad was shown. A later ShowInt while the panel is counting
//                      down replaces a Replaceable continuation; a Required one (a step the screen
//                      cannot move on without) still runs, and the later one runs after it
//   ShowRewardedAdsBoth  a rewarded ad, alternating rewarded video and rewarded interstitial;
//                      the reward callback is paid later, from the ad network's report, if at all
#include "ads/AdsLoadingStatus.h"
#include "ads/MulticastCallback.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {

class Handler : public Component {
public:
    struct AfterLoadingTag {};
    struct RewardUserTag {};
    // Continues a screen's flow after the interstitial attempt.
    using AfterLoading = MulticastCallback<AfterLoadingTag>;
    // Pays a reward.
    using RewardUserDelegate = MulticastCallback<RewardUserTag>;

    // The loading panel: an object with a LoadingAds component, kept with the provider.
    Ref<GameObject> Loading;
    // Which rewarded format ShowRewardedAdsBoth asks for next: 0 video, 1 interstitial.
    int a = 0;

    // Load states, process-wide; only the provider's own load guards read them.
    static AdsLoadingStatus rAdStatus;
    static AdsLoadingStatus riAdStatus;
    static AdsLoadingStatus iAdStatus;
    static AdsLoadingStatus smallBannerStatus;
    static AdsLoadingStatus small2ndBannerStatus;
    static AdsLoadingStatus mediumBannerStatus;

    // Screen positions (`pos`): 0 top, 1 bottom, 2 top-left, 3 top-right, 4 bottom-left,
    // 5 bottom-right, 6 centre.
    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd() = 0;  // if one can be shown
    virtual void LoadInterstitialAd() = 0;  // unless one is ready or loading
    virtual bool IsSmallFirstBannerReady() = 0;
    virtual void LoadFirstSmallBanner() = 0;
    virtual void ShowSmallFirstBanner(int pos) = 0;
    virtual void HideFirstSmallBannerEvent() = 0;
    virtual bool IsSecondBannerReady() = 0;
    virtual void LoadSecondSmallBanner() = 0;
    virtual void ShowSecondBanner(int pos) = 0;
    virtual void HideSecondSmallBannerEvent() = 0;
    virtual bool IsMediumBannerReady() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void ShowMediumBanner(int pos) = 0;
    virtual void HideMediumBannerEvent() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(RewardUserDelegate _delegate) = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) = 0;
    virtual bool IsRewardedInterstitialAdReady() = 0;  // any tier

    // Whether a later ShowInt during the panel's countdown may take a continuation's place.
    enum class Continuation { Replaceable, Required };

    // Screens inside a mission pass IsTimeScaled = true (their continuation pauses or ends
    // play), menus false.
    void ShowInt(AfterLoading afterLoading, bool IsTimeScaled, Continuation kind = Continuation::Replaceable);
    void ShowRewardedAdsBoth(RewardUserDelegate _delegate);
    // A rewarded ad whose reward is this provider's own GiveReward.
    void ShowRewardVideo();
    void GiveReward();

protected:
    // Keeps the provider's object and the loading panel across scene changes (from Awake).
    void KeepAcrossScenes();

private:
    // ShowInt without a usable panel: the same attempt and the same timing, without the panel.
    Routine ShowIntWithoutPanel(AfterLoading afterLoading);
};

}  // namespace ws
