#pragma once
// The provider of a build without an ad network: no format is ever ready and nothing is shown,
// but every request is answered the way screens rely on (ShowInt continues on time through the
// loading panel; a rewarded request is simply never paid). It keeps its object, and with it the
// loading panel below it, across scene changes.
#include "ads/Handler.h"

namespace ws {

class InertAdsProvider : public Handler {
public:
    void Awake() override;

    bool IsInterstitialAdReady() override { return false; }
    void ShowInterstitialAd() override {}
    void LoadInterstitialAd() override {}
    bool IsSmallFirstBannerReady() override { return false; }
    void LoadFirstSmallBanner() override {}
    void ShowSmallFirstBanner(int) override {}
    void HideFirstSmallBannerEvent() override {}
    bool IsSecondBannerReady() override { return false; }
    void LoadSecondSmallBanner() override {}
    void ShowSecondBanner(int) override {}
    void HideSecondSmallBannerEvent() override {}
    bool IsMediumBannerReady() override { return false; }
    void LoadMediumBanner() override {}
    void ShowMediumBanner(int) override {}
    void HideMediumBannerEvent() override {}
    bool IsRewardedAdReady() override { return false; }
    void LoadRewardedVideo() override {}
    void ShowRewardedVideo(RewardUserDelegate) override {}
    void LoadRewardedInterstitial() override {}
    void ShowRewardedInterstitialAd(RewardUserDelegate) override {}
    bool IsRewardedInterstitialAdReady() override { return false; }
};

}  // namespace ws
