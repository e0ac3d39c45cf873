// Rewarded videos: High, Medium and Low tiers of the primary network, then the fallback network.
// The reward is paid from the network's reward report of the shown tier.
#include "ads/AdmobAdsManager.h"
#include "ads/AdmobSupport.h"
#include "game/AdsPrivacy.h"

namespace ws {

namespace fb = ws::FallbackAds;
using admob::Log;
using admob::Send;

namespace {
bool RewardedFlag(int t) {
    return t == 0   ? AdmobAdsManager::RewardVideo_High_Ecpm
           : t == 1 ? AdmobAdsManager::RewardVideo_Medium_Ecpm
                    : AdmobAdsManager::RewardVideo_Low_Ecpm;
}
const char* kTier[] = {"H", "M", "L"};
}  // namespace

void AdmobAdsManager::SetRewardedFlags(bool h, bool m, bool l, bool f) {
    RewardVideo_High_Ecpm = h;
    RewardVideo_Medium_Ecpm = m;
    RewardVideo_Low_Ecpm = l;
    FallbackRewarded = f;
}

std::shared_ptr<MobileAds::RewardedAd>& AdmobAdsManager::RewardedTier(int t) {
    return t == 0 ? rewardBasedVideoHighEcpm : t == 1 ? rewardBasedVideoMediumEcpm : rewardBasedVideoLowEcpm;
}

bool AdmobAdsManager::IsRewardedAdReady() {
    const int t = admob::PickTier(RewardVideo_High_Ecpm, RewardVideo_Medium_Ecpm, RewardVideo_Low_Ecpm);
    const auto& ad = RewardedTier(t < 0 ? 2 : t);
    return ad && ad->IsLoaded();
}

void AdmobAdsManager::LoadRewardedVideo() {
    if (!MayLoad(kRewardedVideo, IsRewardedAdReady(), rAdStatus)) return;
    const int t = admob::PickTier(RewardVideo_High_Ecpm, RewardVideo_Medium_Ecpm, RewardVideo_Low_Ecpm);
    if (t < 0) {
        if (FallbackRewarded)
            fb::Load(ADMOB_ID.Fallback_RewardedVideo, rewardedFallbackFailures_, AdsPrivacy::Request());
        return;
    }
    // Only the hook of the next tier down holds the load (the fallback's is never left).
    const AdHook::Entry load = Entry(&Handler::LoadRewardedVideo);
    if (t == 0) RewardVideoMediumECPM.Subscribe(load);
    if (t != 0) RewardVideoMediumECPM.Unsubscribe(load);
    if (t == 1) RewardVideoLowECPM.Subscribe(load);
    if (t != 1) RewardVideoLowECPM.Unsubscribe(load);
    // One entry at most: a retried waterfall comes here again, and every entry left would be one
    // more fallback load (and one more failure) per waterfall.
    if (t == 2) {
        RewardVideo_Fallback.Unsubscribe(load);
        RewardVideo_Fallback.Subscribe(load);
    }
    Send(53 + t);
    BindRewarded(t);
    const auto& ad = RewardedTier(t);
    if (!ad) return;
    ad->LoadAd(Request());
    rAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::BindRewarded(int t) {
    const std::shared_ptr<MobileAds::RewardedAd>& ad = RewardedTier(t);
    // Once per object: a second set of handlers would handle every report (the reward
    // included) twice.
    if (!ad || rewardedBound_[t] == ad.get()) return;
    rewardedBound_[t] = ad.get();
    Ref<AdmobAdsManager> me = self();
    ad->AddOnAdLoaded([me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedLoaded(t); }); });
    ad->AddOnAdFailedToLoad([me, t](MobileAds::AdError e) {
        admob::Later(me, [t, e](AdmobAdsManager& p) { p.RewardedFailed(t, e); });
    });
    ad->AddOnAdOpening([me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedOpening(t); }); });
    ad->AddOnAdFailedToShow([me, t](MobileAds::AdError) {
        admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedFailedToShow(t); });
    });
    ad->AddOnUserEarnedReward(
        [me, t](MobileAds::Reward) { admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedEarned(t); }); });
    ad->AddOnAdClosed([me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedClosed(t); }); });
}

