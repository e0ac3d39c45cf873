// The three banner slots (first and second small banner, medium rectangle), each over a Medium
// and a Low tier of the primary network. Slots: 0 first small, 1 second small, 2 medium; tiers:
// 0 medium, 1 low.
//
// One load, show and hide for every slot, driven by the slot's row of kSlots: the slots differ
// only in their units, sizes and positions, and in which log lines and analytics events each
// step writes (and where in the step), which the scenarios pin.
#include <exception>

#include "ads/AdmobAdsManager.h"
#include "ads/AdmobSupport.h"

namespace ws {

using admob::Log;
using admob::Send;
using A = AdmobAdsManager;
using View = std::shared_ptr<MobileAds::BannerView>;

namespace {

constexpr int kNone = -1;  // no analytics event at this step

// Where a show writes its log line, relative to the view's hide, show and move.
enum class ShowLog { BeforeHide, AfterHide, AfterMove };

struct BannerSlot {
    A::Format format;
    const char* name;
    bool* tierFlag[2];  // the waterfall's current tier
    bool* loaded;
    AdsLoadingStatus* state;
    AdHook* lowHook;          // fired to load the Low tier when the Medium tier has no inventory
    AdHook* mediumHook;       // left by a Medium load (the first slot only), else null
    void (Handler::*load)();  // what the hooks hold
    std::string ADMobID::*unit[2];
    View A::*view[2];
    MobileAds::AdSize size;
    int position;  // where a new view is placed

