#pragma once
// The ad provider on the primary mobile ad network, with the fallback network behind its
// interstitials and rewarded videos. Split by format:
//   AdmobAdsManager.cpp         start-up, consent, unit selection, the network gate, recovery
//   AdmobInterstitial.cpp       interstitial waterfall (High, Medium, Low, fallback)
//   AdmobBanners.cpp            the three banner slots (Medium, Low)
//   AdmobRewarded.cpp           rewarded video waterfall (High, Medium, Low, fallback)
//   AdmobRewardedInterstitial.cpp  rewarded interstitial waterfall (High, Medium, Low)
//   AdmobFallback.cpp           the fallback network's listener operations
//
// Every report of either network is handled on the main loop: the handlers bound to the SDK
// objects only post a closure, which does the work in a later frame. Tier flags, load states and
// hooks are process-wide statics and survive scene changes; so does the provider's object.
#include <memory>
#include <optional>
#include <string>

#include "ads/ADMobID.h"
#include "ads/AdHook.h"
#include "ads/Handler.h"
#include "platform/FallbackAds.h"
#include "platform/MobileAds.h"

namespace ws {

class AdmobAdsManager : public Handler {
public:
    AdmobAdsManager();

    // --- configuration (scene data)
    bool EnableTestModeAds = false;  // the test record, and the fallback network in test mode
    bool ServerAds = true;           // false: ShowInterstitialAd and ShowSmallFirstBanner do nothing
    ADMobID AndroidAdmob_ID;
    ADMobID IosAndroid_ID;  // the other mobile platform's ids; this build never picks them
    ADMobID TestAdmob_ID;
    ADMobID ADMOB_ID;  // the record in use, picked when the provider is created

    bool isAdmobInitialized = false;

    // --- SDK objects, one per tier
    std::shared_ptr<MobileAds::InterstitialAd> Interstitial_High_Ecpm, Interstitial_Medium_Ecpm,
        Intersitial_Low_Ecpm;
    std::shared_ptr<MobileAds::BannerView> SmallBanner_First_ECPM, SmallBanner_First_High_Ecpm,
        SmallBanner_First_Medium_Ecpm;
    std::shared_ptr<MobileAds::BannerView> SmallBanner_2nd_ECPM, SmallBanner_2nd_High_Ecpm,
        SmallBanner_2nd_Medium_Ecpm;
    std::shared_ptr<MobileAds::BannerView> MediumBannerHighEcpm, MediumBannerMediumEcpm, MediumBannerLowEcpm;
    std::shared_ptr<MobileAds::RewardedAd> rewardBasedVideoHighEcpm, rewardBasedVideoMediumEcpm,
        rewardBasedVideoLowEcpm;
    std::shared_ptr<MobileAds::RewardedInterstitialAd> rewardedInterstitialAdHighECPM,
        rewardedInterstitialAdMediumECPM, rewardedInterstitialAdLowECPM;
    bool rewardedInterstitialHighECPMLoaded = false;
    bool rewardedInterstitialMediumECPMLoaded = false;
    bool rewardedInterstitialLowECPMLoaded = false;

    // --- tier flags (process-wide)
    static bool Interstitial_HighEcpm, Interstitial_MediumEcpm, Interstitial_LowEcpm, FallbackAds;
    static bool FirstBanner_Medium_Ecpm, FirstBanner_Low_Ecpm, isSmallBannerLoadedFirst;
    static bool SecondBanner_Medium_Ecpm, SecondBanner_Low_Ecpm, isSmallBannerLoadedSecond;
    static bool MediumBanner_Medium_Ecpm, MediumBanner_Low_Ecpm, isMediumBannerLoaded;
    static bool RewardVideo_High_Ecpm, RewardVideo_Medium_Ecpm, RewardVideo_Low_Ecpm, FallbackRewarded;
    static bool RewardInterstitial_High_ECPM, RewardInterstitial_Medium_Ecpm, RewardInterstitial_Low_Ecpm;

