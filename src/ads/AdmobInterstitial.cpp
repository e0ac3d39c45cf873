// Interstitials: High, Medium and Low tiers of the primary network, then the fallback network.
#include <algorithm>

#include "ads/AdmobAdsManager.h"
#include "ads/AdmobSupport.h"
#include "game/AdsPrivacy.h"
#include "platform/Time.h"

namespace ws {

namespace fb = ws::FallbackAds;
using admob::Log;
using admob::Send;

namespace {
// Returns the shared flag itself. Any t other than 0 or 1 lands on Low, so pass 0 to 2 and test
// PickTier's negative result first.
bool& InterstitialFlag(int t) {
    return t == 0   ? AdmobAdsManager::Interstitial_HighEcpm
           : t == 1 ? AdmobAdsManager::Interstitial_MediumEcpm
                    : AdmobAdsManager::Interstitial_LowEcpm;
}
}  // namespace

// Writes the whole waterfall at once, so no flag of an earlier step stays set. The calls here each
// pass exactly one true.
void AdmobAdsManager::SetInterstitialFlags(bool h, bool m, bool l, bool f) {
    Interstitial_HighEcpm = h;
    Interstitial_MediumEcpm = m;
    Interstitial_LowEcpm = l;
    FallbackAds = f;
}

// Returns the slot by reference, which lets a load or a close replace the ad in place.
std::shared_ptr<MobileAds::InterstitialAd>& AdmobAdsManager::InterstitialTier(int t) {
    return t == 0 ? Interstitial_High_Ecpm : t == 1 ? Interstitial_Medium_Ecpm : Intersitial_Low_Ecpm;
}

const std::string& AdmobAdsManager::InterstitialUnit(int t) const {
    return t == 0   ? ADMOB_ID.Intersitial_High_Ecpm
           : t == 1 ? ADMOB_ID.Intersitial_Medium_Ecpm
                    : ADMOB_ID.Intersitial_Low_Ecpm;
}

// FallbackAds isn't consulted: with no primary tier current, the answer comes from the Low ad.
bool AdmobAdsManager::IsInterstitialAdReady() {
    const int t = admob::PickTier(Interstitial_HighEcpm, Interstitial_MediumEcpm, Interstitial_LowEcpm);
    const auto& ad = InterstitialTier(t < 0 ? 2 : t);
    return ad && ad->IsLoaded();
}

void AdmobAdsManager::LoadInterstitialAd() {
    if (!MayLoad(kInterstitial, IsInterstitialAdReady(), iAdStatus)) return;
    const int t = admob::PickTier(Interstitial_HighEcpm, Interstitial_MediumEcpm, Interstitial_LowEcpm);
    if (t < 0) {
        // Both load reports of the fallback network, success and failure, leave FallbackAds set
        // and iAdStatus at Loaded.
        if (FallbackAds) {
            Admob_LogHelper::LogGAEvent("Load_Fallback_Int");
            fb::Load(ADMOB_ID.Fallback_Interstitial_ID, loadListener_, AdsPrivacy::Request());
        }
        return;
    }
    // The hook of the next tier down is what a failure of this one fires.
    AdHook* next[] = {&Int_Medium_Ecpm, &Int_Low_Ecpm, &Int_Fallback};
    // A High load (t = 0) leaves this method on Int_Medium_Ecpm. InterstitialFailed(0) makes
    // Medium current and fires that hook, and the method runs again with t = 1.
    next[t]->Subscribe(Entry(&Handler::LoadInterstitialAd));
    Send(2 + t);
    std::shared_ptr<MobileAds::InterstitialAd>& slot = InterstitialTier(t);
    // The object this load replaces is destroyed; one still on screen goes at its own close.
    if (slot && !slot->destroyed()) {
        // The slot is about to be overwritten and the close handler holds only a weak pointer, so
        // this list keeps the ad on screen owned until InterstitialClosed finds it.
        if (slot->onScreen())
            closingInterstitials_.push_back(slot);
        else
            slot->Destroy();
    }
    slot = std::make_shared<MobileAds::InterstitialAd>(InterstitialUnit(t));
    // Binding reads the slot, so it follows the assignment; it precedes LoadAd so that the
    // handlers are in place for the load's reports.
    BindInterstitial(t);
    slot->LoadAd(Request());
    iAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::BindInterstitial(int t) {
    const std::shared_ptr<MobileAds::InterstitialAd>& ad = InterstitialTier(t);
    if (!ad) return;
    Ref<AdmobAdsManager> me = self();
    // Weak, because a shared pointer inside the ad's own handler would make the ad keep itself
    // alive.
    std::weak_ptr<MobileAds::InterstitialAd> which = ad;
    ad->AddOnAdLoaded([me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.InterstitialLoaded(t); }); });
    ad->AddOnAdFailedToLoad([me, t](MobileAds::AdError e) {
        admob::Later(me, [t, e](AdmobAdsManager& p) { p.InterstitialFailed(t, e); });
    });
    ad->AddOnAdOpening([me, t] { admob::Later(me, [t](AdmobAdsManager& p) { p.InterstitialOpening(t); }); });
    // The tier number alone is not enough here: by the time of the close, the slot may hold a
    // newer ad.
    ad->AddOnAdClosed([me, t, which] {
        admob::Later(me, [t, which](AdmobAdsManager& p) { p.InterstitialClosed(t, which); });
    });
}

