#pragma once
// What the ad networks' source files share: an ad object's state, the reports it fires and the
// network thread each object reports on. Private to src/sdk/.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/AdNetworks.h"

namespace ws::MobileAds::detail {

enum Format { kInterstitial, kRewarded, kRewardedInterstitial, kBanner };
enum Event { kLoaded, kFailedToLoad, kOpening, kClosed, kFailedToShow, kReward, kPaid, kEventCount };

struct Args {
    AdError error;
    Reward reward;
    AdValue value;
};

struct Ad {
    int id = 0;
    int format = kInterstitial;
    std::string unit;
    AdSize size = AdSize::Banner;
    int position = 0;
    bool loaded = false;
    bool destroyed = false;
    bool onScreen = false;
    bool visible = true;  // banners
    bool hasAd = false;   // banners: an ad has loaded into the view
    int showToken = 0;
    double closeAt = 0;
    double loadedAt = 0;   // when its ad loaded (expiry)
    AdPrivacy privacy;     // of its last request (a banner's refreshes repeat it)
    int refreshToken = 0;  // banners: the refresh chain of the current show
    bool earned = false;
    std::function<void(Reward)> earnedCallback;
    std::vector<std::function<void(const Args&)>> handlers[kEventCount];
};

}  // namespace ws::MobileAds::detail

namespace ws::sdk {

namespace md = MobileAds::detail;

inline constexpr int kFallbackThread = 3;

// The network thread that runs an ad object's reports.
inline int ThreadFor(const md::Ad& ad) { return ad.id % 3; }

inline std::function<void()> Fire(const md::Ad& ad, md::Event e, md::Args args = {}) {
    if (ad.handlers[e].empty()) return nullptr;
    return [hs = ad.handlers[e], args = std::move(args)] {
        for (const auto& h : hs) h(args);
    };
}

struct AdNetworks::FallbackShowState {
    int id = 0;
    std::string placement;
    std::shared_ptr<FallbackAds::ShowListener> listener;
    int token = 0;
    double closeAt = 0;
    bool watched = false;  // a person saw it to its end: closing it now completes it
    bool done = false;
};

}  // namespace ws::sdk