    // --- tier-advance hooks; each callback type is the hook list itself
    using InterstitialMediumEcpm = AdHook;
    using InterstitialLowEcpm = AdHook;
    using InterstitialFallback = AdHook;
    using SmallBannerFirstMediumEcpm = AdHook;
    using SmallFirstBannerLow = AdHook;
    using SmallBanner2ndMediumEcpm = AdHook;
    using SmallBannr2ndLowEcmp = AdHook;
    using MediumBannerMediumECPM = AdHook;
    using MediumBannerLowECPM = AdHook;
    using RewardVideoMediumEcpm = AdHook;
    using RewardVideoLowEcpm = AdHook;
    using RewardVideoFallback = AdHook;
    using RewardInterstitialMediumEcpm = AdHook;
    using RewardInterstitialLowEcpm = AdHook;
    static InterstitialMediumEcpm Int_Medium_Ecpm;
    static InterstitialLowEcpm Int_Low_Ecpm;
    static InterstitialFallback Int_Fallback;
    static SmallBannerFirstMediumEcpm First_Small_Banner_Medium_Ecpm;  // never fired
    static SmallFirstBannerLow First_Small_Banner_Low_Ecpm;
    static SmallBanner2ndMediumEcpm Second_Small_banner_Medium_Ecpm;  // never fired
    static SmallBannr2ndLowEcmp Second_Small_banner_Low_Ecpm;
    static MediumBannerMediumECPM MediumbannerMediumEcpm;  // never fired
    static MediumBannerLowECPM MediumbannerLowEcpm;
    static RewardVideoMediumEcpm RewardVideoMediumECPM;
    static RewardVideoLowEcpm RewardVideoLowECPM;
    static RewardVideoFallback RewardVideo_Fallback;
    static RewardInterstitialMediumEcpm RewardInterstitialMediumECPM;
    static RewardInterstitialLowEcpm RewardInterstitialLowECPM;

    // The reward callback of the latest rewarded show request; never cleared.
    static RewardUserDelegate NotifyReward;
    // What each rewarded ad on screen pays, taken from NotifyReward when it was shown: paid once,
    // by the report of that ad, even when the waterfall has moved on or a later request came.
    struct ShownRewards {
        int videoTier = -1;  // the rewarded video tier last shown
        RewardUserDelegate video, rewardedInterstitial, fallback;
    };

    // Stuck formats load again (when the network comes back; after a failure, 2^min(6, n) s
    // later). Off: a format that failed or was refused stays so until restart.
    static bool adsRetry;

    // Back to the state of a fresh process (tests).
    static void ResetStatics();

    void Awake() override;
    void Start() override;
    void Update() override;

    void InitAdmob();
    void InitializeAds();
    void MediationAdapterConsent(std::string AdapterClassname);
    void CreateAdsObjects();

    // --- the provider contract
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd() override;
    void LoadInterstitialAd() override;
    bool IsSmallFirstBannerReady() override;
    void LoadFirstSmallBanner() override;
    void ShowSmallFirstBanner(int pos) override;
    void HideFirstSmallBannerEvent() override;
    bool IsSecondBannerReady() override;
    void LoadSecondSmallBanner() override;
    void ShowSecondBanner(int pos) override;
    void HideSecondSmallBannerEvent() override;
    bool IsMediumBannerReady() override;
    void LoadMediumBanner() override;
    void ShowMediumBanner(int pos) override;
    void HideMediumBannerEvent() override;
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    void ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void LoadRewardedInterstitial() override;
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;
    bool IsRewardedInterstitialAdReady() override;

    // Shortcuts no screen calls.
    void ShowBanner() { ShowSmallFirstBanner(2); }
    void ShowBanner2() { ShowSecondBanner(3); }
    void ShowMBanner() { ShowMediumBanner(5); }

    // --- fallback network listener operations (run on the main loop)
    virtual void OnInitializationComplete();
    virtual void OnInitializationFailed(::ws::FallbackAds::InitializationError error, std::string message);
    virtual void OnFallbackAdsAdLoaded(std::string adUnitId);
    virtual void OnFallbackAdsFailedToLoad(std::string adUnitId, ::ws::FallbackAds::LoadError error,
                                           std::string message);
    virtual void OnFallbackAdsShowFailure(std::string adUnitId, ::ws::FallbackAds::ShowError error,
                                          std::string message);
    virtual void OnFallbackAdsShowStart(std::string adUnitId);
    virtual void OnFallbackAdsShowClick(std::string adUnitId);
    virtual void OnFallbackAdsShowComplete(std::string adUnitId,
                                           ::ws::FallbackAds::ShowCompletionState showCompletionState);

    // The options every ad request of this provider carries (the player's privacy choices).
    static MobileAds::AdRequest Request();

    // --- binding operations
    void BindIntersititialHighEcpmEvents() { BindInterstitial(0); }
    void BindIntersititialMediumEcpmEvents() { BindInterstitial(1); }
    void BindIntersititialLowEcpmEvents() { BindInterstitial(2); }
    void BindRewardedEvents_H_Ecpm() { BindRewarded(0); }
    void BindRewardedEvents_M_Ecpm() { BindRewarded(1); }
    void BindRewardedEvents_L_Ecpm() { BindRewarded(2); }

    // The SDK's earned-reward callback of the rewarded interstitial; the reward is paid on
    // dismissal instead.
    static void userEarnedRewardCallback(MobileAds::Reward reward);

    // Formats the recovery rule looks after.
    enum Format {
        kInterstitial,
        kRewardedVideo,
        kRewardedInterstitial,
        kFirstBanner,
        kSecondBanner,
        kMediumBanner
    };

private:
    class FallbackRelay;
    class RewardedFallbackFailures;
    struct Recovery {
        bool waiting = false;  // refused at the gate or before start-up: load when possible
        int failures = 0;      // consecutive failed waterfalls
        double at = -1;        // real time of the next retry after a failure
    };

