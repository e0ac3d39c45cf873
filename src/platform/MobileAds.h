#pragma once
// The primary mobile ad network: start-up with the state of each mediation adapter, and four ad
// kinds (interstitial, rewarded, rewarded interstitial, banner view).
//
// Calls are main loop only. Every report (start-up done, loaded, failed to load, opening,
// closed, reward, paid, ...) arrives on one of the network's own threads, never inside the call
// that caused it: a handler must hand its work to the main loop (MobileAds::RunOnMainLoop) and
// touch nothing else. Handlers are attached on the main loop; each attach adds one more handler,
// and a report runs every handler of its event once, in the order attached.
//
// An ad object loads once and shows once; it reports loaded from its loaded report until it is
// shown. Destroy() takes it off the screen and ends its reports; an object that is never
// destroyed stays with the network until the run ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AdPrivacy.h"

namespace ws::MobileAds {

struct AdapterStatus {
    int state = 0;  // 0 not ready, 1 ready
    std::string description;
};
// Adapter class name -> status, in the network's order.
using AdapterStatusMap = std::vector<std::pair<std::string, AdapterStatus>>;

// Starts the network; `done` runs once, on a network thread, when start-up is over.
void Initialize(std::function<void(AdapterStatusMap)> done);
// Runs `work` on the main loop at the start of a later frame (thread-safe).
void RunOnMainLoop(std::function<void()> work);

// A request's options: the player's privacy choices (a default request asks for nothing).
struct AdRequest {
    AdPrivacy privacy;
};

struct AdError {
    int code = 0;  // 0 internal error, 1 invalid request, 2 network error, 3 no fill
    std::string message;
    std::string ToString() const;  // "Code: 3, Message: No fill."
};
struct Reward {
    std::string type;
    double amount = 0;
};
struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode;
};

namespace detail {
struct Ad;  // the network's side of an ad object
}

class AdObject {
public:
    const std::string& unitId() const;
    bool IsLoaded() const;
    // Off the screen, no further reports. Destroying twice does nothing.
    void Destroy();
    bool destroyed() const;
    // Shown and not yet closed or dismissed.
    bool onScreen() const;

protected:
    explicit AdObject(std::shared_ptr<detail::Ad> ad) : ad_(std::move(ad)) {}
    std::shared_ptr<detail::Ad> ad_;
};

class InterstitialAd : public AdObject {
public:
    explicit InterstitialAd(const std::string& unitId);
    void AddOnAdLoaded(std::function<void()> h);
    void AddOnAdFailedToLoad(std::function<void(AdError)> h);
    void AddOnAdOpening(std::function<void()> h);
    void AddOnAdClosed(std::function<void()> h);
    void LoadAd(const AdRequest& request);
    void Show();  // shows nothing unless loaded
};

class RewardedAd : public AdObject {
public:
    explicit RewardedAd(const std::string& unitId);
    void AddOnAdLoaded(std::function<void()> h);
    void AddOnAdFailedToLoad(std::function<void(AdError)> h);
    void AddOnAdOpening(std::function<void()> h);
    void AddOnAdFailedToShow(std::function<void(AdError)> h);
    void AddOnUserEarnedReward(std::function<void(Reward)> h);
    void AddOnAdClosed(std::function<void()> h);
    void LoadAd(const AdRequest& request);
    void Show();  // not loaded: a failed-to-show report
};

class RewardedInterstitialAd : public AdObject {
public:
    // The network makes the object and hands it over in `done` (ad, no error) once it has
    // loaded, or reports the failure (no ad, error). `done` runs on a network thread.
    using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;
    static void Load(const std::string& unitId, const AdRequest& request, LoadCallback done);

    void AddOnAdFailedToPresent(std::function<void(AdError)> h);
    void AddOnAdDidPresent(std::function<void()> h);
    void AddOnAdDidDismiss(std::function<void()> h);
    void AddOnPaidEvent(std::function<void(AdValue)> h);
    // Not loaded: a failed-to-present report. `earned` runs on a network thread.
    void Show(std::function<void(Reward)> earned);

    explicit RewardedInterstitialAd(std::shared_ptr<detail::Ad> ad) : AdObject(std::move(ad)) {}
};

enum class AdSize { Banner, MediumRectangle };  // 320x50, 300x250
// Screen positions: 0 top, 1 bottom, 2 top-left, 3 top-right, 4 bottom-left, 5 bottom-right,
// 6 centre.
class BannerView : public AdObject {
public:
    BannerView(const std::string& unitId, AdSize size, int position);
    void AddOnAdLoaded(std::function<void()> h);
    void AddOnAdFailedToLoad(std::function<void(AdError)> h);
    void AddOnAdOpening(std::function<void()> h);  // the viewer tapped it
    void AddOnAdClosed(std::function<void()> h);   // the viewer came back
    // A view is visible from creation until hidden; it shows its ad once one has loaded.
    // A view may report loaded or failed again later (refreshes).
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void SetPosition(int position);
};

}  // namespace ws::MobileAds
