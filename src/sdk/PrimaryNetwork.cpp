// The primary network: start-up, ad objects, loads, shows and what the viewer does with them.
#include <algorithm>

#include "sdk/AdNetworksInternal.h"

namespace ws::sdk {

using MobileAds::AdError;
using MobileAds::detail::Ad;
using MobileAds::detail::Args;

void AdNetworks::Initialize(std::function<void(MobileAds::AdapterStatusMap)> done) {
    Write("init");
    At(settings_.initDelay, 0, [this, done = std::move(done)]() -> std::function<void()> {
        Write("ready " + std::to_string(settings_.adapters.size()) + " adapters");
        if (!done) return nullptr;
        // The adapters are copied when the delay is over, so the callback reports the settings of
        // that moment, not those at the call.
        return [done, map = settings_.adapters] { done(map); };
    });
}

std::shared_ptr<Ad> AdNetworks::Make(int format, const std::string& unit) {
    auto ad = std::make_shared<Ad>();
    ad->id = nextId_++;
    ad->format = format;
    ad->unit = unit;
    // The scheduled tasks hold weak pointers, so this list is what keeps an ad alive when its
    // creator holds no reference. ScheduleRefresh also searches it to get from a plain reference
    // back to the shared pointer.
    objects_.push_back(ad);
    return ad;
}

void AdNetworks::Load(const std::shared_ptr<Ad>& ad,
                      std::function<void(std::shared_ptr<Ad>, const AdError*)> ri, const AdPrivacy& privacy) {
    LoadAs(ad, std::move(ri), privacy, "load");
}

void AdNetworks::LoadAs(const std::shared_ptr<Ad>& ad,
                        std::function<void(std::shared_ptr<Ad>, const AdError*)> ri, const AdPrivacy& privacy,
                        const char* verb) {
    // A destroyed ad is dropped silently: no log line, and `ri` is not called.
    if (ad->destroyed) return;
    const std::string unit = UnitText(ad->unit);
    // Remembered so that a banner's later refreshes go out with the same privacy choices.
    ad->privacy = privacy;
    Write(verb + (" " + unit) + PrivacyText(privacy));
    AdOutcome o;
    AdError err;
    // An empty unit is reported ahead of a missing connection, and NextOutcome is asked only when
    // both checks pass.
    if (ad->unit.empty()) {
        o = AdOutcome::Error;
        err = {1, "Invalid ad unit id."};
    } else if (!online_()) {
        o = AdOutcome::Error;
        err = {2, "Network error."};
    } else {
        o = NextOutcome(ad->unit);
        if (o == AdOutcome::NoFill) err = {3, "No fill."};
        if (o == AdOutcome::Error) err = {0, "Internal error."};
    }
    // A load under way does not keep its ad alive. If the ad is gone or destroyed when the latency
    // is over, nothing is logged or reported.
    std::weak_ptr<Ad> weak = ad;
    At(settings_.latency, ThreadFor(*ad), [this, weak, o, err, unit, ri]() -> std::function<void()> {
        auto a = weak.lock();
        if (!a || a->destroyed) return nullptr;
        if (o == AdOutcome::Fill) {
            Write("loaded " + unit);
            a->loaded = true;
            // Expiry is counted from the arrival, not from the request. Unlike `loaded`, hasAd is
            // not cleared by a show or a failed load, so ScheduleRefresh can tell a banner that
            // once had an ad from one still waiting for its first.
            a->loadedAt = clock_();
            a->hasAd = true;
            if (ri) return [ri, a] { ri(a, nullptr); };
            return Fire(*a, md::kLoaded);
        }
        Write((o == AdOutcome::NoFill ? "nofill " : "error ") + unit);
        // A failed reload also takes away an ad that had been loaded before.
        a->loaded = false;
        if (ri) {
            // With a callback, a failed load ends the ad's place in the list and the caller gets
            // null; without one, the ad stays listed and hears of the failure as an event. The
            // error pointer refers to the copy inside the returned function, so it must not be
            // kept past the call.
            objects_.erase(std::remove(objects_.begin(), objects_.end(), a), objects_.end());
            return [ri, err] { ri(nullptr, &err); };
        }
        Args args;
        args.error = err;
        return Fire(*a, md::kFailedToLoad, args);
    });
}

void AdNetworks::Show(const std::shared_ptr<Ad>& ad, std::function<void(MobileAds::Reward)> earned) {
    const std::string unit = UnitText(ad->unit);
    Write("show " + unit);
    if (ad->destroyed) return;
    std::weak_ptr<Ad> weak = ad;
    // An ad kept loaded past the network's expiry is gone: showing it fails like an unloaded one.
    if (ad->loaded && settings_.expiry > 0 && clock_() - ad->loadedAt >= settings_.expiry) {
        // The limit is inclusive: with an expiry of 3600, an ad loaded at 100 is gone at exactly
        // 3700. Zero or a negative expiry turns the check off.
        ad->loaded = false;
        Write("expired " + unit);
    }
    if (!ad->loaded) {
        if (ad->format == md::kInterstitial) return;  // nothing to show, nothing reported
        At(
            0, ThreadFor(*ad),
            [this, weak, unit]() -> std::function<void()> {
                auto a = weak.lock();
                if (!a || a->destroyed) return nullptr;
                Write("showfail " + unit);
                Args args;
                args.error = {0, "The ad is not ready to be shown."};
                return Fire(*a, md::kFailedToShow, args);
            },
            true);
        return;
    }
    // The state changes at the call, not when the opening is reported, so a second Show in between
    // already finds the ad unloaded. `onScreen` must be set here because the tasks queued below do
    // nothing without it.
    ad->loaded = false;
    ad->onScreen = true;
    ad->earned = false;
    ad->earnedCallback = std::move(earned);
    At(
        0, ThreadFor(*ad),
        [this, weak, unit]() -> std::function<void()> {
            auto a = weak.lock();
            if (!a || a->destroyed || !a->onScreen) return nullptr;
            Write("open " + unit);
            return Fire(*a, md::kOpening);
        },
        true);
    // Passes the stored callback because `earned` was moved from above.
    ScheduleViewer(ad, ad->earnedCallback);
}

void AdNetworks::ScheduleViewer(const std::shared_ptr<Ad>& ad,
                                std::function<void(MobileAds::Reward)> earned) {
    const ViewerRule v = settings_.viewer;
    // Tasks from an earlier scheduling hold an older token and so fall silent once this one is
    // made.
    const int token = ++ad->showToken;
    const double closeIn = Delay(v.seconds);
    ad->closeAt = clock_() + closeIn;
    std::weak_ptr<Ad> weak = ad;
    const std::string unit = UnitText(ad->unit);
    // Gives the ad only while this very scheduling still applies: alive, not destroyed, on screen
    // and with the same token. Otherwise it gives null and the task does nothing.
    auto current = [weak, token]() -> std::shared_ptr<Ad> {
        auto a = weak.lock();
        return a && !a->destroyed && a->onScreen && a->showToken == token ? a : nullptr;
    };
    // The click is only logged, with no event to the game. It comes after one second, or at
    // closeIn when that is shorter.
    if (v.action == ViewerRule::Action::Click)
        At(
            std::min(1.0, closeIn), ThreadFor(*ad),
            [this, current, unit]() -> std::function<void()> {
                if (current()) Write("click " + unit);
                return nullptr;
            },
            true);
    // A click earns the reward too. For a person the reward falls due at closeIn although the ad
    // stays open.
    if (v.action == ViewerRule::Action::Earn || v.action == ViewerRule::Action::Click ||
        v.action == ViewerRule::Action::Person) {
        At(
            closeIn, ThreadFor(*ad),
            [this, current, unit, earned]() -> std::function<void()> {
                auto a = current();
                if (!a || a->format == md::kInterstitial) return nullptr;
                a->earned = true;
                Write("reward " + unit);
                MobileAds::Reward reward{"coins", 1};
                // This format pays through the callback given to Show, or not at all when there
                // was none; the other rewarded formats fire an event on the ad.
                if (a->format == md::kRewardedInterstitial)
                    return earned ? std::function<void()>([earned, reward] { earned(reward); }) : nullptr;
                Args args;
                args.reward = reward;
                return Fire(*a, md::kReward, args);
            },
            true);
    }
    // The close: a rewarded interstitial also reports what the impression paid, before or after
    // its dismissal as the settings say.
    auto paid = [this, weak, token, unit]() -> std::function<void()> {
        // Does not use `current`, whose on-screen test would fail whenever the close has run
        // first. The token still ties the payment to this show.
        auto a = weak.lock();
        if (!a || a->destroyed || a->showToken != token || a->format != md::kRewardedInterstitial)
            return nullptr;
        Write("paid " + unit);
        Args args;
        args.value = {12000, "USD"};
        return Fire(*a, md::kPaid, args);
    };
    auto closed = [this, current, unit]() -> std::function<void()> {
        auto a = current();
        if (!a) return nullptr;
        Write("close " + unit);
        a->onScreen = false;
        // The event is prepared before the ad leaves the list, and the local pointer keeps it
        // alive through the erase.
        auto work = Fire(*a, md::kClosed);
        // Rewarded formats serve one show and are then dropped; an interstitial stays listed and
        // can be loaded again.
        if (a->format == md::kRewarded || a->format == md::kRewardedInterstitial)
            objects_.erase(std::remove(objects_.begin(), objects_.end(), a), objects_.end());
        return work;
    };
    // A person closes it themselves, through the close button.
    if (v.action == ViewerRule::Action::Person) return;
    if (settings_.paidFirst) At(closeIn, ThreadFor(*ad), paid, true);
    At(closeIn, ThreadFor(*ad), closed, true);
    if (!settings_.paidFirst) At(closeIn, ThreadFor(*ad), paid, true);
}

void AdNetworks::Destroy(Ad& ad) {
    if (ad.destroyed) return;
    ad.destroyed = true;
    ad.onScreen = false;
    ad.loaded = false;
    // Logged before the erase, which may release the last reference and leave `ad` dangling. The
    // flags set above stop pending tasks when somebody else still holds the ad.
    Write("destroy " + UnitText(ad.unit));
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [&](const auto& a) { return a.get() == &ad; }),
        objects_.end());
}