    AdHook::Entry Entry(void (Handler::*op)());
    static bool NetworkReachable();
    Ref<AdmobAdsManager> self() { return Ref<AdmobAdsManager>(this); }
    void StartBlock();
    void AdmobStarted(MobileAds::AdapterStatusMap map);

    // interstitial
    std::shared_ptr<MobileAds::InterstitialAd>& InterstitialTier(int t);
    const std::string& InterstitialUnit(int t) const;
    void BindInterstitial(int t);
    void InterstitialLoaded(int t);
    void InterstitialFailed(int t, MobileAds::AdError e);
    void InterstitialOpening(int t);
    void InterstitialClosed(int t, std::weak_ptr<MobileAds::InterstitialAd> which);
    static void SetInterstitialFlags(bool h, bool m, bool l, bool f);

    // rewarded video
    std::shared_ptr<MobileAds::RewardedAd>& RewardedTier(int t);
    void BindRewarded(int t);
    void RewardedLoaded(int t);
    void RewardedFailed(int t, MobileAds::AdError e);
    void RewardedFailedToShow(int t);
    void RewardedOpening(int t);
    void RewardedEarned(int t);
    void RewardedClosed(int t);
    static void SetRewardedFlags(bool h, bool m, bool l, bool f);

    // rewarded interstitial
    bool& RewardedInterstitialLoadedFlag(int t);
    std::shared_ptr<MobileAds::RewardedInterstitialAd>& RewardedInterstitialTier(int t);
    void RewardedInterstitialLoadDone(int t, std::shared_ptr<MobileAds::RewardedInterstitialAd> ad,
                                      std::optional<MobileAds::AdError> error);
    void RewardedInterstitialFailure(int t, MobileAds::AdError e);
    void RewardedInterstitialFailedToPresent(int t);
    void RewardedInterstitialPresented(int t);
    void RewardedInterstitialDismissed(int t);
    void RewardedInterstitialPaid(int t);
    static void SetRewardedInterstitialFlags(bool h, bool m, bool l);

    // The load guard every waterfall shares: false (and the refusal remembered for the recovery
    // rule) when the format cannot load now; `needsStart`: the primary network must have started.
    bool MayLoad(Format f, bool ready, AdsLoadingStatus status, bool needsStart = true);

    // banners, by slot (0 first small, 1 second small, 2 medium)
    void LoadBanner(int slot);
    void ShowBannerSlot(int slot, int pos);
    void HideBannerSlot(int slot);
    void BindBanner(int slot, int tier);
    void BannerLoaded(int slot, int tier);
    void BannerFailed(int slot, int tier, MobileAds::AdError e);
    void BannerOpening(int slot, int tier);
    void BannerClosed(int slot, int tier);
    std::shared_ptr<MobileAds::BannerView>& BannerTier(int slot, int tier);
    // Stores a new view, destroying the one it replaces.
    void PutBanner(std::shared_ptr<MobileAds::BannerView>& slot, std::shared_ptr<MobileAds::BannerView> view);

    // recovery
    void Refused(Format f);
    void Failed(Format f);
    void Filled(Format f);
    void Retry(Format f);

    // The fallback network's listener roles, all served by one relay to the main loop.
    std::shared_ptr<::ws::FallbackAds::InitializationListener> initListener_;
    std::shared_ptr<::ws::FallbackAds::LoadListener> loadListener_;
    std::shared_ptr<::ws::FallbackAds::ShowListener> showListener_;
    std::shared_ptr<::ws::FallbackAds::LoadListener> rewardedFallbackFailures_;
    // Interstitials replaced by a new load while on screen: destroyed at their own close.
    std::vector<std::shared_ptr<MobileAds::InterstitialAd>> closingInterstitials_;
    // Rewarded objects whose handlers are bound (once per object).
    const MobileAds::RewardedAd* rewardedBound_[3] = {nullptr, nullptr, nullptr};
    int riShownTier_ = -1;              // the rewarded interstitial tier on screen, until its dismissal
    static ShownRewards shownRewards_;  // process-wide, like the tier flags
    // Pays `reward` once, leaving it empty.
    static void Pay(RewardUserDelegate& reward);
    Recovery recovery_[6];
    bool wasReachable_ = true;
    bool startWaiting_ = false;  // the start block waits for the player's consent
    // Where a screen asked for each banner slot before the start block ran (-1: not asked, or
    // hidden since): shown there once the block has loaded them.
    int bannerAskedBeforeStart_[3] = {-1, -1, -1};
    double lastInterstitialAt_ = -1;  // real time of the last interstitial shown
    int interstitialsShown_ = 0;      // this session
    // Pacing: why the interstitial about to be shown is held back ("" when it is not).
    std::string HeldBack() const;
    void InterstitialShown();
};

}  // namespace ws
