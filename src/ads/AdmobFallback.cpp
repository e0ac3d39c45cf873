// The fallback network's reports. It serves interstitials and rewarded videos once every tier of
// the primary network had no inventory, and hands them back to the High tier after a show.
#include "ads/AdmobAdsManager.h"
#include "ads/AdmobSupport.h"
#include "game/AdsPrivacy.h"

namespace ws {

namespace fb = ws::FallbackAds;
using admob::Log;

namespace {
void InterstitialToFallback() {
    Handler::iAdStatus = AdsLoadingStatus::Loaded;
    AdmobAdsManager::FallbackAds = true;
    AdmobAdsManager::Interstitial_HighEcpm = AdmobAdsManager::Interstitial_MediumEcpm =
        AdmobAdsManager::Interstitial_LowEcpm = false;
}
void RewardedToFallback() {
    Handler::rAdStatus = AdsLoadingStatus::Loaded;
    AdmobAdsManager::RewardVideo_High_Ecpm = AdmobAdsManager::RewardVideo_Medium_Ecpm =
        AdmobAdsManager::RewardVideo_Low_Ecpm = false;
    AdmobAdsManager::FallbackRewarded = true;
}
}  // namespace

void AdmobAdsManager::OnFallbackAdsAdLoaded(std::string adUnitId) {
    Log("Enter1");
    if (adUnitId == ADMOB_ID.Fallback_Interstitial_ID) {
        InterstitialToFallback();
        Log("Enter22");
        Filled(kInterstitial);
    } else if (adUnitId == ADMOB_ID.Fallback_RewardedVideo) {
        RewardedToFallback();
        Filled(kRewardedVideo);
    }
}

void AdmobAdsManager::OnFallbackAdsFailedToLoad(std::string adUnitId, fb::LoadError error,
                                                std::string message) {
    Log("Error loading Ad Unit: " + adUnitId + " - " + fb::Name(error) + " - " + message);
    // Taken as a load: the show goes to the fallback network, which reports what it has.
    if (adUnitId == ADMOB_ID.Fallback_Interstitial_ID) {
        InterstitialToFallback();
        Log("Ad_Failed");
    } else if (adUnitId == ADMOB_ID.Fallback_RewardedVideo) {
        RewardedToFallback();
        Log("Ad_Failed");
    }
}

void AdmobAdsManager::OnFallbackAdsShowFailure(std::string adUnitId, fb::ShowError error,
                                               std::string message) {
    Log("Error showing Ad Unit " + adUnitId + ": " + fb::Name(error) + " - " + message);
    if (adUnitId == ADMOB_ID.Fallback_Interstitial_ID) {
        iAdStatus = AdsLoadingStatus::Loaded;
        FallbackAds = false;
        Interstitial_HighEcpm = true;
        Interstitial_MediumEcpm = Interstitial_LowEcpm = false;
        Log("Ad_Failed");
        // Nothing loads the High tier again until a screen asks; the recovery rule does.
        Failed(kInterstitial);
    } else if (adUnitId == ADMOB_ID.Fallback_RewardedVideo) {
        rAdStatus = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm = true;
        RewardVideo_Medium_Ecpm = RewardVideo_Low_Ecpm = false;
        FallbackRewarded = false;
        shownRewards_.fallback = {};
        Log("Ad_Failed");
        // Nothing else loads the High tier again.
        Failed(kRewardedVideo);
    }
}

void AdmobAdsManager::OnFallbackAdsShowStart(std::string) {}

void AdmobAdsManager::OnFallbackAdsShowClick(std::string) {}

void AdmobAdsManager::OnFallbackAdsShowComplete(std::string adUnitId,
                                                fb::ShowCompletionState showCompletionState) {
    if (adUnitId == ADMOB_ID.Fallback_Interstitial_ID) {
        iAdStatus = AdsLoadingStatus::NotLoaded;
        Interstitial_HighEcpm = true;
        Interstitial_MediumEcpm = Interstitial_LowEcpm = false;
        FallbackAds = false;
        Log("Ad_completed");
    } else if (adUnitId == ADMOB_ID.Fallback_RewardedVideo &&
               showCompletionState == fb::ShowCompletionState::COMPLETED) {
        Log("GR >> Fallback rewarded ad completed");
        RewardVideo_High_Ecpm = true;
        RewardVideo_Medium_Ecpm = RewardVideo_Low_Ecpm = false;
        FallbackRewarded = false;
        Pay(shownRewards_.fallback);
        Log("Ad_completed");
        fb::Load(ADMOB_ID.Fallback_RewardedVideo, loadListener_, AdsPrivacy::Request());
    } else if (adUnitId == ADMOB_ID.Fallback_RewardedVideo) {
        shownRewards_.fallback = {};  // skipped: earned nothing
    }
}

}  // namespace ws
