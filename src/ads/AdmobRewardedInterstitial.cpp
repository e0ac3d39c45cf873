// Rewarded interstitials: High, Medium and Low tiers of the primary network, no fallback. The
// reward is paid when the ad is dismissed.
#include "ads/AdmobAdsManager.h"
#include "ads/AdmobSupport.h"

namespace ws {

using admob::Log;
using admob::Send;

namespace {
// Anything but 0 or 1 falls through to Low, so callers must keep t within 0 to 2.
bool RewardedInterstitialFlag(int t) {
    return t == 0   ? AdmobAdsManager::RewardInterstitial_High_ECPM
           : t == 1 ? AdmobAdsManager::RewardInterstitial_Medium_Ecpm
                    : AdmobAdsManager::RewardInterstitial_Low_Ecpm;
}
}  // namespace

// Rewrites all three flags together, so no earlier tier stays selected; after a Medium failure the
// call is (false, false, true).
void AdmobAdsManager::SetRewardedInterstitialFlags(bool h, bool m, bool l) {
    RewardInterstitial_High_ECPM = h;
    RewardInterstitial_Medium_Ecpm = m;
    RewardInterstitial_Low_Ecpm = l;
}

bool& AdmobAdsManager::RewardedInterstitialLoadedFlag(int t) {
    return t == 0   ? rewardedInterstitialHighECPMLoaded
           : t == 1 ? rewardedInterstitialMediumECPMLoaded
                    : rewardedInterstitialLowECPMLoaded;
}

std::shared_ptr<MobileAds::RewardedInterstitialAd>& AdmobAdsManager::RewardedInterstitialTier(int t) {
    return t == 0   ? rewardedInterstitialAdHighECPM
           : t == 1 ? rewardedInterstitialAdMediumECPM
                    : rewardedInterstitialAdLowECPM;
}

bool AdmobAdsManager::IsRewardedInterstitialAdReady() {
    // Both the pointer and the flag are needed: a dismissal or a failed show lowers the flag but
    // leaves the old ad in its slot.
    for (int t = 0; t < 3; ++t)
        if (RewardedInterstitialTier(t) && RewardedInterstitialLoadedFlag(t)) return true;
    return false;
}

// Requests the flagged tier and arms the next one down: with High selected, this same method is
// subscribed to the Medium event, which RewardedInterstitialFailure fires after moving the flags.
// The Low step adds no subscription, so the chain ends there.
void AdmobAdsManager::LoadRewardedInterstitial() {
    if (!MayLoad(kRewardedInterstitial, IsRewardedInterstitialAdReady(), riAdStatus)) return;
    const AdHook::Entry load = Entry(&Handler::LoadRewardedInterstitial);
    const std::string* units[] = {&ADMOB_ID.RewardedInt_High_Ecpm, &ADMOB_ID.RewardedInt_Medium_Ecpm,
                                  &ADMOB_ID.RewardedInt_Low_Ecpm};
    // Three separate tests; the handlers keep at most one flag set.
    for (int t = 0; t < 3; ++t) {
        if (!RewardedInterstitialFlag(t)) continue;
        if (t == 0) {
            RewardInterstitialMediumECPM.Subscribe(load);
            RewardInterstitialLowECPM.Unsubscribe(load);
        } else if (t == 1) {
            RewardInterstitialMediumECPM.Unsubscribe(load);
            RewardInterstitialLowECPM.Subscribe(load);
        }
        Send(77 + t);
        MobileAds::RewardedInterstitialAd::Load(
            *units[t], Request(),
            [me = self(), t](std::shared_ptr<MobileAds::RewardedInterstitialAd> ad,
                             std::optional<MobileAds::AdError> error) {
                admob::Later(me, [t, ad = std::move(ad), error](AdmobAdsManager& p) {
                    p.RewardedInterstitialLoadDone(t, ad, error);
                });
            });
        // The completion handler is posted through Later, so its own status change comes after
        // this one even if the SDK answers during Load.
        riAdStatus = AdsLoadingStatus::Loading;
    }
}

void AdmobAdsManager::RewardedInterstitialLoadDone(int t,
                                                   std::shared_ptr<MobileAds::RewardedInterstitialAd> ad,
                                                   std::optional<MobileAds::AdError> error) {
    if (error) {
        Log("Failed to load the ad. (reason: " + error->message + ")");
        RewardedInterstitialFailure(t, *error);
        return;
    }
    RewardedInterstitialTier(t) = ad;
    Ref<AdmobAdsManager> me = self();
    // Each handler carries the tier its ad was loaded for, because the flags may name another tier
    // by the time the event arrives.
    ad->AddOnAdFailedToPresent([me, t](MobileAds::AdError) {
        admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedInterstitialFailedToPresent(t); });
    });
    ad->AddOnAdDidPresent(
        [me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedInterstitialPresented(t); }); });
    ad->AddOnAdDidDismiss(
        [me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedInterstitialDismissed(t); }); });
    ad->AddOnPaidEvent([me, t](MobileAds::AdValue) {
        admob::Later(me, [t](AdmobAdsManager& p) { p.RewardedInterstitialPaid(t); });
    });
    if (t == 1) Log("GR >> Admob:riad:Loaded_M_ECPM");
    if (t == 2) Log("GR >> Admob:riad:Loaded_L_ECPM");
    RewardedInterstitialLoadedFlag(t) = true;
    Filled(kRewardedInterstitial);
}