void AdNetworks::Banner(Ad& ad, int op, int position) {
    if (ad.destroyed) return;
    const std::string unit = UnitText(ad.unit);
    if (op == 0) {
        // Showing a banner that is already visible does not restart its refresh interval.
        const bool was = ad.visible;
        ad.visible = true;
        Write("banner " + unit + " show " + std::to_string(ad.position));
        if (!was) ScheduleRefresh(ad);
    } else if (op == 1) {
        ad.visible = false;
        // Makes the pending refresh a no-op; the next show begins a full new interval.
        ++ad.refreshToken;
        Write("banner " + unit + " hide");
    } else {
        ad.position = position;
        Write("banner " + unit + " move " + std::to_string(position));
    }
}

void AdNetworks::ScheduleRefresh(Ad& ad) {
    if (settings_.bannerRefresh <= 0) return;
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& a) { return a.get() == &ad; });
    // An ad no longer in the list gets no refresh, since there is no shared pointer to take the
    // weak one from.
    if (it == objects_.end()) return;
    std::weak_ptr<Ad> weak = *it;
    // Outdates any refresh already pending, so one chain runs per banner.
    const int token = ++ad.refreshToken;
    At(
        settings_.bannerRefresh, ThreadFor(ad),
        [this, weak, token]() -> std::function<void()> {
            auto a = weak.lock();
            if (!a || a->destroyed || !a->visible || a->refreshToken != token) return nullptr;
            // A view that never had an ad waits for its own load; one on screen gets a new ad.
            if (a->hasAd) LoadAs(a, {}, a->privacy, "refresh");
            // The chain goes on whether or not a load was made. With an interval of 30, a banner
            // shown at 0 whose first ad arrives at 40 does nothing at 30 and is refreshed at 60.
            // Refreshes pass no callback, so a failed one leaves the banner in the list, where
            // this call can find it.
            ScheduleRefresh(*a);
            return nullptr;
        },
        true);
}

}  // namespace ws::sdk
