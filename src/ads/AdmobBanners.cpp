// The three banner slots (first and second small banner, medium rectangle), each over a Medium
// and a Low tier of the primary network. Slots: 0 first small, 1 second small, 2 medium; tiers:
// 0 medium, 1 low.
#include <exception>

#include "ads/AdmobAdsManager.h"
#include "ads/AdmobSupport.h"

namespace ws {

using admob::Log;
using admob::Send;
using A = AdmobAdsManager;

namespace {

struct SlotState {
    bool& medium;
    bool& low;
    bool& loaded;
    AdsLoadingStatus& state;
    AdHook& lowHook;
};

SlotState Slot(int slot) {
    switch (slot) {
        case 0:
            return {A::FirstBanner_Medium_Ecpm, A::FirstBanner_Low_Ecpm, A::isSmallBannerLoadedFirst,
                    Handler::smallBannerStatus, A::First_Small_Banner_Low_Ecpm};
        case 1:
            return {A::SecondBanner_Medium_Ecpm, A::SecondBanner_Low_Ecpm, A::isSmallBannerLoadedSecond,
                    Handler::small2ndBannerStatus, A::Second_Small_banner_Low_Ecpm};
        default:
            return {A::MediumBanner_Medium_Ecpm, A::MediumBanner_Low_Ecpm, A::isMediumBannerLoaded,
                    Handler::mediumBannerStatus, A::MediumbannerLowEcpm};
    }
}

A::Format SlotFormat(int slot) {
    return slot == 0 ? A::kFirstBanner : slot == 1 ? A::kSecondBanner : A::kMediumBanner;
}

}  // namespace

std::shared_ptr<MobileAds::BannerView>& AdmobAdsManager::BannerTier(int slot, int tier) {
    if (slot == 0) return tier == 0 ? SmallBanner_First_Medium_Ecpm : SmallBanner_First_ECPM;
    if (slot == 1) return tier == 0 ? SmallBanner_2nd_Medium_Ecpm : SmallBanner_2nd_ECPM;
    return tier == 0 ? MediumBannerMediumEcpm : MediumBannerLowEcpm;
}

void AdmobAdsManager::PutBanner(std::shared_ptr<MobileAds::BannerView>& slot,
                                std::shared_ptr<MobileAds::BannerView> view) {
    if (slot) slot->Destroy();
    slot = std::move(view);
}

bool AdmobAdsManager::IsSmallFirstBannerReady() { return isSmallBannerLoadedFirst; }
bool AdmobAdsManager::IsSecondBannerReady() { return isSmallBannerLoadedSecond; }
bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

void AdmobAdsManager::LoadFirstSmallBanner() {
    SlotState s = Slot(0);
    if (IsSmallFirstBannerReady() || s.state == AdsLoadingStatus::Loading) return;
    if (!NetworkReachable()) {
        Refused(kFirstBanner);
        return;
    }
    std::shared_ptr<MobileAds::BannerView>* view;
    if (s.medium) {
        view = &SmallBanner_First_Medium_Ecpm;
        PutBanner(*view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.SmallBanner_First_Medium_Ecpm,
                                                                 MobileAds::AdSize::Banner, 2));
        First_Small_Banner_Medium_Ecpm.Unsubscribe(Entry(&Handler::LoadFirstSmallBanner));
        First_Small_Banner_Low_Ecpm.Subscribe(Entry(&Handler::LoadFirstSmallBanner));
        Log("FirstSmallBanner_M_Ecpm");
        BindBanner(0, 0);
    } else if (s.low) {
        view = &SmallBanner_First_ECPM;
        PutBanner(*view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.Small_banners_First_Ecpm,
                                                                 MobileAds::AdSize::Banner, 2));
        Log("FirstSmallBanner_L_Ecpm");
        BindBanner(0, 1);
    } else {
        return;
    }
    (*view)->LoadAd(MobileAds::AdRequest{});
    (*view)->Hide();
}

void AdmobAdsManager::LoadSecondSmallBanner() {
    SlotState s = Slot(1);
    if (IsSecondBannerReady() || s.state == AdsLoadingStatus::Loading) return;
    if (!NetworkReachable()) {
        Refused(kSecondBanner);
        return;
    }
    std::shared_ptr<MobileAds::BannerView>* view;
    if (s.medium) {
        view = &SmallBanner_2nd_Medium_Ecpm;
        PutBanner(*view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.SmallBanner_Second_Medium_Ecpm,
                                                                 MobileAds::AdSize::Banner, 3));
        Second_Small_banner_Low_Ecpm.Subscribe(Entry(&Handler::LoadSecondSmallBanner));
        Log("SecondSmallBanner_M_Ecpm");
        BindBanner(1, 0);
    } else if (s.low) {
        view = &SmallBanner_2nd_ECPM;
        PutBanner(*view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.Small_banners_Second_Ecpm,
                                                                 MobileAds::AdSize::Banner, 3));
        Log("SecondSmallBanner_L_Ecpm");
        BindBanner(1, 1);
    } else {
        return;
    }
    (*view)->LoadAd(MobileAds::AdRequest{});
    (*view)->Hide();
}