void AdmobAdsManager::RewardedInterstitialFailure(int t, MobileAds::AdError e) {
    static const char* kTier[] = {"H", "M", "L"};
    // The status must leave Loading before an event fires below, since the subscribed load passes
    // riAdStatus to MayLoad.
    riAdStatus = AdsLoadingStatus::NoInventory;
    Log(std::string("GR >> Admob:riad:NoInventory_") + kTier[t] + "_Ecpm :: " + e.ToString());
    Send(83 + t);
    if (t == 0) {
        // Flags first, then the event: the load it starts picks its tier from them. A High failure
        // sends 83 and selects Medium, whose request sends 78.
        SetRewardedInterstitialFlags(false, true, false);
        RewardInterstitialMediumECPM.Fire();
    } else if (t == 1) {
        SetRewardedInterstitialFlags(false, false, true);
        RewardInterstitialLowECPM.Fire();
    } else {
        // Low is the last tier, so the flags return to High for the next attempt and no tier event
        // is fired.
        SetRewardedInterstitialFlags(true, false, false);
        Failed(kRewardedInterstitial);
    }
}

void AdmobAdsManager::RewardedInterstitialFailedToPresent(int t) {
    if (t > 0) Log("Rewarded interstitial ad has failed to present.");
    if (!RewardedInterstitialFlag(t)) return;
    riAdStatus = AdsLoadingStatus::NotLoaded;
    Log(t == 0   ? "GR >> Admob:riad:FailedToShow:HCPM"
        : t == 1 ? "GG >> Admob:riad:FailedToShow:MECPM"
                 : "GR >> Admob:riad:FailedToShow:LECPM");
    // A second show of the ad on screen fails: that ad is still up, and its dismissal pays.
    const auto& ad = RewardedInterstitialTier(t);
    if (ad && ad->onScreen()) return;
    // A show that never appeared earns nothing, so the callback kept for it is dropped; one kept
    // for another tier is left alone.
    if (riShownTier_ == t) {
        riShownTier_ = -1;
        shownRewards_.rewardedInterstitial = {};
    }
    // The ad can no longer be shown (it expired): the format loads again through the recovery
    // rule instead of offering it for ever.
    RewardedInterstitialLoadedFlag(t) = false;
    Failed(kRewardedInterstitial);
}

void AdmobAdsManager::RewardedInterstitialPresented(int t) {
    Log("Rewarded interstitial ad has presented.");
    if (!RewardedInterstitialFlag(t)) return;
    if (t == 0) RewardInterstitialMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedInterstitial));
    if (t == 1) RewardInterstitialLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedInterstitial));
    riAdStatus = AdsLoadingStatus::NotLoaded;
    if (t == 1) Log("GG >> Admob:riad:Displayed_M_Ecpm");
    // Codes run in threes per tier, in the order presented, dismissed, paid: High 86 to 88, Medium
    // 89 to 91, Low 92 to 94.
    Send(86 + 3 * t);
}

void AdmobAdsManager::RewardedInterstitialDismissed(int t) {
    Log("Rewarded interstitial ad has dismissed presentation.");
    // The dismissal of the ad on screen is handled even when its paid report came first and
    // moved the flags back to High: it pays, clears the tier and reloads.
    const bool shown = riShownTier_ == t;
    // For a Medium ad whose paid report came first, flag 1 is off but riShownTier_ is still 1, so
    // the dismissal goes on.
    if (!RewardedInterstitialFlag(t) && !shown) return;
    // Cleared before paying, so a repeated dismissal of this tier finds shown false and pays
    // nothing.
    if (shown) riShownTier_ = -1;
    // Must be lowered before the reload at the end, which tells MayLoad whether an ad is ready
    // from these flags.
    RewardedInterstitialLoadedFlag(t) = false;
    if (t == 0) RewardInterstitialMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedInterstitial));
    if (t == 1) RewardInterstitialLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedInterstitial));
    riAdStatus = AdsLoadingStatus::NotLoaded;
    if (t == 1) Log("GG >> Admob:riad:Closed_M_Ecpm");
    Send(87 + 3 * t);
    if (shown) Pay(shownRewards_.rewardedInterstitial);
    SetRewardedInterstitialFlags(true, false, false);
    LoadRewardedInterstitial();
}

// The user's reward is not paid here. This withdraws the load armed for the next lower tier and
// returns the flags to High, while riShownTier_ stays set for the dismissal to come.
void AdmobAdsManager::RewardedInterstitialPaid(int t) {
    Log("Rewarded interstitial ad has received a paid event.");
    if (!RewardedInterstitialFlag(t)) return;
    if (t == 0) RewardInterstitialMediumECPM.Unsubscribe(Entry(&Handler::LoadRewardedInterstitial));
    if (t == 1) RewardInterstitialLowECPM.Unsubscribe(Entry(&Handler::LoadRewardedInterstitial));
    if (t == 0) Log("GG >> give reward to user after watching riAd_H_Ecpm");
    Send(88 + 3 * t);
    SetRewardedInterstitialFlags(true, false, false);
}

void AdmobAdsManager::userEarnedRewardCallback(MobileAds::Reward) {}

void AdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    const int t = admob::PickTier(RewardInterstitial_High_ECPM, RewardInterstitial_Medium_Ecpm,
                                  RewardInterstitial_Low_Ecpm);
    if (t < 0) return;
    NotifyReward = std::move(_delegate);
    Send(80 + t);
    const auto& ad = RewardedInterstitialTier(t);
    if (ad && RewardedInterstitialLoadedFlag(t)) {
        // The dismissal pays only if riShownTier_ equals its own tier, so the tier and callback
        // are recorded only when a loaded ad is about to be shown. Otherwise the request ends
        // unpaid, although its code was sent.
        riShownTier_ = t;
        shownRewards_.rewardedInterstitial = NotifyReward;
        ad->Show(&AdmobAdsManager::userEarnedRewardCallback);
    }
}

}  // namespace ws
