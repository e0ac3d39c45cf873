// The platform/ ad calls, served by the current runtime's networks.
#include "engine/Runtime.h"
#include "sdk/AdNetworksInternal.h"

namespace ws {

namespace {
// Each game call in this file goes through here, and Current() makes the networks on first use. A
// plain query must therefore test Exists() first if it is not meant to start them.
sdk::AdNetworks& Net() { return sdk::AdNetworks::Current(); }
}  // namespace

namespace MobileAds {

// Code 3 with message "No fill" reads "Code: 3, Message: No fill".
std::string AdError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

void Initialize(std::function<void(AdapterStatusMap)> done) { Net().Initialize(std::move(done)); }
// Ad handlers run on a network thread, so this is how they hand work back to the main loop. It
// goes straight to the runtime's queue and does not need the networks.
void RunOnMainLoop(std::function<void()> work) { engine::Runtime::Current().Post(std::move(work)); }

const std::string& AdObject::unitId() const { return ad_->unit; }
// Both flags count: a destroyed ad is never showable, even if its loaded flag is still set.
bool AdObject::IsLoaded() const { return ad_->loaded && !ad_->destroyed; }
// Only the network's side ends here. This object still holds the shared state, so unitId() and
// destroyed() stay readable afterwards.
void AdObject::Destroy() { Net().Destroy(*ad_); }
bool AdObject::destroyed() const { return ad_->destroyed; }
bool AdObject::onScreen() const { return ad_->onScreen; }

namespace {
// Wraps a handler of any of the four signatures into the one form that Fire calls, and appends it.
// Handlers add up and run in the order they were added. Fire copies the list when it builds a
// report, so a handler added after that misses the report.
template <class F>
void Add(detail::Ad& ad, detail::Event e, F h) {
    // An empty function must not enter the list: Fire calls each entry without a test, and calling
    // an empty std::function throws, here on a network thread.
    if (!h) return;
    ad.handlers[e].push_back([h = std::move(h)](const detail::Args& a) {
        // The handler's own signature picks the part of Args it receives, at compile time; AdValue
        // is what remains. Nothing checks that `e` suits the signature, so each caller below has
        // to pair them correctly.
        if constexpr (std::is_invocable_v<F>)
            h();
        else if constexpr (std::is_invocable_v<F, AdError>)
            h(a.error);
        else if constexpr (std::is_invocable_v<F, Reward>)
            h(a.reward);
        else
            h(a.value);
    });
}
}  // namespace

// Make hands back the shared state before any request, so handlers can be added and LoadAd called
// as soon as the object exists.
InterstitialAd::InterstitialAd(const std::string& unitId)
    : AdObject(Net().Make(detail::kInterstitial, unitId)) {}
void InterstitialAd::AddOnAdLoaded(std::function<void()> h) { Add(*ad_, detail::kLoaded, std::move(h)); }
void InterstitialAd::AddOnAdFailedToLoad(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToLoad, std::move(h));
}
void InterstitialAd::AddOnAdOpening(std::function<void()> h) { Add(*ad_, detail::kOpening, std::move(h)); }
void InterstitialAd::AddOnAdClosed(std::function<void()> h) { Add(*ad_, detail::kClosed, std::move(h)); }
// The callback is left empty because this format reports its result through the loaded and
// failed-to-load handlers. Add those before loading, or an early report can pass them by.
void InterstitialAd::LoadAd(const AdRequest& r) { Net().Load(ad_, {}, r.privacy); }
void InterstitialAd::Show() { Net().Show(ad_); }

RewardedAd::RewardedAd(const std::string& unitId) : AdObject(Net().Make(detail::kRewarded, unitId)) {}
void RewardedAd::AddOnAdLoaded(std::function<void()> h) { Add(*ad_, detail::kLoaded, std::move(h)); }
void RewardedAd::AddOnAdFailedToLoad(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToLoad, std::move(h));
}
void RewardedAd::AddOnAdOpening(std::function<void()> h) { Add(*ad_, detail::kOpening, std::move(h)); }
void RewardedAd::AddOnAdFailedToShow(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToShow, std::move(h));
}
// Here the reward is an event that can have several handlers; a rewarded interstitial instead
// takes one callback with each Show.
void RewardedAd::AddOnUserEarnedReward(std::function<void(Reward)> h) {
    Add(*ad_, detail::kReward, std::move(h));
}
void RewardedAd::AddOnAdClosed(std::function<void()> h) { Add(*ad_, detail::kClosed, std::move(h)); }
void RewardedAd::LoadAd(const AdRequest& r) { Net().Load(ad_, {}, r.privacy); }
void RewardedAd::Show() { Net().Show(ad_); }