void AdmobAdsManager::LoadMediumBanner() {
    SlotState s = Slot(2);
    if (IsMediumBannerReady() || s.state == AdsLoadingStatus::Loading) return;
    if (!NetworkReachable()) {
        Refused(kMediumBanner);
        return;
    }
    std::shared_ptr<MobileAds::BannerView>* view;
    if (s.medium) {
        Send(int(AdmobEvents::MediumBanner_Load_MediumEcpm));
        view = &MediumBannerMediumEcpm;
        PutBanner(*view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.MediumBanner_Medium_Ecpm,
                                                                 MobileAds::AdSize::MediumRectangle, 4));
        MediumbannerLowEcpm.Subscribe(Entry(&Handler::LoadMediumBanner));
        BindBanner(2, 0);
    } else if (s.low) {
        Send(int(AdmobEvents::MediumBanner_Load_LowEcpm));
        view = &MediumBannerLowEcpm;
        PutBanner(*view, std::make_shared<MobileAds::BannerView>(ADMOB_ID.MediumBanner_Ecpm,
                                                                 MobileAds::AdSize::MediumRectangle, 4));
        BindBanner(2, 1);
    } else {
        return;
    }
    (*view)->LoadAd(MobileAds::AdRequest{});
    (*view)->Hide();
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
    if (slot != 2) return;  // small banners report loads only
    view->AddOnAdOpening([me, slot, tier] {
        admob::Later(me, [slot, tier](AdmobAdsManager& p) { p.BannerOpening(slot, tier); });
    });
    view->AddOnAdClosed([me, slot, tier] {
        admob::Later(me, [slot, tier](AdmobAdsManager& p) { p.BannerClosed(slot, tier); });
    });
}

void AdmobAdsManager::BannerLoaded(int slot, int tier) {
    SlotState s = Slot(slot);
    if (!(tier == 0 ? s.medium : s.low)) return;
    s.state = AdsLoadingStatus::Loaded;
    if (slot == 0) {
        if (tier == 0) {
            s.lowHook.Unsubscribe(Entry(&Handler::LoadFirstSmallBanner));
            Log("GR >> FirstSmallBanner_M_Loaded_Ecpm");
        }
        s.loaded = true;
        s.medium = tier == 0;
        s.low = tier == 1;
        if (tier == 1) Log("GR >> FirstSmallBanner_l_Loaded_Ecpm");
    } else if (slot == 1) {
        if (tier == 0) Log("GR >> 2ndSmallBanner_M_Loaded_Ecpm");
        s.lowHook.Unsubscribe(Entry(&Handler::LoadSecondSmallBanner));
        s.loaded = true;
        s.medium = tier == 0;
        s.low = tier == 1;
        if (tier == 1) Log("GR >> 2ndSmallBanner_l_Loaded_Ecpm");
    } else {
        Send(tier == 0 ? 45 : 46);
        if (tier == 0) s.lowHook.Unsubscribe(Entry(&Handler::LoadMediumBanner));
        s.loaded = true;
    }
    Filled(SlotFormat(slot));
}

void AdmobAdsManager::BannerFailed(int slot, int tier, MobileAds::AdError e) {
    SlotState s = Slot(slot);
    // The first small banner's low tier handles every failure, whatever the flags say.
    const bool always = slot == 0 && tier == 1;
    if (!always && !(tier == 0 ? s.medium : s.low)) return;
    if (slot == 2) {
        s.state = AdsLoadingStatus::NotLoaded;
        Log(std::string("GR >> Admob:mediumBanner:NoInventory_") + (tier == 0 ? "M" : "L") +
            "_Ecpm :: " + e.ToString());
        Send(tier == 0 ? 51 : 52);
    } else {
        s.state = AdsLoadingStatus::NoInventory;
    }
    if (slot == 0)
        Log(tier == 0 ? "GR >> FirstSmallBanner_M_Fail_Ecpm" : "GR >> FirstSmallBanner_l_Fail_Ecpm");
    if (slot == 1 && tier == 1) Log("GR >> 2ndSmallBanner_l_Fail_Ecpm");
    if (tier == 0) {
        if (slot == 2) {
            s.medium = false;
            s.low = true;
            s.loaded = false;
        } else {
            s.loaded = false;
            s.medium = false;
            s.low = true;
        }
        if (slot == 1) Log("GR >> 2ndSmallBanner_M_Failed_Ecpm");
        s.lowHook.Fire();
    } else {
        s.loaded = false;
        Failed(SlotFormat(slot));
    }
}