void AdmobAdsManager::RewardedLoaded(int t) {
    if (!RewardedFlag(t)) return;
    if (t == 0) {
        RewardVideoMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
        rAdStatus = AdsLoadingStatus::Loaded;
        FallbackRewarded = false;
        Send(71);
    } else if (t == 1) {
        RewardVideoLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
        rAdStatus = AdsLoadingStatus::Loaded;
        Send(72);
        SetRewardedFlags(false, true, false, false);
    } else {
        rAdStatus = AdsLoadingStatus::Loaded;
        Send(73);
        SetRewardedFlags(false, false, true, false);
    }
    Filled(kRewardedVideo);
}

void AdmobAdsManager::RewardedFailed(int t, MobileAds::AdError e) {
    if (!RewardedFlag(t)) return;
    rAdStatus = AdsLoadingStatus::NoInventory;
    Log(std::string("GR >> Admob:rad:NoInventory_") + kTier[t] + "_Ecpm :: " + e.ToString());
    Send(65 + t);
    if (t == 0) {
        SetRewardedFlags(false, true, false, false);
        RewardVideoMediumECPM.Fire();
    } else if (t == 1) {
        RewardVideo_Medium_Ecpm = false;
        RewardVideo_Low_Ecpm = true;
        FallbackRewarded = false;
        RewardVideoLowECPM.Fire();
    } else {
        SetRewardedFlags(false, false, false, true);
        RewardVideo_Fallback.Fire();
    }
}

void AdmobAdsManager::Pay(RewardUserDelegate& reward) {
    RewardUserDelegate pay = std::move(reward);
    reward = {};
    if (pay) pay.Invoke();
}

void AdmobAdsManager::RewardedFailedToShow(int t) {
    if (shownRewards_.videoTier == t) {
        shownRewards_.videoTier = -1;
        shownRewards_.video = {};
    }
    if (!RewardedFlag(t)) return;
    rAdStatus = AdsLoadingStatus::NotLoaded;
    if (t == 1) Log("GR >> Admob:rad:FailedToShow");
    Failed(kRewardedVideo);
}

void AdmobAdsManager::RewardedOpening(int t) {
    if (!RewardedFlag(t)) return;
    if (t == 0) RewardVideoMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
    if (t == 1) RewardVideoLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
    rAdStatus = AdsLoadingStatus::NotLoaded;
    Send(62 + t);
}

void AdmobAdsManager::RewardedEarned(int t) {
    // The ad on screen pays even when a failed load moved the waterfall on during its show; a
    // report of a tier that is neither current nor shown pays nothing.
    const bool shown = shownRewards_.videoTier == t;
    if (!RewardedFlag(t) && !shown) return;
    if (t == 1) RewardVideoLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
    Log(std::string("GR >> give reward to user after watching rAd_") + kTier[t] + "_Ecpm");
    if (shown) Pay(shownRewards_.video);
    Send(74 + t);
    if (t == 0) RewardVideoMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
}

void AdmobAdsManager::RewardedClosed(int t) {
    // The shown ad's reward stays owed until the next show: a network may report the reward
    // after the close, and a reward is paid (and cleared) once either way.
    if (!RewardedFlag(t)) return;
    if (t == 0) RewardVideoMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
    if (t == 1) RewardVideoLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedVideo));
    rAdStatus = AdsLoadingStatus::NotLoaded;
    if (t == 0) Log("GR >> Admob:rad:Closed_H_Ecpm");
    if (t == 1) Log("GR >> Admob:rad:Closed");
    Send(68 + t);
    const std::string& unit = t == 0   ? ADMOB_ID.RewardedVideo_High_Ecpm
                              : t == 1 ? ADMOB_ID.RewardedVideo_Medium_Ecpm
                                       : ADMOB_ID.RewardedVideo_Low_Ecpm;
    RewardedTier(t) = std::make_shared<MobileAds::RewardedAd>(unit);
    LoadRewardedVideo();
}

void AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    const int t = admob::PickTier(RewardVideo_High_Ecpm, RewardVideo_Medium_Ecpm, RewardVideo_Low_Ecpm);
    if (t >= 0) {
        NotifyReward = std::move(_delegate);
        Send(56 + t);
        const auto& ad = RewardedTier(t);
        if (ad && ad->IsLoaded()) {
            Send(59 + t);
            shownRewards_.videoTier = t;
            shownRewards_.video = NotifyReward;
            ad->Show();
        }
    } else if (FallbackRewarded) {
        NotifyReward = std::move(_delegate);
        shownRewards_.fallback = NotifyReward;
        fb::Show(ADMOB_ID.Fallback_RewardedVideo, showListener_);
    }
}

}  // namespace ws
