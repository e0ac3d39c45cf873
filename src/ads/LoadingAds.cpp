#include "ads/LoadingAds.h"

#include "platform/Registry.h"

namespace ws {

Handler::AfterLoading LoadingAds::Notify;
Handler::AfterLoading LoadingAds::Pending;
Handler::AfterLoading LoadingAds::Replaceable;

void LoadingAds::Queue(Handler::AfterLoading next, bool required) {
    if (required) {
        if (!Pending.contains(next)) Pending += next;
    } else {
        Replaceable = Pending.contains(next) ? Handler::AfterLoading{} : std::move(next);
    }
    Notify = Pending;
    Notify += Replaceable;
}

void LoadingAds::OnEnable() {
    // Shown again while a sequence is still under way (hidden from outside meanwhile): that
    // sequence calls back; a second one would run the continuation twice.
    if (sequenceRunning()) return;
    Invoke("ShowInt", 0.2f);
}

bool LoadingAds::sequenceRunning() const { return IsInvoking("ShowInt") || IsInvoking("ShowNextScreen"); }

void LoadingAds::Restart() {
    CancelInvoke("DisableLoading");
    OnEnable();
}

void LoadingAds::ShowInt() {
    // Without a provider there is no ad to show; the panel still calls back on time.
    if (Handler* h = handler.get()) h->ShowInterstitialAd();
    Invoke("ShowNextScreen", 0.1f);
}

void LoadingAds::ShowNextScreen() {
    if (IsTimeScaled)
        gameObject().SetActive(false);
    else
        Invoke("DisableLoading", 0.1f);
    // The continuation may ask for the next interstitial at once; it finds this panel ready.
    Pending = {};
    Replaceable = {};
    if (Notify) Notify.Invoke();
}

void LoadingAds::DisableLoading() { gameObject().SetActive(false); }

WS_REGISTER(LoadingAds, Component) {
    c.Field("handler", &LoadingAds::handler)
        .Field("MediumBanner", &LoadingAds::MediumBanner)
        .Field("SmallBanner", &LoadingAds::SmallBanner)
        .Field("IsTimeScaled", &LoadingAds::IsTimeScaled)
        .Op("ShowInt", &LoadingAds::ShowInt)
        .Op("ShowNextScreen", &LoadingAds::ShowNextScreen)
        .Op("DisableLoading", &LoadingAds::DisableLoading);
}

}  // namespace ws
