/*
 * Starts both ad networks for the provider and decides when a format that could not load is tried
 * again. Awake picks the id record and builds the listeners, Start initialises the two networks,
 * and a ready adapter report leads to StartBlock, which creates the rewarded objects and begins
 * the first loads once the privacy answer allows it. From then on MayLoad gates the loads, Refused
 * and Failed note in recovery_ what went wrong, and Update reads those notes every frame and calls
 * Retry. Network callbacks only post closures to the main loop, so this state is changed there.
 */
#include "ads/AdmobAdsManager.h"

#include <algorithm>
#include <utility>

#include "ads/AdmobSupport.h"
#include "game/AdsPrivacy.h"
#include "platform/Device.h"
#include "platform/MainLoop.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"

namespace ws {

namespace fb = ws::FallbackAds;
using admob::Log;
using admob::Send;

// Each waterfall starts with just its first tier's flag set: High for interstitials and both
// rewarded formats, Medium for the banners. ResetStatics and Retry write the same starting
// pattern, so a change to a format's first tier has to be made in all three places.
bool AdmobAdsManager::Interstitial_HighEcpm = true;
bool AdmobAdsManager::Interstitial_MediumEcpm = false;
bool AdmobAdsManager::Interstitial_LowEcpm = false;
bool AdmobAdsManager::FallbackAds = false;
bool AdmobAdsManager::FirstBanner_Medium_Ecpm = true;
bool AdmobAdsManager::FirstBanner_Low_Ecpm = false;
bool AdmobAdsManager::isSmallBannerLoadedFirst = false;
bool AdmobAdsManager::SecondBanner_Medium_Ecpm = true;
bool AdmobAdsManager::SecondBanner_Low_Ecpm = false;
bool AdmobAdsManager::isSmallBannerLoadedSecond = false;
bool AdmobAdsManager::MediumBanner_Medium_Ecpm = true;
bool AdmobAdsManager::MediumBanner_Low_Ecpm = false;
bool AdmobAdsManager::isMediumBannerLoaded = false;
bool AdmobAdsManager::RewardVideo_High_Ecpm = true;
bool AdmobAdsManager::RewardVideo_Medium_Ecpm = false;
bool AdmobAdsManager::RewardVideo_Low_Ecpm = false;
bool AdmobAdsManager::FallbackRewarded = false;
bool AdmobAdsManager::RewardInterstitial_High_ECPM = true;
bool AdmobAdsManager::RewardInterstitial_Medium_Ecpm = false;
bool AdmobAdsManager::RewardInterstitial_Low_Ecpm = false;
bool AdmobAdsManager::adsRetry = true;

AdHook AdmobAdsManager::Int_Medium_Ecpm;
AdHook AdmobAdsManager::Int_Low_Ecpm;
AdHook AdmobAdsManager::Int_Fallback;
AdHook AdmobAdsManager::First_Small_Banner_Medium_Ecpm;
AdHook AdmobAdsManager::First_Small_Banner_Low_Ecpm;
AdHook AdmobAdsManager::Second_Small_banner_Medium_Ecpm;
AdHook AdmobAdsManager::Second_Small_banner_Low_Ecpm;
AdHook AdmobAdsManager::MediumbannerMediumEcpm;
AdHook AdmobAdsManager::MediumbannerLowEcpm;
AdHook AdmobAdsManager::RewardVideoMediumECPM;
AdHook AdmobAdsManager::RewardVideoLowECPM;
AdHook AdmobAdsManager::RewardVideo_Fallback;
AdHook AdmobAdsManager::RewardInterstitialMediumECPM;
AdHook AdmobAdsManager::RewardInterstitialLowECPM;
Handler::RewardUserDelegate AdmobAdsManager::NotifyReward;
AdmobAdsManager::ShownRewards AdmobAdsManager::shownRewards_;

// The fallback network's listener: each report goes to the main loop, where the provider's own
// listener operation runs (if the provider still exists).
class AdmobAdsManager::FallbackRelay : public fb::InitializationListener,
                                       public fb::LoadListener,
                                       public fb::ShowListener {
public:
    explicit FallbackRelay(Ref<AdmobAdsManager> owner) : owner_(owner) {}

    // The listener operations below capture their arguments by value because the closure runs
    // after the network's call has returned.
    void OnInitializationComplete() override {
        Post([](AdmobAdsManager& p) { p.OnInitializationComplete(); });
    }
    void OnInitializationFailed(fb::InitializationError error, std::string message) override {
        Post([error, message](AdmobAdsManager& p) { p.OnInitializationFailed(error, message); });
    }
    void OnAdLoaded(std::string id) override {
        Post([id](AdmobAdsManager& p) { p.OnFallbackAdsAdLoaded(id); });
    }
    void OnAdFailedToLoad(std::string id, fb::LoadError error, std::string message) override {
        Post([id, error, message](AdmobAdsManager& p) { p.OnFallbackAdsFailedToLoad(id, error, message); });
    }
    void OnShowFailure(std::string id, fb::ShowError error, std::string message) override {
        Post([id, error, message](AdmobAdsManager& p) { p.OnFallbackAdsShowFailure(id, error, message); });
    }
    void OnShowStart(std::string id) override {
        Post([id](AdmobAdsManager& p) { p.OnFallbackAdsShowStart(id); });
    }
    void OnShowClick(std::string id) override {
        Post([id](AdmobAdsManager& p) { p.OnFallbackAdsShowClick(id); });
    }
    void OnShowComplete(std::string id, fb::ShowCompletionState state) override {
        Post([id, state](AdmobAdsManager& p) { p.OnFallbackAdsShowComplete(id, state); });
    }

private:
    template <class F>
    void Post(F work) {
        // The closure carries its own copy of the owner reference and not the relay's `this`, so
        // it does not depend on the relay still existing. The owner is looked up when the closure
        // runs, not when the report arrives; a provider destroyed in between simply drops the
        // report.
        MainLoop::Post([owner = owner_, work = std::move(work)]() mutable {
            if (AdmobAdsManager* p = owner.get()) work(*p);
        });
    }
    Ref<AdmobAdsManager> owner_;
};

// The rewarded video's own fallback load reports only its failure: a waterfall that ends in a
// failed fallback load is a failed waterfall, retried like the others. Its success is not
// handled (the show finds what the fallback network has).
class AdmobAdsManager::RewardedFallbackFailures : public fb::LoadListener {
public:
    explicit RewardedFallbackFailures(Ref<AdmobAdsManager> owner) : owner_(owner) {}
    void OnAdLoaded(std::string) override {}
    void OnAdFailedToLoad(std::string, fb::LoadError, std::string) override {
        // Failed changes recovery_, which Update reads on the main loop, so the failure is posted
        // there and not recorded on the calling thread.
        MainLoop::Post([owner = owner_] {
            if (AdmobAdsManager* p = owner.get()) p->Failed(kRewardedVideo);
        });
    }

private:
    Ref<AdmobAdsManager> owner_;
};

AdmobAdsManager::AdmobAdsManager() = default;

// Covers the process-wide state only. Members of a living provider, such as recovery_,
// isAdmobInitialized and the SDK objects, keep their values.
void AdmobAdsManager::ResetStatics() {
    SetInterstitialFlags(true, false, false, false);
    FirstBanner_Medium_Ecpm = SecondBanner_Medium_Ecpm = MediumBanner_Medium_Ecpm = true;
    FirstBanner_Low_Ecpm = SecondBanner_Low_Ecpm = MediumBanner_Low_Ecpm = false;
    isSmallBannerLoadedFirst = isSmallBannerLoadedSecond = isMediumBannerLoaded = false;
    SetRewardedFlags(true, false, false, false);
    SetRewardedInterstitialFlags(true, false, false);
    // A new hook must be added to this list, or entries subscribed before the reset would still
    // run when it fires.
    for (AdHook* h :
         {&Int_Medium_Ecpm, &Int_Low_Ecpm, &Int_Fallback, &First_Small_Banner_Medium_Ecpm,
          &First_Small_Banner_Low_Ecpm, &Second_Small_banner_Medium_Ecpm, &Second_Small_banner_Low_Ecpm,
          &MediumbannerMediumEcpm, &MediumbannerLowEcpm, &RewardVideoMediumECPM, &RewardVideoLowECPM,
          &RewardVideo_Fallback, &RewardInterstitialMediumECPM, &RewardInterstitialLowECPM})
        h->Clear();
    NotifyReward = {};
    shownRewards_ = {};
    rAdStatus = riAdStatus = iAdStatus = AdsLoadingStatus::NotLoaded;
    smallBannerStatus = small2ndBannerStatus = mediumBannerStatus = AdsLoadingStatus::NotLoaded;
    adsRetry = true;
}

// Two entries built here for the same provider and operation compare equal, so an entry can be
// unsubscribed by building it again; nobody has to keep the original.
AdHook::Entry AdmobAdsManager::Entry(void (Handler::*op)()) { return {Ref<Handler>(this), op}; }

// Any result other than carrier data or local network counts as offline.
bool AdmobAdsManager::NetworkReachable() {
    const Device::Reachability r = Device::InternetReachability();
    return r == Device::Reachability::ViaCarrierData || r == Device::Reachability::ViaLocalArea;
}

// Everything Start needs is prepared here: InitializeAds passes ADMOB_ID and initListener_ to the
// fallback network, and CreateAdsObjects later reads its unit ids from ADMOB_ID.
void AdmobAdsManager::Awake() {
    Device::SetSleepTimeout(Device::NeverSleep);
    KeepAcrossScenes();
    ADMOB_ID = EnableTestModeAds ? TestAdmob_ID : AndroidAdmob_ID;
    auto relay = std::make_shared<FallbackRelay>(self());
    initListener_ = relay;
    loadListener_ = relay;
    showListener_ = relay;
    rewardedFallbackFailures_ = std::make_shared<RewardedFallbackFailures>(self());
    // Seeds the comparison in Update. If the device is offline now and online by the first Update,
    // that frame already counts as the network coming back.
    wasReachable_ = NetworkReachable();
}

void AdmobAdsManager::Start() {
    InitAdmob();
    InitializeAds();
}

void AdmobAdsManager::InitAdmob() {
    Send(int(AdmobEvents::Initializing));
    // The callback holds a reference to the provider and hands the adapter map to AdmobStarted
    // through admob::Later, so no start-up work happens inside the SDK's call.
    MobileAds::Initialize([self = self()](MobileAds::AdapterStatusMap map) {
        admob::Later(self, [map = std::move(map)](AdmobAdsManager& p) { p.AdmobStarted(map); });
    });
}

// Several adapters can be ready in one map, and each of them reaches MediationAdapterConsent. That
// is harmless because StartBlock lets only the first successful call through. States other than 0
// and 1 are passed over silently.
void AdmobAdsManager::AdmobStarted(MobileAds::AdapterStatusMap map) {
    for (const auto& [name, status] : map) {
        if (status.state == 0) {
            Log("GR >> Adapter: " + status.description + " not ready.Name=" + name);
        } else if (status.state == 1) {
            // Sent per ready adapter: a map with three ready adapters sends it three times.
            Send(int(AdmobEvents::Initialized));
            MediationAdapterConsent(name);
        }
    }
}

// The match is a case-sensitive substring search, so a longer class name that contains either word
// also starts the ads. A name with neither word starts nothing.
void AdmobAdsManager::MediationAdapterConsent(std::string AdapterClassname) {
    if (AdapterClassname.find("ExampleClass") != std::string::npos) StartBlock();
    if (AdapterClassname.find("MobileAds") != std::string::npos) StartBlock();
}

// The privacy options are read anew for each request, so a changed choice applies from the next
// load on.
MobileAds::AdRequest AdmobAdsManager::Request() { return {AdsPrivacy::Request()}; }

void AdmobAdsManager::StartBlock() {
    // Once: a second block would replace the rewarded objects the first block's loads are using,
    // leaving the format stuck on an object that never loads.
    if (isAdmobInitialized) return;
    // No ad is requested before the player has answered where an answer is required.
    if (AdsPrivacy::NeedsAnswer()) {
        // Several ready adapters may arrive here while the answer is missing; the flag keeps the
        // message to one. It also tells Update to call StartBlock again once the answer is given.
        if (!startWaiting_) Log("GR >> Ads wait for the player's privacy answer");
        startWaiting_ = true;
        return;
    }
    startWaiting_ = false;
    // Must be set before the loads below, since MayLoad refuses a format that needs the primary
    // network while this is false.
    isAdmobInitialized = true;
    // Comes before LoadRewardedVideo, which works on the objects created here.
    CreateAdsObjects();
    LoadFirstSmallBanner();
    LoadSecondSmallBanner();
    LoadMediumBanner();
    LoadRewardedInterstitial();
    LoadRewardedVideo();
    // The exchange takes each request out as it is served, so it is shown only once. Position 0 is
    // a valid request, hence the test for >= 0: with {2, -1, 0}, slot 0 is shown at 2, slot 1 is
    // skipped and slot 2 is shown at 0.
    for (int slot = 0; slot < 3; ++slot)
        if (int pos = std::exchange(bannerAskedBeforeStart_[slot], -1); pos >= 0) ShowBannerSlot(slot, pos);
    // An interstitial asked for before start-up was refused; ask again now that it can load.
    if (adsRetry && recovery_[kInterstitial].waiting) Retry(kInterstitial);
}

void AdmobAdsManager::CreateAdsObjects() {
    rewardBasedVideoHighEcpm = std::make_shared<MobileAds::RewardedAd>(ADMOB_ID.RewardedVideo_High_Ecpm);
    rewardBasedVideoMediumEcpm = std::make_shared<MobileAds::RewardedAd>(ADMOB_ID.RewardedVideo_Medium_Ecpm);
    rewardBasedVideoLowEcpm = std::make_shared<MobileAds::RewardedAd>(ADMOB_ID.RewardedVideo_Low_Ecpm);
}

void AdmobAdsManager::InitializeAds() {
    fb::Initialize(ADMOB_ID.FallbackId, EnableTestModeAds, initListener_);
}

void AdmobAdsManager::OnInitializationComplete() {
    Admob_LogHelper::LogGAEvent("Fallback_Ads_initialization_complete");
}

// The failure is only logged; it leaves recovery_ alone, so no retry is scheduled from here.
void AdmobAdsManager::OnInitializationFailed(fb::InitializationError error, std::string message) {
    Log("GR >> Fallback Ads Initialization Failed - " + std::string(fb::Name(error)) + " - " + message);
}

// ---- recovery of stuck formats ------------------------------------------------------------------

namespace {
const char* FormatName(AdmobAdsManager::Format f) {
    switch (f) {
        case AdmobAdsManager::kInterstitial:
            return "Interstitial";
        case AdmobAdsManager::kRewardedVideo:
            return "RewardedVideo";
        case AdmobAdsManager::kRewardedInterstitial:
            return "RewardedInterstitial";
        case AdmobAdsManager::kFirstBanner:
            return "FirstSmallBanner";
        case AdmobAdsManager::kSecondBanner:
            return "SecondSmallBanner";
        case AdmobAdsManager::kMediumBanner:
            return "MediumBanner";
    }
    // Reached only by a value outside the enum. Retry appends the result to a std::string, so it
    // has to be a valid string and not null.
    return "";
}
}  // namespace

// Decides whether a load may begin. The start check comes first, so a request made before start-up
// is remembered whatever the format's status or the network.
bool AdmobAdsManager::MayLoad(Format f, bool ready, AdsLoadingStatus status, bool needsStart) {
    if (needsStart && !isAdmobInitialized) {
        Refused(f);
        return false;
    }
    // Nothing is stuck in this case, so no refusal is recorded. Recording one would make the next
    // network return call Retry, which sets the tier flags back to the first tier in the middle of
    // a running load.
    if (ready || status == AdsLoadingStatus::Loading) return false;
    if (!NetworkReachable()) {
        Refused(f);
        return false;
    }
    return true;
}

// Sets no time, so a refusal alone is not retried by the clock: it waits for the network to come
// back or, for an interstitial, for StartBlock.
void AdmobAdsManager::Refused(Format f) {
    if (adsRetry) recovery_[f].waiting = true;
}

void AdmobAdsManager::Failed(Format f) {
    if (!adsRetry) return;
    Recovery& r = recovery_[f];
    r.failures++;
    // The count is raised first, so the first failure waits 2 s, the second 4 s, the third 8 s.
    // From the sixth on the wait stays at 64 s, which also keeps the shift small however long the
    // failures go on.
    r.at = Time::unscaledTime() + double(1 << std::min(6, r.failures));
}

// Clears the refusal, the scheduled time and the failure count together, so the next failure
// starts again at a 2 s wait.
void AdmobAdsManager::Filled(Format f) { recovery_[f] = {}; }

void AdmobAdsManager::Retry(Format f) {
    Recovery& r = recovery_[f];
    // Both marks are cleared before the load, because the load may be refused or fail again at
    // once and set them anew; clearing afterwards would erase that. The failure count is kept so
    // that the waits go on growing until Filled resets it.
    r.waiting = false;
    r.at = -1;
    Log(std::string("GR >> Retry ") + FormatName(f));
    // From the format's first tier.
    switch (f) {
        case kInterstitial:
            SetInterstitialFlags(true, false, false, false);
            LoadInterstitialAd();
            break;
        case kRewardedVideo:
            SetRewardedFlags(true, false, false, false);
            // A failed fallback load reaches Failed without touching rAdStatus, so the status can
            // still be Loading here. MayLoad would then turn the retry away.
            if (rAdStatus == AdsLoadingStatus::Loading) rAdStatus = AdsLoadingStatus::NotLoaded;
            LoadRewardedVideo();
            break;
        case kRewardedInterstitial:
            SetRewardedInterstitialFlags(true, false, false);
            LoadRewardedInterstitial();
            break;
        // Banners have two tiers, so a retry begins at Medium. The loaded flags are left as they
        // are.
        case kFirstBanner:
            FirstBanner_Medium_Ecpm = true;
            FirstBanner_Low_Ecpm = false;
            LoadFirstSmallBanner();
            break;
        case kSecondBanner:
            SecondBanner_Medium_Ecpm = true;
            SecondBanner_Low_Ecpm = false;
            LoadSecondSmallBanner();
            break;
        case kMediumBanner:
            MediumBanner_Medium_Ecpm = true;
            MediumBanner_Low_Ecpm = false;
            LoadMediumBanner();
            break;
    }
}

void AdmobAdsManager::Update() {
    // Stands before the adsRetry test because waiting for the privacy answer is part of start-up
    // and must work with retries switched off.
    if (startWaiting_ && !AdsPrivacy::NeedsAnswer()) StartBlock();
    if (!adsRetry) return;
    const bool reachable = NetworkReachable();
    // True only in the frame where the network changes from unreachable to reachable.
    const bool cameBack = reachable && !wasReachable_;
    wasReachable_ = reachable;
    const double now = Time::unscaledTime();
    // The loop index is used as a Format, so the bound, the enum and the size of recovery_ must
    // change together.
    for (int f = 0; f < 6; ++f) {
        const Recovery& r = recovery_[f];
        // A returning network retries refused and scheduled formats at once, even ahead of time:
        // with a retry due at 100 and the network back at 40, it runs at 40. Otherwise a scheduled
        // retry runs when its time has passed and the network is reachable; one that falls due
        // offline stays pending. A time of -1 means none is scheduled.
        if ((cameBack && (r.waiting || r.at >= 0)) || (r.at >= 0 && now >= r.at && reachable))
            Retry(Format(f));
    }
}

// ---- registry -----------------------------------------------------------------------------------

WS_REGISTER(AdmobAdsManager, Handler) {
    using A = AdmobAdsManager;
    // The quoted names are separate from the C++ identifiers: renaming a member does not rename
    // its entry, and scene data that refers to the old string depends on it staying the same.
    c.Field("EnableTestModeAds", &A::EnableTestModeAds)
        .Field("ServerAds", &A::ServerAds)
        .Field("AndroidAdmob_ID", &A::AndroidAdmob_ID)
        .Field("IosAndroid_ID", &A::IosAndroid_ID)
        .Field("TestAdmob_ID", &A::TestAdmob_ID)
        .Field("ADMOB_ID", &A::ADMOB_ID)
        .Field("isAdmobInitialized", &A::isAdmobInitialized)
        .Field("rewardedInterstitialHighECPMLoaded", &A::rewardedInterstitialHighECPMLoaded)
        .Field("rewardedInterstitialMediumECPMLoaded", &A::rewardedInterstitialMediumECPMLoaded)
        .Field("rewardedInterstitialLowECPMLoaded", &A::rewardedInterstitialLowECPMLoaded)
        .Static("Interstitial_HighEcpm", &A::Interstitial_HighEcpm)
        .Static("Interstitial_MediumEcpm", &A::Interstitial_MediumEcpm)
        .Static("Interstitial_LowEcpm", &A::Interstitial_LowEcpm)
        .Static("FallbackAds", &A::FallbackAds)
        .Static("FirstBanner_Medium_Ecpm", &A::FirstBanner_Medium_Ecpm)
        .Static("FirstBanner_Low_Ecpm", &A::FirstBanner_Low_Ecpm)
        .Static("isSmallBannerLoadedFirst", &A::isSmallBannerLoadedFirst)
        .Static("SecondBanner_Medium_Ecpm", &A::SecondBanner_Medium_Ecpm)
        .Static("SecondBanner_Low_Ecpm", &A::SecondBanner_Low_Ecpm)
        .Static("isSmallBannerLoadedSecond", &A::isSmallBannerLoadedSecond)
        .Static("MediumBanner_Medium_Ecpm", &A::MediumBanner_Medium_Ecpm)
        .Static("MediumBanner_Low_Ecpm", &A::MediumBanner_Low_Ecpm)
        .Static("isMediumBannerLoaded", &A::isMediumBannerLoaded)
        .Static("RewardVideo_High_Ecpm", &A::RewardVideo_High_Ecpm)
        .Static("RewardVideo_Medium_Ecpm", &A::RewardVideo_Medium_Ecpm)
        .Static("RewardVideo_Low_Ecpm", &A::RewardVideo_Low_Ecpm)
        .Static("FallbackRewarded", &A::FallbackRewarded)
        .Static("RewardInterstitial_High_ECPM", &A::RewardInterstitial_High_ECPM)
        .Static("RewardInterstitial_Medium_Ecpm", &A::RewardInterstitial_Medium_Ecpm)
        .Static("RewardInterstitial_Low_Ecpm", &A::RewardInterstitial_Low_Ecpm)
        .Static("adsRetry", &A::adsRetry)
        .Op("InitAdmob", &A::InitAdmob)
        .Op("InitializeAds", &A::InitializeAds)
        .Op("MediationAdapterConsent", &A::MediationAdapterConsent)
        .Op("CreateAdsObjects", &A::CreateAdsObjects)
        .Op("ShowBanner", &A::ShowBanner)
        .Op("ShowBanner2", &A::ShowBanner2)
        .Op("ShowMBanner", &A::ShowMBanner)
        .Op("OnInitializationComplete", &A::OnInitializationComplete);
}

}  // namespace ws