    // load
    int loadEvent[2];
    const char* loadLog[2];
    // loaded
    int loadedEvent[2];
    const char* loadedLog[2];
    bool loadedLeavesLowHook[2];
    bool loadedSetsTier;
    // failed
    bool lowHandlesEveryFailure;  // the Low tier's failure is handled whatever the flags say
    AdsLoadingStatus failedState;
    const char* noInventoryLog;  // + "M_Ecpm :: ERROR" / "L_Ecpm :: ERROR"
    int failedEvent[2];
    const char* failedLog[2];
    // opening and closing reports (only the medium rectangle listens to them)
    bool reportsShows;
    // show
    bool showNeedsServerAds;
    bool showTriesLowWithoutView;  // a Medium flag without a view falls through to Low
    bool showLoadsWithoutTier;
    int showEvent[2];
    const char* showLog[2];
    ShowLog showLogAt[2];
    const char* showError;
    // hide
    bool hides[2];
    bool hideStopsAtFirst;
    const char* hideLog[2];
    bool hideLogFirst[2];
};

const BannerSlot kSlots[3] = {
    {A::kFirstBanner,
     "FirstSmallBanner",
     {&A::FirstBanner_Medium_Ecpm, &A::FirstBanner_Low_Ecpm},
     &A::isSmallBannerLoadedFirst,
     &Handler::smallBannerStatus,
     &A::First_Small_Banner_Low_Ecpm,
     &A::First_Small_Banner_Medium_Ecpm,
     &Handler::LoadFirstSmallBanner,
     {&ADMobID::SmallBanner_First_Medium_Ecpm, &ADMobID::Small_banners_First_Ecpm},
     {&A::SmallBanner_First_Medium_Ecpm, &A::SmallBanner_First_ECPM},
     MobileAds::AdSize::Banner,
     2,
     {kNone, kNone},
     {"FirstSmallBanner_M_Ecpm", "FirstSmallBanner_L_Ecpm"},
     {kNone, kNone},
     {"GR >> FirstSmallBanner_M_Loaded_Ecpm", "GR >> FirstSmallBanner_l_Loaded_Ecpm"},
     {true, false},
     true,
     true,
     AdsLoadingStatus::NoInventory,
     nullptr,
     {kNone, kNone},
     {"GR >> FirstSmallBanner_M_Fail_Ecpm", "GR >> FirstSmallBanner_l_Fail_Ecpm"},
     false,
     true,
     true,
     true,
     {kNone, kNone},
     {"GR >> FirstBanner_Medium_Ecpm_Show", "GR >> SmallBanner_First_ECPM_Show"},
     {ShowLog::BeforeHide, ShowLog::AfterHide},
     "Small Banner Error: ",
     {true, true},
     true,
     {"GR >> Admob:smallBanner:Hide_M_Ecpm", "GR >> Admob:smallBanner:Hide_L_Ecpm"},
     {false, true}},
    {A::kSecondBanner,
     "SecondSmallBanner",
     {&A::SecondBanner_Medium_Ecpm, &A::SecondBanner_Low_Ecpm},
     &A::isSmallBannerLoadedSecond,
     &Handler::small2ndBannerStatus,
     &A::Second_Small_banner_Low_Ecpm,
     nullptr,
     &Handler::LoadSecondSmallBanner,
     {&ADMobID::SmallBanner_Second_Medium_Ecpm, &ADMobID::Small_banners_Second_Ecpm},
     {&A::SmallBanner_2nd_Medium_Ecpm, &A::SmallBanner_2nd_ECPM},
     MobileAds::AdSize::Banner,
     3,
     {kNone, kNone},
     {"SecondSmallBanner_M_Ecpm", "SecondSmallBanner_L_Ecpm"},
     {kNone, kNone},
     {"GR >> 2ndSmallBanner_M_Loaded_Ecpm", "GR >> 2ndSmallBanner_l_Loaded_Ecpm"},
     {true, true},
     true,
     false,
     AdsLoadingStatus::NoInventory,
     nullptr,
     {kNone, kNone},
     {"GR >> 2ndSmallBanner_M_Failed_Ecpm", "GR >> 2ndSmallBanner_l_Fail_Ecpm"},
     false,
     false,
     true,
     true,
     {kNone, kNone},
     {"GR >> SecondBanner_Medium__Ecpm_Show", "GR >> SecondBanner_Low_Ecpm_Show"},
     {ShowLog::AfterMove, ShowLog::AfterMove},
     "Small Banner Error: ",
     {false, true},
     false,
     {nullptr, nullptr},
     {false, false}},
    {A::kMediumBanner,
     "MediumBanner",
     {&A::MediumBanner_Medium_Ecpm, &A::MediumBanner_Low_Ecpm},
     &A::isMediumBannerLoaded,
     &Handler::mediumBannerStatus,
     &A::MediumbannerLowEcpm,
     nullptr,
     &Handler::LoadMediumBanner,
     {&ADMobID::MediumBanner_Medium_Ecpm, &ADMobID::MediumBanner_Ecpm},
     {&A::MediumBannerMediumEcpm, &A::MediumBannerLowEcpm},
     MobileAds::AdSize::MediumRectangle,
     4,
     {int(AdmobEvents::MediumBanner_Load_MediumEcpm), int(AdmobEvents::MediumBanner_Load_LowEcpm)},
     {nullptr, nullptr},
     {int(AdmobEvents::MediumBanner_Loaded_MediumEcpm), int(AdmobEvents::MediumBanner_Loaded_LowEcpm)},
     {nullptr, nullptr},
     {true, false},
     false,
     false,
     AdsLoadingStatus::NotLoaded,
     "GR >> Admob:mediumBanner:NoInventory_",
     {int(AdmobEvents::MediumBanner_NoInventory_MediumEcpm),
      int(AdmobEvents::MediumBanner_NoInventory_LowEcpm)},
     {nullptr, nullptr},
     true,
     false,
     false,
     false,
     {int(AdmobEvents::MediumBanner_Show_MediumEcpm), int(AdmobEvents::MediumBanner_Show_LowEcpm)},
     {nullptr, nullptr},
     {ShowLog::AfterMove, ShowLog::AfterMove},
     "Medium Banner Error: ",
     {true, true},
     false,
     {"GR >> Admob:mediumBanner:Hide_M_Ecpm", "GR >> Admob:mediumBanner:Hide_M_Ecpm"},
     {true, true}},
};

void SendIf(int event) {
    if (event != kNone) Send(event);
}
void LogIf(const char* line) {
    if (line) Log(line);
}

}  // namespace

std::shared_ptr<MobileAds::BannerView>& AdmobAdsManager::BannerTier(int slot, int tier) {
    return this->*kSlots[slot].view[tier];
}

void AdmobAdsManager::PutBanner(std::shared_ptr<MobileAds::BannerView>& slot,
                                std::shared_ptr<MobileAds::BannerView> view) {
    if (slot) slot->Destroy();
    slot = std::move(view);
}

bool AdmobAdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst; }
bool AdmobAdsManager::IsSecondBannerReady() { return isSmallBannerLoadedSecond; }
bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