void AdmobAdsManager::InterstitialLoaded(int t) {
    // A late report from a tier the waterfall has left must not change the status or the flags.
    if (!InterstitialFlag(t)) return;
    iAdStatus = AdsLoadingStatus::Loaded;
    Send(20 + t);
    if (t == 0) Int_Medium_Ecpm.Unsubscribe(Entry(&Handler::LoadInterstitialAd));
    if (t == 1) Int_Low_Ecpm.Unsubscribe(Entry(&Handler::LoadInterstitialAd));
    SetInterstitialFlags(t == 0, t == 1, t == 2, false);
    Filled(kInterstitial);
}

void AdmobAdsManager::InterstitialFailed(int t, MobileAds::AdError e) {
    if (!InterstitialFlag(t)) return;
    iAdStatus = AdsLoadingStatus::NoInventory;
    if (t == 0) Log("GR >> Admob:iad:NoInventory_H_Ecpm :: " + e.ToString());
    Send(14 + t);
    if (t == 0) {
        Interstitial_HighEcpm = false;
        Interstitial_MediumEcpm = true;
        FallbackAds = false;
        // The flags must be switched before the hook fires, since the load it starts picks its
        // tier from them.
        Int_Medium_Ecpm.Fire();
    } else if (t == 1) {
        SetInterstitialFlags(false, false, true, false);
        Int_Low_Ecpm.Fire();
    } else {
        // With all three primary flags off, the load fired next takes the fallback branch.
        SetInterstitialFlags(false, false, false, true);
        Int_Fallback.Fire();
    }
}

void AdmobAdsManager::InterstitialOpening(int t) {
    // The status is reset whichever tier is current; only the event and the hooks depend on the
    // flag.
    iAdStatus = AdsLoadingStatus::NotLoaded;
    if (!InterstitialFlag(t)) return;
    Send(11 + t);
    if (t == 0) Int_Medium_Ecpm.Unsubscribe(Entry(&Handler::LoadInterstitialAd));
    if (t == 1) Int_Low_Ecpm.Unsubscribe(Entry(&Handler::LoadInterstitialAd));
}

void AdmobAdsManager::InterstitialClosed(int t, std::weak_ptr<MobileAds::InterstitialAd> which) {
    Send(17 + t);
    // An ad that was not replaced is not in the list, and is destroyed through its slot further
    // down.
    iAdStatus = AdsLoadingStatus::NotLoaded;
    // An ad replaced while it was on screen goes now.
    if (auto shown = which.lock()) {
        auto it = std::find(closingInterstitials_.begin(), closingInterstitials_.end(), shown);
        if (it != closingInterstitials_.end()) {
            shown->Destroy();
            closingInterstitials_.erase(it);
        }
    }
    if (!InterstitialFlag(t)) return;
    std::shared_ptr<MobileAds::InterstitialAd>& slot = InterstitialTier(t);
    if (slot) slot->Destroy();
    // This new ad is neither loaded nor bound, so the tier isn't ready until LoadInterstitialAd
    // runs.
    slot = std::make_shared<MobileAds::InterstitialAd>(InterstitialUnit(t));
    if (t == 0) Int_Medium_Ecpm.Unsubscribe(Entry(&Handler::LoadInterstitialAd));
    if (t == 1) Int_Low_Ecpm.Unsubscribe(Entry(&Handler::LoadInterstitialAd));
    // Whichever tier was shown, the next load starts again from High.
    SetInterstitialFlags(true, false, false, false);
}

// Returns the reason for holding an ad back, or an empty string when it may show. A limit of zero
// or less is off. With a limit of 3, the fourth show is refused.
std::string AdmobAdsManager::HeldBack() const {
    const AdsPrivacy::Policy& p = AdsPrivacy::policy;
    if (p.maxInterstitialsPerSession > 0 && interstitialsShown_ >= p.maxInterstitialsPerSession)
        return std::to_string(interstitialsShown_) + " shown this session, at most " +
               std::to_string(p.maxInterstitialsPerSession);
    const double since = Time::unscaledTime() - lastInterstitialAt_;
    // A negative lastInterstitialAt_ skips the interval check. With an interval of 60, a last show
    // at 100 and the time now 130, 30 s have passed and the ad is held back.
    if (p.minInterstitialInterval > 0 && lastInterstitialAt_ >= 0 && since < p.minInterstitialInterval)
        return std::to_string(int(since)) + " s since the last one, at least " +
               std::to_string(int(p.minInterstitialInterval)) + " s apart";
    return "";
}

void AdmobAdsManager::InterstitialShown() {
    lastInterstitialAt_ = Time::unscaledTime();
    ++interstitialsShown_;
}

void AdmobAdsManager::ShowInterstitialAd() {
    if (!isAdmobInitialized || !ServerAds) return;
    const int t = admob::PickTier(Interstitial_HighEcpm, Interstitial_MediumEcpm, Interstitial_LowEcpm);
    const auto* ad = t >= 0 ? InterstitialTier(t).get() : nullptr;
    // A primary tier needs a loaded ad, while the fallback needs only its flag, which a failed
    // fallback load sets too.
    const bool ready = t >= 0 ? ad && ad->IsLoaded() : FallbackAds;
    if (!ready) return;
    // Pacing: the screen's continuation runs as when no ad is loaded; the ad waits for later.
    if (std::string why = HeldBack(); !why.empty()) {
        Log("GR >> Interstitial held back: " + why);
        return;
    }
    // Counted before the show call, for primary and fallback alike; the fallback's failure report
    // does not take it back.
    InterstitialShown();
    if (t >= 0) {
        Send(8 + t);
        InterstitialTier(t)->Show();
    } else {
        Admob_LogHelper::LogGAEvent("Load_Fallback_Int");
        // Its completion or failure report, not this call, clears FallbackAds and makes High
        // current again.
        fb::Show(ADMOB_ID.Fallback_Interstitial_ID, showListener_);
    }
}

}  // namespace ws