// The ad's state is made at the request, but the caller gets an object only once the ad has
// loaded. `done` receives either that object and nullopt, or nullptr and the error. That is why
// this format has no handlers for loading: there is nothing to add them to before `done` runs.
void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCallback done) {
    auto ad = Net().Make(detail::kRewardedInterstitial, unitId);
    Net().Load(
        ad,
        [done = std::move(done)](std::shared_ptr<detail::Ad> a, const AdError* err) {
            // Without a callback nobody could receive the ad, so no object is made for it.
            if (!done) return;
            if (err)
                done(nullptr, *err);
            else
                done(std::make_shared<RewardedInterstitialAd>(std::move(a)), std::nullopt);
        },
        request.privacy);
}
// This format's own event names map onto the shared ones: present is kOpening, dismiss is kClosed.
void RewardedInterstitialAd::AddOnAdFailedToPresent(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToShow, std::move(h));
}
void RewardedInterstitialAd::AddOnAdDidPresent(std::function<void()> h) {
    Add(*ad_, detail::kOpening, std::move(h));
}
void RewardedInterstitialAd::AddOnAdDidDismiss(std::function<void()> h) {
    Add(*ad_, detail::kClosed, std::move(h));
}
// The paid report can come before or after the dismissal, as the paidFirst setting decides, so a
// handler must not count on either order.
void RewardedInterstitialAd::AddOnPaidEvent(std::function<void(AdValue)> h) {
    Add(*ad_, detail::kPaid, std::move(h));
}
void RewardedInterstitialAd::Show(std::function<void(Reward)> earned) { Net().Show(ad_, std::move(earned)); }

// Make knows only the format and unit, so size and position are written into the state afterwards.
// Nothing can be drawn with the defaults in between, as a banner counts as on screen only once an
// ad has loaded into it.
BannerView::BannerView(const std::string& unitId, AdSize size, int position)
    : AdObject(Net().Make(detail::kBanner, unitId)) {
    ad_->size = size;
    ad_->position = position;
}
void BannerView::AddOnAdLoaded(std::function<void()> h) { Add(*ad_, detail::kLoaded, std::move(h)); }
void BannerView::AddOnAdFailedToLoad(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToLoad, std::move(h));
}
// For a banner, opening and closed follow a click, not Show and Hide: ViewerClick schedules both.
void BannerView::AddOnAdOpening(std::function<void()> h) { Add(*ad_, detail::kOpening, std::move(h)); }
void BannerView::AddOnAdClosed(std::function<void()> h) { Add(*ad_, detail::kClosed, std::move(h)); }
void BannerView::LoadAd(const AdRequest& r) { Net().Load(ad_, {}, r.privacy); }
// The second argument is the operation: 0 shows, 1 hides, 2 moves. The position matters for 2
// alone, so the others pass 0.
void BannerView::Show() { Net().Banner(*ad_, 0, 0); }
void BannerView::Hide() { Net().Banner(*ad_, 1, 0); }
void BannerView::SetPosition(int position) { Net().Banner(*ad_, 2, position); }

}  // namespace MobileAds

namespace FallbackAds {

// These texts are also the spellings the fallback-init setting accepts, through ParseEnum, so
// changing one changes which settings files are valid.
const char* Name(InitializationError e) {
    switch (e) {
        case InitializationError::INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case InitializationError::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
        case InitializationError::AD_BLOCKER_DETECTED:
            return "AD_BLOCKER_DETECTED";
    }
    // Reached only by a value outside the enum. With no default label in the switch, a compiler
    // can still warn when a new enumerator has no case.
    return "INTERNAL_ERROR";
}
const char* Name(LoadError e) {
    switch (e) {
        case LoadError::NO_FILL:
            return "NO_FILL";
        case LoadError::TIMEOUT:
            return "TIMEOUT";
        case LoadError::INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case LoadError::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
        case LoadError::INITIALIZE_FAILED:
            return "INITIALIZE_FAILED";
    }
    return "INTERNAL_ERROR";
}
const char* Name(ShowError e) {
    switch (e) {
        case ShowError::NOT_READY:
            return "NOT_READY";
        case ShowError::NO_CONNECTION:
            return "NO_CONNECTION";
        case ShowError::INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case ShowError::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
        case ShowError::NOT_INITIALIZED:
            return "NOT_INITIALIZED";
    }
    return "INTERNAL_ERROR";
}

void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<InitializationListener> listener) {
    Net().FallbackInitialize(gameId, testMode, std::move(listener));
}
void Load(const std::string& placementId, std::shared_ptr<LoadListener> listener, const AdPrivacy& privacy) {
    Net().FallbackLoad(placementId, std::move(listener), privacy);
}
void Show(const std::string& placementId, std::shared_ptr<ShowListener> listener) {
    Net().FallbackShow(placementId, std::move(listener));
}

}  // namespace FallbackAds

namespace AdsOnScreen {
// Asking what is on screen must not create the networks, so a run without them gets an empty list.
std::vector<Item> List() { return sdk::AdNetworks::Exists() ? Net().OnScreen() : std::vector<Item>{}; }
// Leaves banners out and takes the first item. OnScreen lists the primary network's ads ahead of
// the fallback's, so a primary ad wins if both are up.
std::optional<Item> FullScreen() {
    if (!sdk::AdNetworks::Exists()) return std::nullopt;
    std::vector<Item> shown = Net().OnScreen(false);
    if (shown.empty()) return std::nullopt;
    return std::move(shown.front());
}
// An id that belongs to no full-screen ad on screen changes nothing.
void Close(int id) { Net().ViewerClose(id); }
void Click(int id) { Net().ViewerClick(id); }
}  // namespace AdsOnScreen

}  // namespace ws