void AdmobAdsManager::LoadFirstSmallBanner() { LoadBanner(0); }
void AdmobAdsManager::LoadSecondSmallBanner() { LoadBanner(1); }
void AdmobAdsManager::LoadMediumBanner() { LoadBanner(2); }
void AdmobAdsManager::ShowSmallFirstBanner(int pos) { ShowBannerSlot(0, pos); }
void AdmobAdsManager::ShowSecondBanner(int pos) { ShowBannerSlot(1, pos); }
void AdmobAdsManager::ShowMediumBanner(int pos) { ShowBannerSlot(2, pos); }
void AdmobAdsManager::HideFirstSmallBannerEvent() { HideBannerSlot(0); }
void AdmobAdsManager::HideSecondSmallBannerEvent() { HideBannerSlot(1); }
void AdmobAdsManager::HideMediumBannerEvent() { HideBannerSlot(2); }

void AdmobAdsManager::LoadBanner(int slot) {
    const BannerSlot& s = kSlots[slot];
    if (!MayLoad(s.format, *s.loaded, *s.state, false)) return;
    const int tier = *s.tierFlag[0] ? 0 : *s.tierFlag[1] ? 1 : -1;
    if (tier < 0) return;
    SendIf(s.loadEvent[tier]);
    View& view = BannerTier(slot, tier);
    PutBanner(view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.*s.unit[tier], s.size, s.position));
    if (tier == 0) {
        if (s.mediumHook) s.mediumHook->Unsubscribe(Entry(s.load));
        s.lowHook->Subscribe(Entry(s.load));
    }
    LogIf(s.loadLog[tier]);
    BindBanner(slot, tier);
    view->LoadAd(Request());
    view->Hide();
}

void AdmobAdsManager::BindBanner(int slot, int tier) {
    const std::shared_ptr<MobileAds::BannerView>& view = BannerTier(slot, tier);
    Ref<AdmobAdsManager> me = self();
    view->AddOnAdLoaded([me, slot, tier] {
        admob::Later(me, [slot, tier](AdmobAdsManager& p) { p.BannerLoaded(slot, tier); });
    });
    view->AddOnAdFailedToLoad([me, slot, tier](MobileAds::AdError e) {
        admob::Later(me, [slot, tier, e](AdmobAdsManager& p) { p.BannerFailed(slot, tier, e); });
    });
    if (!kSlots[slot].reportsShows) return;
    view->AddOnAdOpening([me, slot, tier] {
        admob::Later(me, [slot, tier](AdmobAdsManager& p) { p.BannerOpening(slot, tier); });
    });
    view->AddOnAdClosed([me, slot, tier] {
        admob::Later(me, [slot, tier](AdmobAdsManager& p) { p.BannerClosed(slot, tier); });
    });
}

void AdmobAdsManager::BannerLoaded(int slot, int tier) {
    const BannerSlot& s = kSlots[slot];
    if (!*s.tierFlag[tier]) return;
    *s.state = AdsLoadingStatus::Loaded;
    SendIf(s.loadedEvent[tier]);
    if (s.loadedLeavesLowHook[tier]) s.lowHook->Unsubscribe(Entry(s.load));
    *s.loaded = true;
    if (s.loadedSetsTier) {
        *s.tierFlag[0] = tier == 0;
        *s.tierFlag[1] = tier == 1;
    }
    LogIf(s.loadedLog[tier]);
    Filled(s.format);
}