void AdmobAdsManager::BannerOpening(int slot, int tier) {
    SlotState s = Slot(slot);
    if (!(tier == 0 ? s.medium : s.low)) return;
    Send(tier == 0 ? 48 : 49);
    if (tier == 0) s.lowHook.Unsubscribe(Entry(&Handler::LoadMediumBanner));
}

void AdmobAdsManager::BannerClosed(int slot, int tier) {
    SlotState s = Slot(slot);
    if (tier == 0) {
        s.lowHook.Unsubscribe(Entry(&Handler::LoadMediumBanner));
    } else if (s.low) {
        Log("GR >> Admob:mediumBanner:Closed");
    }
}

namespace {
// Hide, show, then move: the position given to the show wins over the view's own.
void Present(MobileAds::BannerView& v, int pos) {
    v.Hide();
    v.Show();
    v.SetPosition(pos);
}
}  // namespace

void AdmobAdsManager::ShowSmallFirstBanner(int pos) {
    if (!isAdmobInitialized || !ServerAds) return;
    try {
        if (FirstBanner_Medium_Ecpm && SmallBanner_First_Medium_Ecpm) {
            Log("GR >> FirstBanner_Medium_Ecpm_Show");
            Present(*SmallBanner_First_Medium_Ecpm, pos);
        } else if (FirstBanner_Low_Ecpm && SmallBanner_First_ECPM) {
            SmallBanner_First_ECPM->Hide();
            Log("GR >> SmallBanner_First_ECPM_Show");
            SmallBanner_First_ECPM->Show();
            SmallBanner_First_ECPM->SetPosition(pos);
        }
        if (!FirstBanner_Medium_Ecpm && !FirstBanner_Low_Ecpm) LoadFirstSmallBanner();
    } catch (const std::exception& e) {
        Log(std::string("Small Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::ShowSecondBanner(int pos) {
    if (!isAdmobInitialized) return;
    try {
        if (SecondBanner_Medium_Ecpm && SmallBanner_2nd_Medium_Ecpm) {
            Present(*SmallBanner_2nd_Medium_Ecpm, pos);
            Log("GR >> SecondBanner_Medium__Ecpm_Show");
        } else if (SecondBanner_Low_Ecpm && SmallBanner_2nd_ECPM) {
            Present(*SmallBanner_2nd_ECPM, pos);
            Log("GR >> SecondBanner_Low_Ecpm_Show");
        }
        if (!SecondBanner_Medium_Ecpm && !SecondBanner_Low_Ecpm) LoadSecondSmallBanner();
    } catch (const std::exception& e) {
        Log(std::string("Small Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::ShowMediumBanner(int pos) {
    if (!isAdmobInitialized) return;
    try {
        if (MediumBanner_Medium_Ecpm) {
            Send(int(AdmobEvents::MediumBanner_Show_MediumEcpm));
            if (MediumBannerMediumEcpm) Present(*MediumBannerMediumEcpm, pos);
        } else if (MediumBanner_Low_Ecpm) {
            Send(int(AdmobEvents::MediumBanner_Show_LowEcpm));
            if (MediumBannerLowEcpm) Present(*MediumBannerLowEcpm, pos);
        }
    } catch (const std::exception& e) {
        Log(std::string("Medium Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::HideFirstSmallBannerEvent() {
    if (SmallBanner_First_Medium_Ecpm) {
        SmallBanner_First_Medium_Ecpm->Hide();
        Log("GR >> Admob:smallBanner:Hide_M_Ecpm");
        return;
    }
    if (SmallBanner_First_ECPM) {
        Log("GR >> Admob:smallBanner:Hide_L_Ecpm");
        SmallBanner_First_ECPM->Hide();
    }
}

void AdmobAdsManager::HideSecondSmallBannerEvent() {
    if (SmallBanner_2nd_ECPM) SmallBanner_2nd_ECPM->Hide();
}

void AdmobAdsManager::HideMediumBannerEvent() {
    if (MediumBannerMediumEcpm) {
        Log("GR >> Admob:mediumBanner:Hide_M_Ecpm");
        MediumBannerMediumEcpm->Hide();
    }
    if (MediumBannerLowEcpm) {
        Log("GR >> Admob:mediumBanner:Hide_M_Ecpm");
        MediumBannerLowEcpm->Hide();
    }
}

}  // namespace ws
