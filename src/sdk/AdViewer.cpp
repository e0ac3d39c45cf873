// What is on the screen, and the person at the window closing or clicking it.
#include <algorithm>

#include "sdk/AdNetworksInternal.h"

namespace ws::sdk {

using MobileAds::AdError;
using MobileAds::detail::Ad;
using MobileAds::detail::Args;

// Lists the primary network's full-screen ads, then the fallback's show, then the banners.
// FullScreen() takes the first item, so this order has to stay.
std::vector<AdsOnScreen::Item> AdNetworks::OnScreen(bool banners) const {
    std::vector<AdsOnScreen::Item> out;
    const double now = clock_();
    for (const auto& a : objects_) {
        if (!a->onScreen || a->format == md::kBanner) continue;
        AdsOnScreen::Item it;
        it.id = a->id;
        it.kind = a->format == md::kInterstitial ? AdsOnScreen::Kind::Interstitial
                  : a->format == md::kRewarded   ? AdsOnScreen::Kind::Rewarded
                                                 : AdsOnScreen::Kind::RewardedInterstitial;
        it.unit = a->unit;
        // Held at 0 once the time has passed: with closeAt 12.5, a clock of 10 gives 2.5 and a
        // clock of 13 gives 0, not -0.5.
        it.secondsLeft = float(std::max(0.0, a->closeAt - now));
        it.rewardEarned = a->earned;
        out.push_back(it);
    }
    if (fallbackShowing_) {
        AdsOnScreen::Item it;
        it.id = fallbackShowing_->id;
        it.kind = AdsOnScreen::Kind::Fallback;
        it.unit = fallbackShowing_->placement;
        it.secondsLeft = float(std::max(0.0, fallbackShowing_->closeAt - now));
        it.rewardEarned = fallbackShowing_->watched;
        out.push_back(it);
    }
    if (!banners) return out;
    for (const auto& a : objects_) {
        // A banner view is visible from the moment it is made, so hasAd is what keeps an empty one
        // off the list.
        if (a->format != md::kBanner || !a->visible || !a->hasAd) continue;
        AdsOnScreen::Item it;
        it.id = a->id;
        it.kind = AdsOnScreen::Kind::Banner;
        it.unit = a->unit;
        it.position = a->position;
        it.width = a->size == MobileAds::AdSize::Banner ? 320 : 300;
        it.height = a->size == MobileAds::AdSize::Banner ? 50 : 250;
        out.push_back(it);
    }
    return out;
}

void AdNetworks::ViewerClose(int id) {
    // The close comes now: the viewer rule of this one show is "skip 0" (or "close 0" once the
    // reward was earned), exact whatever the jitter.
    const ViewerRule keepViewer = settings_.viewer;
    const double keepJitter = settings_.jitter;
    settings_.jitter = 0;
    if (fallbackShowing_ && fallbackShowing_->id == id) {
        // A watched show closes as Earn, because for the fallback closing is what completes it.
        settings_.viewer = {fallbackShowing_->watched ? ViewerRule::Action::Earn : ViewerRule::Action::Skip,
                            0};
        ScheduleFallbackViewer(fallbackShowing_);
    } else {
        for (const auto& a : objects_)
            if (a->id == id && a->onScreen && a->format != md::kBanner) {
                settings_.viewer = {a->earned ? ViewerRule::Action::Close : ViewerRule::Action::Skip, 0};
                ScheduleViewer(a, a->earnedCallback);
                break;
            }
    }
    // The rule and jitter serve every later show too, so both must be restored on each path; the
    // loop above leaves with break, not return, for that reason.
    settings_.viewer = keepViewer;
    settings_.jitter = keepJitter;
}

// The click is only scheduled here, with no delay, and takes effect when Pump releases it. Its
// conditions are tested again then, since the ad may have ended in between.
void AdNetworks::ViewerClick(int id) {
    if (fallbackShowing_ && fallbackShowing_->id == id && !fallbackShowing_->done) {
        auto show = fallbackShowing_;
        const std::string unit = UnitText(show->placement);
        At(
            0, kFallbackThread,
            [this, show, unit]() -> std::function<void()> {
                if (show->done) return nullptr;
                Write("fallback click " + unit);
                if (!show->listener) return nullptr;
                // The listener and placement are copied because this part runs on the network
                // thread, away from the show's state.
                return [l = show->listener, p = show->placement] { l->OnShowClick(p); };
            },
            true);
        return;
    }
    for (const auto& a : objects_) {
        if (a->id != id || a->destroyed) continue;
        const std::string unit = UnitText(a->unit);
        // A weak pointer, so that a waiting click does not keep an abandoned ad alive; the report
        // is dropped if the ad has gone.
        std::weak_ptr<Ad> weak = a;
        At(
            0, ThreadFor(*a),
            [this, weak, unit]() -> std::function<void()> {
                auto ad = weak.lock();
                if (!ad || ad->destroyed) return nullptr;
                Write("click " + unit);
                // Other formats get just the transcript line.
                return ad->format == md::kBanner ? Fire(*ad, md::kOpening) : nullptr;
            },
            true);
        // A banner clicked at 20 s reports opening at 20 and closed at 21, each in the first frame
        // at or after its time.
        if (a->format == md::kBanner)
            At(
                1, ThreadFor(*a),
                [weak]() -> std::function<void()> {
                    auto ad = weak.lock();
                    if (!ad || ad->destroyed) return nullptr;
                    return Fire(*ad, md::kClosed);
                },
                true);
        return;
    }
}

}  // namespace ws::sdk