void AdmobAdsManager::BannerFailed(int slot, int tier, MobileAds::AdError e) {
    const BannerSlot& s = kSlots[slot];
    const bool always = tier == 1 && s.lowHandlesEveryFailure;
    if (!always && !*s.tierFlag[tier]) return;
    // A loaded view's failure is a refresh that found nothing: the network keeps showing the ad
    // it has, so the slot stays loaded on its tier.
    if (*s.loaded && *s.state == AdsLoadingStatus::Loaded && *s.tierFlag[tier]) {
        Log(std::string("GR >> ") + s.name + " refresh found no ad; the shown one stays");
        return;
    }
    *s.state = s.failedState;
    if (s.noInventoryLog)
        Log(std::string(s.noInventoryLog) + (tier == 0 ? "M" : "L") + "_Ecpm :: " + e.ToString());
    SendIf(s.failedEvent[tier]);
    *s.loaded = false;
    if (tier == 0) {
        *s.tierFlag[0] = false;
        *s.tierFlag[1] = true;
    }
    LogIf(s.failedLog[tier]);
    if (tier == 0)
        s.lowHook->Fire();
    else
        Failed(s.format);
}

void AdmobAdsManager::BannerOpening(int slot, int tier) {
    const BannerSlot& s = kSlots[slot];
    if (!*s.tierFlag[tier]) return;
    Send(tier == 0 ? int(AdmobEvents::MediumBanner_Displayed_MediumEcpm)
                   : int(AdmobEvents::MediumBanner_Displayed_LowEcpm));
    if (tier == 0) s.lowHook->Unsubscribe(Entry(s.load));
}

void AdmobAdsManager::BannerClosed(int slot, int tier) {
    const BannerSlot& s = kSlots[slot];
    if (tier == 0) {
        s.lowHook->Unsubscribe(Entry(s.load));
    } else if (*s.tierFlag[1]) {
        Log("GR >> Admob:mediumBanner:Closed");
    }
}

void AdmobAdsManager::ShowBannerSlot(int slot, int pos) {
    const BannerSlot& s = kSlots[slot];
    if (!isAdmobInitialized) {
        // The first start's menu asks before the start-up (and the player's privacy answer) is
        // done: kept for the start block, else the banners would wait for the next visit.
        bannerAskedBeforeStart_[slot] = pos;
        return;
    }
    if (s.showNeedsServerAds && !ServerAds) return;
    try {
        for (int tier = 0; tier < 2; ++tier) {
            if (!*s.tierFlag[tier]) continue;
            MobileAds::BannerView* view = BannerTier(slot, tier).get();
            if (!view && s.showTriesLowWithoutView) continue;
            SendIf(s.showEvent[tier]);
            if (view) {
                // Hide, show, then move: the position given to the show wins over the view's own.
                if (s.showLogAt[tier] == ShowLog::BeforeHide) LogIf(s.showLog[tier]);
                view->Hide();
                if (s.showLogAt[tier] == ShowLog::AfterHide) LogIf(s.showLog[tier]);
                view->Show();
                view->SetPosition(pos);
                if (s.showLogAt[tier] == ShowLog::AfterMove) LogIf(s.showLog[tier]);
            }
            break;
        }
        if (s.showLoadsWithoutTier && !*s.tierFlag[0] && !*s.tierFlag[1]) LoadBanner(slot);
    } catch (const std::exception& e) {
        Log(std::string(s.showError) + e.what());
    }
}

void AdmobAdsManager::HideBannerSlot(int slot) {
    const BannerSlot& s = kSlots[slot];
    bannerAskedBeforeStart_[slot] = -1;
    for (int tier = 0; tier < 2; ++tier) {
        MobileAds::BannerView* view = BannerTier(slot, tier).get();
        if (!s.hides[tier] || !view) continue;
        if (s.hideLogFirst[tier]) LogIf(s.hideLog[tier]);
        view->Hide();
        if (!s.hideLogFirst[tier]) LogIf(s.hideLog[tier]);
        if (s.hideStopsAtFirst) return;
    }
}

}  // namespace ws
